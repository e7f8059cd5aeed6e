/*
 * Builds skill tooltips, draws skill icons and plays cast sounds. Each entry point fetches its
 * skill through g_GetFightSkill, using level 1 where only facts such as the name, icon or sound
 * are wanted. The tooltip code grows a caller's buffer piece by piece through g_AppendText, which
 * finds the end of the text itself, so the order of calls is the order on screen. Learnt level,
 * experience and support come from g_SkillNeighbours, while the screen, the client's npc and the
 * sound focus come from g_NpcLink.
 */
#include "skill/KSkillText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/KSoundCache.h"
#include "engine/KWavSound.h"
#include "core/KWorldStartup.h"
#include "core/modules/IPartnerModule.h"
#include "npc/Npc.h"
#include "represent/iRepresentShell.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KSkillNeighbours.h"

namespace {

// Texts of the tooltips (TCVN3).
constexpr const char* kLevelNowAdded = "\xA7\xBCng c\xCAp hi\xD6n t\xB9i: %d(%d+<c=blue>%d<c>)";
constexpr const char* kLevelNow = "\xA7\xBCng c\xCAp hi\xD6n t\xB9i: %d";
// The literals are split after some escapes because a hex escape swallows every hex digit that
// follows: "\xF8" followed directly by c would be read as one oversized character. Keep the splits
// when editing the text. A doubled percent sign prints one.
constexpr const char* kPractice = "<c=blue>M\xF8" "c \xAE\xE9 luy\xD6n<c>: <c=Orange>%0.2f%%<c> [%d/%d]";
constexpr const char* kSummonTitle = "Thu\xE9" "c t\xDDnh tri\xD6u h\xE5i\n\n";
constexpr const char* kSummonLife = "Sinh l\xF9" "c: <c=white>%u/%u\n";
constexpr const char* kSummonAttack = "<c=water>C\xABng k\xDD" "ch:<c=white>%d-%d\n";
constexpr const char* kSummonRating = "<c=water>Ch\xDDnh x\xB8" "c:<c=white>%d\n";
constexpr const char* kSummonExDefence = "<c=water>Ph\xDFng ng\xF9:<c=white>%d\n";
constexpr const char* kSummonDefence = "<c=water>N\xD0 tr\xB8nh:<c=white>%d\n";
constexpr const char* kSummonLighting = "<c=water>Kh\xB8ng L\xABi:<c=white>%d%%\n";
constexpr const char* kSummonCold = "<c=water>Kh\xB8ng B\xA8ng:<c=white>%d%%\n";
constexpr const char* kSummonEarth = "<c=water>Kh\xB8ng Th\xE6:<c=white>%d%%\n";
constexpr const char* kSummonFire = "<c=water>Kh\xB8ng H\xE1" "a:<c=white>%d%%\n";
constexpr const char* kSupport = "H\xE7 tr\xEE t\xF5 k\xFC n\xA8ng kh\xB8" "c: <c=Orange>%d%%<c>";
constexpr const char* kNextLevel = "<c=Red>\xA7\xBCng c\xCAp ti\xD5p theo: %d";
constexpr const char* kReqLevel = "<c=red>\xA7\xBCng c\xCAp y\xAAu c\xC7u<c>: <c=red>%d<c>";
constexpr const char* kReqParent = "<c=red>Y\xAAu c\xC7u [%s] %d c\xCAp<c>";

constexpr uint32_t kDisabledOverlay = 0x0F000000u;

// The event skill block of a level: its name and short description.
void AppendEventSkill(const KFightSkill& level, char* text, size_t size) {
    // Needs both the show flag and a positive event level. The event skill's own event is not
    // followed, so the text nests only one deep.
    if (!level.GetShowEvent() || level.GetEventSkillLevel() <= 0) return;
    const KFightSkill* event = g_GetFightSkill(level.GetStartSkillId(), level.GetEventSkillLevel());
    if (!event) return;
    g_AppendText(text, size, "\n<c=green>%s<c>", event->GetSkillName());
    event->AppendDescription(text, size, 1);
    g_AppendText(text, size, "\n");
}

void AppendSummon(const KFightSkill& level, char* text, size_t size) {
    KSummonSheet sheet;
    // The sheet is requested only for a positive summon value, and a failed request adds nothing.
    if (level.GetSummon() <= 0 || !g_Modules.partners->GetSummonSheet(level.GetSummon(), &sheet)) return;
    // This colour tag stays open across the lines below and is closed by the last append of the
    // function.
    g_AppendText(text, size, "<c=water>\n");
    g_AppendText(text, size, "%s", kSummonTitle);
    g_AppendText(text, size, kSummonLife, sheet.life, sheet.lifeMax);
    g_AppendText(text, size, kSummonAttack, sheet.damageMin, sheet.damageMax);
    g_AppendText(text, size, kSummonRating, sheet.attackRating);
    g_AppendText(text, size, kSummonExDefence, sheet.exDefence);
    g_AppendText(text, size, kSummonDefence, sheet.defence);
    g_AppendText(text, size, kSummonLighting, sheet.lightingRes);
    g_AppendText(text, size, kSummonCold, sheet.coldRes);
    g_AppendText(text, size, kSummonEarth, sheet.earthRes);
    g_AppendText(text, size, kSummonFire, sheet.fireRes);
    g_AppendText(text, size, "<c>");
}

// Splits the value from the low byte upwards: 0x0F000000 becomes {0, 0, 0, 15}.
KDrawColor Colour(uint32_t argb) {
    return {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16),
            static_cast<uint8_t>(argb >> 24)};
}

}  // namespace

// Text must already be a terminated string, as the new part goes after its end. Output that does
// not fit is cut: with size 8 and "abc" in place, appending "defgh" leaves "abcdefg". Names and
// descriptions should be passed through "%s", never as the format, or a percent sign in them would
// be interpreted.
void g_AppendText(char* text, size_t size, const char* format, ...) {
    if (!text || !size || !format) return;
    const size_t used = strnlen(text, size);
    if (used >= size - 1) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, size - used, format, args);
    va_end(args);
}

void g_GetSkillDescription(int skillId, int level, char* text, size_t size, int viewerNpc, int showNext) {
    // The buffer is not cleared here, so the caller supplies an empty string or the text to
    // extend.
    if (!text || !size || viewerNpc <= 0) return;
    KSkillNeighbours& n = g_SkillNeighbours();
    const KFightSkill* current = nullptr;
    const KFightSkill* next = nullptr;
    const KFightSkill* base = nullptr;
    // A learnt level shows itself and the one above; level 0 has no current level and previews
    // level 1 as the next. A negative level leaves base null and adds nothing.
    if (level > 0) {
        current = g_GetFightSkill(skillId, level);
        next = g_GetFightSkill(skillId, level + 1);
        base = current;
    } else if (level == 0) {
        base = next = g_GetFightSkill(skillId, 1);
    }
    if (!base) return;

    if (base->GetSkillDesc()[0]) g_AppendText(text, size, "%s\n", base->GetSkillDesc());
    if (current) {
        g_AppendText(text, size, "\n");
        // The level passed in already includes the added part: level 7 with 2 added is shown as
        // 7(5+2).
        const int added = n.GetAddedLevel(viewerNpc, skillId);
        if (added)
            g_AppendText(text, size, kLevelNowAdded, level, level - added, added);
        else
            g_AppendText(text, size, kLevelNow, level);
    }
    if (base->IsExpSkill() && level > 0) {
        const int exp = n.GetSkillExp(viewerNpc, skillId);
        const int need = n.GetNextLevelExp(viewerNpc, skillId);
        // With 30 of 120 points this gives 25.00. A need of zero or less would divide badly, so
        // the percentage stays 0 and the case is logged.
        float percent = 0;
        if (need > 0)
            percent = static_cast<float>(exp) * 100.0f / static_cast<float>(need);
        else
            g_DebugLog("Skill %d: experience of the next level is %d\n", skillId, need);
        g_AppendText(text, size, "\n");
        g_AppendText(text, size, kPractice, static_cast<double>(percent), exp, need);
    }
    if (current) {
        current->AppendDescription(text, size, 0);
        g_AppendText(text, size, "\n");
        AppendSummon(*current, text, size);
        if (const int support = n.GetSupportPercent(viewerNpc, skillId)) {
            g_AppendText(text, size, kSupport, support);
            g_AppendText(text, size, "\n");
        }
        AppendEventSkill(*current, text, size);
    }
    // Next is null when the following level cannot be found, and the whole block is then left out.
    if (showNext && next) {
        g_AppendText(text, size, "\n");
        g_AppendText(text, size, kNextLevel, level + 1);
        next->AppendDescription(text, size, 0);
        g_AppendText(text, size, "\n");
        // Requirements are listed only for a skill not yet learnt. For level 0 the next level is
        // 1, so they are those of level 1.
        if (level == 0) {
            g_AppendText(text, size, "\n");
            g_AppendText(text, size, kReqLevel, next->GetReqLevel());
            const int parent = next->GetReqParentId();
            // The parent is fetched at level 1 just for its name; the level demanded comes from
            // the skill itself. An unknown parent drops the line.
            if (parent > 0)
                if (const KFightSkill* p = g_GetFightSkill(parent, 1)) {
                    g_AppendText(text, size, "\n");
                    g_AppendText(text, size, kReqParent, p->GetSkillName(), next->GetReqParentLevel());
                }
        }
        AppendEventSkill(*next, text, size);
    }
}

void g_GetSkillStateTip(char* text, size_t size, int skillId, int level, const char* title, int /*ignored*/,
                        int withAttribs) {
    if (!text || !size || !title || !*title) return;
    const KFightSkill* skill = g_GetFightSkill(skillId, level);
    if (!skill) {
        // Without the skill the title replaces the buffer's content, while the normal path below
        // appends to it.
        std::snprintf(text, size, "%s", title);
        return;
    }
    g_AppendText(text, size, "%s\n", title);
    if (skill->GetSkillDesc()[0]) g_AppendText(text, size, "%s\n", skill->GetSkillDesc());
    if (withAttribs) skill->AppendDescription(text, size, 1);
}

int g_GetSkillNameTip(char* text, size_t size, int skillId) {
    if (!text || !size) return 0;
    const KFightSkill* skill = g_GetFightSkill(skillId, 1);
    if (!skill) return 0;
    // Limits the tip to 255 characters whatever the caller's size. Unlike the description, the
    // result overwrites text, and a return of 0 leaves text untouched.
    char work[256];
    std::snprintf(work, sizeof work, "<c=yel>%s <c>", skill->GetSkillName());
    std::snprintf(text, size, "%s", work);
    return 1;
}

void g_DrawSkillIcon(int skillId, int x, int y, int /*ignored*/, int centred) {
    const KFightSkill* skill = g_GetFightSkill(skillId, 1);
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    if (!skill || !skill->GetSkillIcon()[0] || !shell) return;
    KImageInfo info{};
    // The image size is needed for centring and for the overlay, so an icon without it is not
    // drawn.
    if (!shell->GetImageInfo(skill->GetSkillIcon(), &info, IMAGE_TYPE_SPRITE)) return;
    // Moves x and y to the top left corner, and the overlay below reuses the moved values. Halving
    // rounds down: a 33-pixel width shifts x by 16.
    if (centred) {
        x -= info.width / 2;
        y -= info.height / 2;
    }
    KDrawImage image;
    // Zeroes the whole structure so that fields not set below do not reach the renderer with stray
    // values.
    std::memset(&image, 0, sizeof image);
    image.x = x;
    image.y = y;
    image.alpha = 255;
    image.type = IMAGE_TYPE_SPRITE;
    image.pos = -1;
    std::snprintf(image.name, sizeof image.name, "%s", skill->GetSkillIcon());
    shell->DrawBatch(1, &image, DRAW_KIND_IMAGES, 1);

    const int npcIndex = g_NpcLink().GetClientNpc();
    // Guards the g_Npc index. With no valid client npc the icon is still shown, but never dimmed.
    if (npcIndex <= 0 || npcIndex >= MAX_NPC) return;
    const KNpc& npc = g_Npc[npcIndex];
    // An icon is dimmed if the npc's level is too low or an experience skill has not been learnt.
    // Outside fight mode it is also dimmed if the skill is barred in peace or is an aura, even one
    // that peace allows.
    bool disabled = npc.m_nLevel < skill->GetReqLevel();
    if (skill->IsExpSkill() && g_SkillNeighbours().GetLearntLevel(npcIndex, skillId) <= 0) disabled = true;
    if (disabled || (!npc.m_nFightMode && (!skill->GetPeaceCanUse() || skill->IsAura()))) {
        KDrawAlphaRect overlay{};
        overlay.x1 = x;
        overlay.y1 = y;
        overlay.x2 = x + info.width;
        overlay.y2 = y + info.height;
        overlay.color = Colour(kDisabledOverlay);
        // Drawn after the icon so that it lies on top of it.
        shell->DrawBatch(1, &overlay, DRAW_KIND_ALPHA_RECTS, 1);
    }
}

void g_PlaySkillSound(int skillId, int female, int x, int y) {
    const KFightSkill* skill = g_GetFightSkill(skillId, 1);
    if (!skill) return;
    const char* path = skill->GetCastSound(female);
    if (!path[0]) return;
    int lx = 0, ly = 0;
    // The focus is the listening point against which the sound's place is measured.
    g_NpcLink().GetFocus(&lx, &ly);
    KCacheNode* node = g_GetSoundCache().GetNode(path, nullptr);
    KWavSound* sound = node ? KSoundCache::GetSound(node) : nullptr;
    if (!sound) return;
    int pan = 0, volume = 0;
    g_SkillSoundPlacement(x, y, lx, ly, g_NpcLink().GetSoundVolume(), &pan, &volume);
    sound->Play(pan, volume, 0);
}

void g_SkillSoundPlacement(int x, int y, int lx, int ly, int volumeSetting, int* pan, int* volume) {
    // Formed in 64 bits and clamped: far-away or hostile places cannot overflow.
    auto toInt = g_SaturateInt;
    const long long dx = static_cast<long long>(x) - lx;
    const long long distance = std::llabs(dx) + std::llabs(static_cast<long long>(y) - ly);
    // Distance is horizontal plus vertical offset, not a straight line. At distance 2000 with
    // setting 50 the volume is 8000 * 50 / 100 - 10000 = -6000; distance 0 with setting 100 gives
    // 0. Setting 0 gives -10000 at any distance, and with a positive setting distances beyond
    // 10000 go below that.
    if (volume) *volume = toInt((10000 - distance) * volumeSetting / 100 - 10000);
    // The sign gives the side: a source 300 to the right of the listener yields 1500, one 300 to
    // the left -1500. Either output pointer may be null if that value is not wanted.
    if (pan) *pan = toInt(dx * 5);
}
