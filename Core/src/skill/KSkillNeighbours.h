// What the skill tables and texts need of the other parts of the skills:
// the magic-attribute descriptions, a character's skill list and its level
// bonuses, and the auto-cast rows.  The skill code reaches them through this
// one object, so each can be plugged in when it exists (or replaced in
// tests); the default answers as if there were none.
#pragma once

#include <cstddef>
#include <cstdint>

struct KMagicAttrib;
class ITabFile;

// One auto-cast setting row; built and freed by the auto-cast reader.
struct KAutoCastSetting;

class KSkillNeighbours {
public:
    virtual ~KSkillNeighbours() = default;

    // The description text of one attribute of a skill (empty: none).
    virtual void GetAttribDescription(const KMagicAttrib& /*attrib*/, int /*skillId*/, char* out, size_t size) {
        if (out && size) *out = 0;
    }

    // --- a character's skill list (npc: 1..255)
    // Levels other sources add to the skill.
    virtual int GetAddedLevel(int /*npc*/, int /*skillId*/) { return 0; }
    // The learnt level (0 when not learnt).
    virtual int GetLearntLevel(int /*npc*/, int /*skillId*/) { return 0; }
    // The skill's experience and what its level needs.
    virtual int GetSkillExp(int /*npc*/, int /*skillId*/) { return 0; }
    virtual int GetNextLevelExp(int /*npc*/, int /*skillId*/) { return 0; }
    // The support percentage other skills give the skill.
    virtual int GetSupportPercent(int /*npc*/, int /*skillId*/) { return 0; }
    // Extra missiles the skill-level additions give the skill.
    virtual int GetExtraMissiles(int /*npc*/, int /*skillId*/) { return 0; }
    // Changes of the client player's skill list from the server.
    virtual void AddSkill(int /*skillId*/, int /*level*/, int /*exp*/, int /*slot*/) {}
    virtual void RemoveSkill(int /*skillId*/) {}
    virtual void SetSkillLevel(int /*skillId*/, int /*level*/) {}
    virtual void SetSkillExp(int /*skillId*/, int /*exp*/) {}

    // Reads one auto-cast row of autoskill.txt for a level; null when it
    // cannot.  FreeAutoCast frees what ReadAutoCast gave.
    virtual KAutoCastSetting* ReadAutoCast(ITabFile* /*table*/, int /*row*/, int /*level*/) { return nullptr; }
    virtual void FreeAutoCast(KAutoCastSetting* /*setting*/) {}
};

// The neighbours in force; never null.
KSkillNeighbours& g_SkillNeighbours();
// The neighbours start-up uses: the characters' skill lists, the attribute
// descriptions and the auto-cast reader.
KSkillNeighbours& g_SkillListNeighbours();
// Replaces them (null restores g_SkillListNeighbours).  The caller keeps
// the object alive while it is set.
void g_SetSkillNeighbours(KSkillNeighbours* neighbours);
