// What each file of the world registers beside its module: its server-message
// handlers (RegisterS2CHandler), its world resets (RegisterWorldReset) and its
// managers (PlugManager).  Each function is called by its subsystem's plug
// (core/WorldInstall.h), so InstallWorld is the one place the world is wired;
// calling one again registers nothing new.  A new file with handlers, resets
// or managers adds its function here and a call in its subsystem's plug.
#pragma once

// The world's own core, called by InstallWorld itself.
void RegisterCoreGlobals();         // core/CoreGlobals.cpp
void RegisterCoreShell();           // assembly/KCoreShell.cpp
void RegisterGameSettings();        // core/KGameSettings.cpp
void RegisterLoadingScreen();       // core/KLoadingScreen.cpp
void RegisterScriptFunsFiles();     // core/KScriptFunsFiles.cpp
void RegisterScriptMgr();           // core/KScriptMgr.cpp
void RegisterStringResource();      // core/KStringResource.cpp
void RegisterProtocol();            // protocol/Protocol.cpp
void RegisterS2CDispatch();         // protocol/S2CDispatch.cpp
void RegisterCoreHandlers();        // protocol/CoreHandlers.cpp
void RegisterInterfaceHandlers();   // protocol/InterfaceHandlers.cpp

// PlugMapAndScene
void RegisterWeather();             // scene/KWeather.cpp
void RegisterWeatherHandlers();     // scene/KWeatherHandlers.cpp
// PlugNpcs
void RegisterNpcStateHandlers();    // npc/KNpcStateHandlers.cpp
void RegisterNpcSyncHandlers();     // sync/KNpcSyncHandlers.cpp
// PlugPlayer
void RegisterPlayerHandlers();        // player/KPlayerHandlers.cpp
void RegisterPlayerAttribHandlers();  // player/KPlayerAttribHandlers.cpp
void RegisterPlayerDialog();          // player/KPlayerDialog.cpp
void RegisterPlayerDialogHandlers();  // player/KPlayerDialogHandlers.cpp
void RegisterPlayerSetting();         // player/KPlayerSetting.cpp
void RegisterPlayerTitle();           // player/KPlayerTitle.cpp
void RegisterPlayerPK();              // player/KPlayerPK.cpp
void RegisterFactionSetting();        // player/KFactionSetting.cpp
void RegisterMessageCodes();          // player/KMessageCodes.cpp
void RegisterRideHandlers();          // player/KRideHandlers.cpp
void RegisterFriendNoticeHandlers();  // player/KFriendNoticeHandlers.cpp
void RegisterAutoAi();                // player/KAutoAi.cpp
// PlugInput
void RegisterPickCommands();        // pick/KPickCommands.cpp
// PlugSkills
void RegisterFightSkillManager();   // skill/KFightSkillManager.cpp
void RegisterSkillHandlers();       // skill/KSkillHandlers.cpp
void RegisterSkillListHandlers();   // skill/KSkillListHandlers.cpp
void RegisterSkillCast();           // skill/KSkillCast.cpp
// PlugObjects
void RegisterObjHandlers();         // object/KObjHandlers.cpp
// PlugItems
void RegisterBuySell();             // item/KBuySell.cpp
void RegisterItemHandlers();        // item/KItemHandlers.cpp
// PlugTeam
void RegisterTeam();                // social/KTeam.cpp
// PlugChat
void RegisterChatHandlers();        // social/KChatHandlers.cpp
