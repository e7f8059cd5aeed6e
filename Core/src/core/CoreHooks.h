// Where the other modules of the world library plug into the shell, the tick
// and start-up without the shell knowing them.  Both tables are plain structs
// of function pointers, constant-initialised to null, so a module may set its
// entries from a static initialiser in its own file:
//
//     namespace {
//     const bool kHooked = [] {
//         g_WorldHooks.subWorldPulse = [] { g_SubWorldSet.Pulse(); };
//         return true;
//     }();
//     }
//
// A null entry means that step is skipped (and a shell operation answers 0,
// as for an id it does not handle).
#pragma once

#include <cstdint>

struct KUiObjectDesc;
struct KUiPlayerRef;

// Steps of the tick, the view, start-up and shut-down owned by the map, the
// scene, the player and the other modules.
struct KWorldHooks {
    // Sub-world set (tick order: processMessages, pulse, then the scene's pulse).
    void (*subWorldProcessMessages)();
    void (*subWorldPulse)();
    void (*subWorldClear)();

    // Scene.
    void (*sceneStartLoader)();
    void (*sceneTerminate)();  // stops the loader thread and waits for it
    void (*sceneInvalidateImages)();
    void (*sceneClearFocus)();
    void (*sceneClearAll)();
    void (*scenePulse)();
    void (*sceneFollowFocus)();
    void (*scenePaint)();
    int (*sceneSetViewSize)(int width, int height);  // the new bottom edge
    int (*sceneResolveImagesAgain)();                // after a new presentation shell
    void (*paintObject)(int kind, int index, int x, int y, int width, int height, intptr_t param);

    // Music: the volume the scene stores (already passed through the volume
    // curve) and the step that gives such a volume to the lent music player
    // as it stands, without passing it through the curve again.
    int (*sceneMusicVolume)();
    void (*applyMusicVolume)(int curvedVolume);
    void (*mapMusicInit)();

    // Start-up and shut-down steps of the player, partner, item and skill modules.
    int (*playerSettingLoadAll)();
    int (*partnerSettingLoadAll)();
    void (*createPartnerPool)(int entries);
    void (*fillItemMoveTable)();
    void (*loadMagicAttribDescriptions)();
    void (*playerSettingInit)();
    void (*loadTitleSettings)();
    void (*loadPkParams)();
    void (*autoAiLoadConfig)(int which);
    void (*factionSettingLoad)();
    void (*reputeSettingClear)();
    int (*maxPlayerLevel)();

    // The client player's server id, written into every standard client packet.
    uint32_t (*clientPlayerServerId)();
    // S2C_NPC_REQUEST_CANCEL: forgets a requested NPC id (KNpcSet).
    void (*npcRequestCancel)(uint32_t npcId);

    // Script context: the sub-world of a player's NPC (-1 none) and the map
    // id of a sub-world.
    int (*playerSubWorldIndex)(int playerIndex);
    int (*subWorldMapId)(int subWorldIndex);
    // The client NPC's riding state (1 riding), read by g_SendRideHorse.
    int (*clientNpcRiding)();
};
extern KWorldHooks g_WorldHooks;

// Shell operations that other modules answer.  Same arguments as the
// iCoreShell operations of the same names.
struct KCoreShellHooks {
    int (*doAction)(int id, intptr_t param1, intptr_t param2);
    int (*queryData)(int id, intptr_t param1, intptr_t param2);
    int (*queryList)(int id, intptr_t param1, intptr_t param2);
    int64_t (*getGlobalRecord)(int unused, int list, int index);
    int (*itemOperation)(int kind, KUiObjectDesc* object, int param);
    int (*tradeOperation)(int kind, intptr_t record, int param);
    int (*guildAction)(int id, intptr_t record, intptr_t param);
    int (*teamAction)(int id, intptr_t record, intptr_t param);
    int (*sceneAction)(int id, intptr_t record, intptr_t param);
    int (*processMouseInput)(unsigned int message, uintptr_t flags, intptr_t position);
    int (*findNpcAtPoint)(int x, int y, int relationMode, int remember, KUiPlayerRef* out, int* kind, int param);
    int (*isNpcAtPoint)(int x, int y);
    int (*findNpcByName)(const char* name, KUiPlayerRef* out, int* kind);
    int (*findObjectAtPoint)(int x, int y, int remember, int* index, int* kind);
    int (*setNpcChatText)(const KUiPlayerRef* npc, const char* text, int length);
    int (*applyJoinTeam)(const KUiPlayerRef* player);
    int (*inviteTrade)(const KUiPlayerRef* player);
    int (*inviteRockPaperScissors)(const KUiPlayerRef* player);
    int (*applyJoinGuild)(const KUiPlayerRef* player);
    int (*setTitle)(int titleId, int value);
    int (*castSkill)(int x, int y, int skillId);
    int (*attackNpc)(int npcIndex, int skillId);
    int (*selectNpc)(int npcIndex);
    int (*setTargetObject)(int objectIndex);
    int (*selectMyself)();
    int (*moveTo)(int x, int y, int mode);
    int (*walkInDirection)(int direction, int mode);
    int (*turnCharacter)(int turn);
    int (*dropItemAt)(int a, int b, int c);
    int (*getNpcRelation)(int npcIndex, int relationFlags);
    int (*getNpcFieldById)(uint32_t npcId);
    int (*getAutoAiOption)(int option, intptr_t record, intptr_t param);
    int (*setAutoAiOption)(int option, intptr_t record, intptr_t value);
    int (*stopAutoPath)();
};
extern KCoreShellHooks g_CoreShellHooks;
