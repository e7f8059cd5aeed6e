// The skill neighbours that start-up uses: the answers come from the
// characters' skill lists, the attribute descriptions and the auto-cast
// reader, and the server's skill changes go to the client player's list.
#include <cstring>

#include "npc/Npc.h"
#include "skill/KAutoCast.h"
#include "skill/KMagicAttrib.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillNeighbours.h"

namespace {

// The client's index is asked for on each call and not kept, so a change goes to the list of
// whichever character is the client's at that moment.
KNpcSkillList& ClientList() { return g_NpcSkillList(g_NpcLink().GetClientNpc()); }

// Holds no data of its own. Queries go to the list of the character they name, while the four
// changing calls take no character and go to the client player's list.
class KListNeighbours final : public KSkillNeighbours {
public:
    void GetAttribDescription(const KMagicAttrib& attrib, int skillId, char* out, size_t size) override {
        if (!out || !size) return;
        const char* text = KMagicAttribTable::GetDescription(&attrib, skillId);
        // At most size - 1 characters are measured and copied, so the terminator below fits even
        // when the text is cut. A null text gives an empty string.
        const size_t n = text ? strnlen(text, size - 1) : 0;
        if (n) std::memcpy(out, text, n);
        out[n] = 0;
    }
    // Levels added by other sources come from the list's bonus record, apart from the learnt level
    // that GetLearntLevel reads from the list itself.
    int GetAddedLevel(int npc, int skillId) override { return g_NpcSkillList(npc).Bonus().GetSkillBonus(skillId); }
    int GetLearntLevel(int npc, int skillId) override { return g_NpcSkillList(npc).GetLevel(skillId); }
    int GetSkillExp(int npc, int skillId) override { return g_NpcSkillList(npc).GetSkillExp(skillId); }
    int GetNextLevelExp(int npc, int skillId) override { return g_NpcSkillList(npc).GetNextLevelExp(skillId); }
    int GetSupportPercent(int npc, int skillId) override {
        return g_NpcSkillList(npc).Bonus().GetSupportBonus(skillId);
    }
    int GetExtraMissiles(int npc, int skillId) override {
        return g_NpcSkillList(npc).Bonus().GetExtraMissiles(skillId);
    }
    void AddSkill(int skillId, int level, int exp, int slot) override {
        ClientList().AddSkill(skillId, level, exp, slot, 0);
    }
    void RemoveSkill(int skillId) override { ClientList().RemoveSkill(skillId); }
    void SetSkillLevel(int skillId, int level) override { ClientList().SetSkillLevel(skillId, level); }
    void SetSkillExp(int skillId, int exp) override { ClientList().SetSkillExp(skillId, exp); }
    // The setting is allocated here and belongs to the caller, who hands it back through
    // FreeAutoCast. Without a table nothing is allocated.
    KAutoCastSetting* ReadAutoCast(ITabFile* table, int row, int level) override {
        if (!table) return nullptr;
        auto* setting = new KAutoCastSetting;
        g_ReadAutoCastRow(*setting, table, row, level);
        return setting;
    }
    // Matches the new in ReadAutoCast; null is accepted, since delete ignores it.
    void FreeAutoCast(KAutoCastSetting* setting) override { delete setting; }
};

}  // namespace

KSkillNeighbours& g_SkillListNeighbours() {
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // callers that hold it.
    static KListNeighbours neighbours;
    return neighbours;
}
