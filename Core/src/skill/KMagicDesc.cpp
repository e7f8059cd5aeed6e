// The player-facing description of one magic attribute, from the key of the
// attribute's name in section "Descript" of "\settings\MagicDesc.Ini", with
// its placeholders filled in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KMagicAttrib.h"

namespace {

constexpr const char* kDescFile = "\\settings\\MagicDesc.Ini";
// Includes the terminating zero, so a finished description has at most 127 bytes.
constexpr size_t kDescSize = 128;

KHeldIni g_DescIni;
// One shared buffer: the pointer that GetDescription returns shows the new text after the next
// call, so a caller that needs two descriptions has to copy the first.
char g_Desc[kDescSize];

const char* CostWord(int v) {
    switch (v) {
        case 1:
            // The literal is split because a hex escape takes in all hex digits that follow, and
            // the letter c is one.
            return "Sinh L\xF9" "c";
        case 2:
            return "Th\xD3 L\xF9" "c";
        case 3:
            return "Ti\xD2n";
        default:
            return "N\xE9i L\xF9" "c";
    }
}

const char* SeriesWord(int v) {
    switch (v) {
        case 1:
            return "Kim";
        case 2:
            return "Th\xF1y";
        case 3:
            return "H\xE1" "a";
        case 5:
            return "Th\xE6 ";
        default:
            return "V\xAB ";
    }
}

// With '+' the number keeps its own sign written out, with '~' the sign is reversed: -5 becomes
// "-5" or "+5". Working in 64 bits lets INT32_MIN be negated.
std::string Signed(int64_t v, char mode) {
    char buf[32];
    if (mode == '+') {
        std::snprintf(buf, sizeof buf, v > 0 ? "+%lld" : "-%lld", (long long)(v > 0 ? v : -v));
    } else if (mode == '~') {
        std::snprintf(buf, sizeof buf, v > 0 ? "-%lld" : "+%lld", (long long)(v > 0 ? v : -v));
    } else {
        std::snprintf(buf, sizeof buf, "%lld", (long long)v);
    }
    return buf;
}

// The text of one placeholder (type t, selector s, sign g); empty drops it.
std::string Placeholder(const KMagicAttrib& a, int skillId, char t, char s, char g) {
    // The selector picks the number. '4' and '7' split value 1 into quotient and remainder by 256,
    // so 770 yields 3 and 2. Unlisted selectors, '1' among them, take value 1 whole.
    int64_t v;
    switch (s) {
        case '2':
            v = a.nValue[1];
            break;
        case '3':
            v = a.nValue[2];
            break;
        case '4':
            v = a.nValue[0] / 256;
            break;
        case '7':
            v = a.nValue[0] % 256;
            break;
        case '9':
            v = a.nValue[2] % 256;
            break;
        default:
            v = a.nValue[0];
            break;
    }
    switch (t) {
        case 'd':
            return Signed(v, g);
        case 'f':
            // Integer division drops the fraction: 45 is shown as 2.
            return Signed(v / 18, g);
        case 'k':
            return CostWord(int(v));
        case 'l': {
            if (v < 1) return "v\xE2 c\xABng v\xE8n c\xE3";
            const KFightSkill* skill = g_GetFightSkill(int(v > MAX_SKILL_ID ? 0 : v), 1);
            return skill ? std::string("<c=Green2>[") + skill->GetSkillName() + "]<c>" : std::string();
        }
        case 'm':
            return std::string();  // faction names are not kept by the world library
        case 'n': {
            const KFightSkill* skill = g_GetFightSkill(skillId, 1);
            return skill ? std::string("[") + skill->GetSkillName() + "]<c>" : std::string();
        }
        case 's':
            return SeriesWord(int(v));
        case 't': {
            // The task key holds value 1 in the upper half and the low 16 bits of value 2 in the
            // lower half: 2 and 5 give 0x20005.
            const uint32_t key = (uint32_t(a.nValue[0]) << 16) | (uint32_t(a.nValue[1]) & 0xFFFFu);
            // Mode 0 prints the plain number, so the sign character of the placeholder has no
            // effect for this type.
            return Signed(g_Modules.player->ClientTaskValue(key), 0);
        }
        case 'x':
            return v == 0 ? "Nam" : "N\xF7 ";
        default:
            return std::string();
    }
}

}  // namespace

namespace KMagicAttribTable {

// Replaces a table that is already held. After a failed open GetDescription returns empty texts.
int LoadDescriptions() {
    g_DescIni.Reset(g_OpenIniFile(kDescFile));
    return g_DescIni ? 1 : 0;
}

void ReleaseDescriptions() {
    g_DescIni.Reset();
}

// Returns null only for a null attribute. Without a loaded file or a name for the id the result is
// an empty string.
const char* GetDescription(const KMagicAttrib* a, int skillId) {
    if (!a) return nullptr;
    std::memset(g_Desc, 0, sizeof g_Desc);
    char text[kDescSize] = {};
    const char* name = GetName(a->nAttribType);
    if (!g_DescIni || !*name) return g_Desc;
    g_DescIni->GetString("Descript", name, "", text, sizeof text);
    text[kDescSize - 1] = 0;
    size_t out = 0;
    auto put = [&](const std::string& piece) {
        for (char c : piece) {
            // Cuts a long piece off so that the last byte stays the zero written by the memset.
            if (out + 1 >= kDescSize) return;
            g_Desc[out++] = c;
        }
    };
    // A placeholder is '#' followed by type, selector and sign, four characters in all. With value
    // 1 at 10, "#d1+" turns into "+10".
    for (size_t i = 0; text[i] && out + 1 < kDescSize;) {
        if (text[i] != '#') {
            g_Desc[out++] = text[i++];
            continue;
        }
        if (!text[i + 1] || !text[i + 2] || !text[i + 3]) break;  // a cut placeholder ends the text
        put(Placeholder(*a, skillId, text[i + 1], text[i + 2], text[i + 3]));
        i += 4;
    }
    return g_Desc;
}

}  // namespace KMagicAttribTable
