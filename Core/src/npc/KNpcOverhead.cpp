// What is drawn above a character besides its sprite (name block, life
// bar, chat bubble, flying texts) and the setters of those texts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISkillModule.h"
#include "engine/KEncodeText.h"
#include "engine/KTextLayout.h"
#include "npc/KNpc.h"
#include "npc/KNpcGold.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcOverheadPlace.h"
#include "npc/KNpcRelation.h"
#include "npc/KNpcSet.h"

namespace {

constexpr int kChatFont = 12;
constexpr int kChatLines = 4;
constexpr int kChatLineChars = 24;
constexpr uint32_t kTitleTextColour = 0xFF00CC;
constexpr uint32_t kBlack = 0xFF000000;

iRepresentShell* Shell() { return g_NpcLink().GetRepresent(); }

uint32_t CampColour(int camp) {
    static const uint32_t kColours[10] = {0xFFFFFFFF, 0xFFFFA85E, 0xFFFF92FF, 0xFF6DCFF6, 0xFFFF0000,
                                          0xFFFF00CC, 0xFFFFFFFF, 0xFF55FF91, 0xFFFFFF00, 0xFFFEDBFD};
    return camp >= 0 && camp < 10 ? kColours[camp] : 0xFFFF00FF;
}

// Width of a line of single-byte text in a font.
int TextWidth(const char* text, int font) { return int(std::strlen(text)) * font / 2; }

// ------------------------------------------------------- the frame's overheads

using overhead::Box;
using overhead::ScreenY;
using overhead::HeightOfPixels;

// While a character's lines are measured (overhead::MeasureLines), the box
// that holds what they would draw; nothing is drawn meanwhile.
Box* s_Measure = nullptr;

void NoteTaken(int left, int y, int z, int width, int height) {
    Box* m = s_Measure;
    if (!m || width <= 0 || height <= 0) return;
    const int top = ScreenY(y, z);
    m->left = std::min(m->left, left);
    m->top = std::min(m->top, top);
    m->right = std::max(m->right, left + width);
    m->bottom = std::max(m->bottom, top + height);
}

// A text over a character: drawn, or measured.
void Text(int font, const char* text, int x, int y, int z, uint32_t colour, uint32_t border) {
    if (iRepresentShell* shell = Shell(); shell && !s_Measure)
        shell->DrawPlainText(font, text, -1, x, y, colour, 0, z, border);
    NoteTaken(x, y, z, TextWidth(text, font), font);
}

// A bubble's box: its lines of the chat font one pixel apart, with 3 pixels
// above and below them (pixels of the screen), and as wide as the widest
// line with 6 pixels either side.
constexpr int kBubbleMargin = 3;
int BubbleWidth(const KNpc& npc) { return npc.m_nChatWidest * kChatFont / 2 + 2 * 6; }
int BubbleHeight(const KNpc& npc) { return npc.m_nChatLines * (kChatFont + 1) + 2 * kBubbleMargin; }

}  // namespace

int overhead::ScreenY(int y, int z) { return y / 2 - int((int64_t(z) * 887) >> 10); }
int overhead::HeightOfPixels(int px) { return int((int64_t(std::max(px, 0)) * 1024 + 886) / 887); }

Box overhead::BubbleRoom(const KNpc& npc, int x, int y, int z) {
    const KNpcInfoImage* piece = g_NpcInfoDraw.m_Bubble;
    const int width = BubbleWidth(npc), left = x - width / 2;
    const int bottom = ScreenY(y, z);
    const int below = std::max({piece[KNpcInfoDraw::BUBBLE_LB].Height(), piece[KNpcInfoDraw::BUBBLE_BOTTOM].Height(),
                                piece[KNpcInfoDraw::BUBBLE_TAIL].Height()});
    return {left - piece[KNpcInfoDraw::BUBBLE_LT].Width(),
            bottom - BubbleHeight(npc) - piece[KNpcInfoDraw::BUBBLE_LT].Height(),
            left + g_NpcInfoDraw.BubbleFrameWidth(width) + piece[KNpcInfoDraw::BUBBLE_RT].Width(),
            bottom + below};
}

void overhead::PaintBubble(const KNpc& npc, int x, int y, int z, bool tail) {
    iRepresentShell* shell = Shell();
    if (!shell) return;
    const int width = BubbleWidth(npc), height = BubbleHeight(npc);
    const int left = x - width / 2;
    const int top = z + HeightOfPixels(height);
    KDrawAlphaRect box{};
    box.x1 = left;
    box.y1 = y;
    box.z1 = top;
    box.x2 = left + width;
    box.y2 = y;
    box.z2 = z;
    box.color = KDrawColor{0x00, 0x00, 0x00, 0x0F};
    shell->DrawBatch(1, &box, DRAW_KIND_ALPHA_RECTS, 0);
    g_NpcInfoDraw.DrawBubbleFrame(left, y, top, width, height, tail);
    KRichTextParam p{};
    p.x = left + 6;
    p.y = y;
    p.z = top - HeightOfPixels(kBubbleMargin);
    p.maxLines = int16_t(npc.m_nChatLines);
    p.color = 0xFFFFFF;
    p.borderColor = 0;
    // The line width in pixels: the 24 half-width characters the text was
    // cut to, as wide as the box less its margins.
    shell->DrawRichText(kChatFont, &p, npc.m_szChat, npc.m_nChatLength, kChatLineChars * kChatFont / 2);
}

namespace {

// "%d" of a value in 0..999, without formatting on every frame; the digit
// count.
int SmallDecimal(int value, char digits[4]) {
    int n = 0;
    if (value >= 100) digits[n++] = char('0' + value / 100);
    if (value >= 10) digits[n++] = char('0' + value / 10 % 10);
    digits[n++] = char('0' + value % 10);
    digits[n] = 0;
    return n;
}

// An information image read from the shell once and kept while the shell
// and the name stay the same (the life-bar images are asked for by every
// character on every frame).  An image that cannot be read is asked for
// again next time.
struct HeldImage {
    iRepresentShell* shell = nullptr;
    char name[sizeof KDrawImage{}.name] = {};
    KNpcInfoImage image;
    // The life-bar settings' name and serial the image was last found
    // for: the same again needs no comparison of the names.
    const char* setting = nullptr;
    uint32_t settingSerial = 0;

    const KNpcInfoImage* Get(const char* wanted) {
        iRepresentShell* now = Shell();
        if (!wanted || !wanted[0] || !now) return nullptr;
        if (shell == now && image.IsValid() && std::strncmp(name, wanted, sizeof name) == 0) return &image;
        shell = now;
        std::snprintf(name, sizeof name, "%s", wanted);
        return image.Load(wanted) ? &image : nullptr;
    }
    // A name of g_NpcLifeBar.
    const KNpcInfoImage* GetSetting(const char* wanted) {
        if (wanted == setting && settingSerial == g_NpcLifeBar.serial && shell == Shell() && image.IsValid())
            return &image;
        const KNpcInfoImage* got = Get(wanted);
        setting = got ? wanted : nullptr;
        settingSerial = g_NpcLifeBar.serial;
        return got;
    }
};

// The characters' overheads are drawn in much the same order every frame.
// For each character the one whose overhead came after it the last time (0:
// none), and the one drawn last.  Main thread only, as all drawing.
static_assert(MAX_NPC <= 256);
uint8_t s_NextOverhead[MAX_NPC] = {};
int s_LastOverhead = 0;

// As a character's overhead drawing starts, the processor is asked for what
// the rest of it and the head height read, for this character and for the
// one expected next (a whole character's drawing ahead).  The record is tens
// of kilobytes, these fields lie in many places of it, and with many
// characters on the screen each left the caches since the last frame:
// fetches asked for together overlap instead of each waiting for the one
// before.  (The fetches are written out here: the compiler drops a helper
// function that does nothing but fetch.)
void StartOverhead(const KNpc& npc) {
    const KNpc* expected = nullptr;
    const int index = npc.m_nIndex;
    if (index > 0 && index < MAX_NPC && index != s_LastOverhead) {
        if (s_LastOverhead > 0) s_NextOverhead[s_LastOverhead] = uint8_t(index);
        s_LastOverhead = index;
        if (s_NextOverhead[index]) expected = g_GetNpc(s_NextOverhead[index]);
    }
    for (const KNpc* n : {&npc, expected}) {
        if (!n) continue;
        __builtin_prefetch(&n->m_nHeight);
        __builtin_prefetch(&n->m_Look.lookTemplate);
        __builtin_prefetch(&n->m_Res);
        __builtin_prefetch(reinterpret_cast<const char*>(&n->m_Res) + 32);
        __builtin_prefetch(&n->m_FlyChars);
        __builtin_prefetch(&n->m_nChatLength);
        __builtin_prefetch(&n->m_Gold);
        __builtin_prefetch(&n->m_nLifeMax);
        __builtin_prefetch(&n->m_nCurrentCamp);
        __builtin_prefetch(&n->m_nDoing);
        __builtin_prefetch(&n->m_nRideLook);
        __builtin_prefetch(&n->m_nNameColor);
        __builtin_prefetch(n->m_szNameTag);
        __builtin_prefetch(n->m_szBracketTag);
        __builtin_prefetch(&n->m_StateEffects);
        __builtin_prefetch(n->m_szName);
        __builtin_prefetch(n->m_szDisplayName);
        __builtin_prefetch(&n->m_nNameInfo);
        __builtin_prefetch(&n->m_nBloodType);
    }
}

bool HasLinkMarkup(const char* text, int length) {
    static const char* const kLinks[] = {"<pos=", "<itemex=", "<char="};
    for (int i = 0; i < length; ++i) {
        if (text[i] != '<') continue;
        for (const char* link : kLinks) {
            const int n = int(std::strlen(link));
            if (length - i >= n && std::memcmp(text + i, link, size_t(n)) == 0) return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- texts

void KNpc::SetChatText(const char* text, int length) {
    if (!text || length <= 0 || text[0] == '\t') return;
    length = int(strnlen(text, size_t(length)));
    if (length <= 0 || HasLinkMarkup(text, length)) return;
    char encoded[512];
    const int n = std::min(length, int(sizeof encoded) - 1);
    std::memcpy(encoded, text, size_t(n));
    encoded[n] = 0;
    int len = TEncodeText(encoded, n);
    len = TClearSpecialCtrlInEncodedText(encoded, len, 7);
    int size = int(sizeof m_szChat) - 1;
    const int lineWidth = kChatLineChars;
    // Broken at the words, then cut to the bubble's lines.
    const std::string wrapped = WrapEncodedTextAtSpaces({encoded, size_t(std::max(len, 0))}, lineWidth, kChatFont);
    if (!TGetLimitLenEncodedString(wrapped.data(), int(wrapped.size()), kChatFont, lineWidth, m_szChat, &size,
                                   kChatLines, 0))
        size = 0;
    size = std::clamp(size, 0, int(sizeof m_szChat) - 1);
    m_szChat[size] = 0;
    m_nChatLength = size;
    int widest = 0;
    m_nChatLines = std::min(kChatLines, TGetEncodedTextLineCount(m_szChat, size, lineWidth, &widest, kChatFont, 0,
                                                                  kChatLines, 0));
    m_nChatWidest = widest;
    m_uChatStart = g_NpcLink().GetMilliseconds();
}

void KNpc::SetHeadText(const char* text, int time) {
    m_Res.SetHeadText(text);
    m_uHeadTextStart = g_NpcLink().GetMilliseconds();
    m_uHeadTextTime = time > 0 ? uint32_t(time) : 20000u;
}

void KNpc::SetTitle(int titleId) {
    KTitleLook old;
    if (m_wTitleId && g_Modules.player->GetTitleLook(m_wTitleId, &old) && old.effect > 0)
        RemoveStateEffect(old.effect);
    m_wTitleId = uint16_t(titleId);
    m_nTitleFrames = m_nTitleInterval = m_nTitleWidth = m_nTitleHeight = 0;
    m_TitleImage = KNpcInfoImage{};
    KTitleLook title;
    if (!m_wTitleId || !g_Modules.player->GetTitleLook(m_wTitleId, &title)) return;
    if (title.image[0] && m_TitleImage.Load(title.image)) {
        m_nTitleFrames = m_TitleImage.info.frames;
        // An interval of 1 (or none) runs at 45 ms a frame.
        m_nTitleInterval = m_TitleImage.info.interval > 1 ? m_TitleImage.info.interval : 45;
        m_nTitleWidth = m_TitleImage.info.width;
        m_nTitleHeight = m_TitleImage.info.height;
    }
    if (title.effect > 0) AddStateEffect(title.effect);
}

void KNpc::PlayInstantSpecial(int id) {
    char path[80];
    int a = 0, b = 0;
    if (!NpcSet.GetInstantSpecial(id, path, sizeof path, &a, &b) || !path[0]) return;
    m_Res.PlaySpecial(path, a, b, 0, 0);
}

void KNpc::SyncStateEffects(const int ids[6]) {
    ClearSkillStates();
    for (int i = 0; i < 6; ++i)
        if (ids[i] > 0 && !m_StateEffects.count(ids[i])) SetStateEffect(ids[i], INT32_MAX, -1, 0);
    // The special states in force show their effects again.
    for (int s = 0; s < SPECIAL_STATES; ++s) {
        if (m_Special[s].value == 0) continue;
        int priority = 0;
        const int effect = g_Modules.skills->SpecialStateEffect(s, &priority);
        if (effect > 0 && !m_StateEffects.count(effect)) SetStateEffect(effect, INT32_MAX, -1, priority);
    }
}

void KNpc::OnTradeState(int state, const char* text, int length) {
    if (IsClientPlayer()) {
        const int m = m_Res.GetMenuState();
        switch (state) {
        case 3:
            g_ShowSystemMessage("B\xA9y gi\xEA b\xB9n c\xE3 th\xD3 giao d\xDE" "ch.");
            m_nTradeLock = 0;
            break;
        case 4: m_nTradeLock = 1; break;
        case 6:
            if (m != 6) {
                g_ShowSystemMessage("M\xEB c\xF6" "a h\xB5ng th\xB5nh c\xABng.");
                g_NpcLink().Tell().StallState(1, 0);
            }
            m_nTradeLock = 1;
            break;
        case 0:
        case 1:
        case 2:
            if (m == 3) g_ShowSystemMessage("B\xA9y gi\xEA b\xB9n kh\xABng th\xD3 giao d\xDE" "ch.");
            if (m == 6) {
                g_ShowSystemMessage("\xA7\xB7 \xAE\xE3ng c\xF6" "a h\xB5ng.");
                g_NpcLink().Tell().StallState(0, 0);
            }
            if (m == 7) g_NpcLink().Tell().PlayerShop(nullptr, 0);
            m_nTradeLock = 0;
            break;
        default: break;
        }
    }
    SetMenuState(state, text, length);
}

int KNpc::AddFlyChar(int kind, int value) {
    KNpcInfoDraw::KFlyChar fly;
    if (!fly.Init(kind, value)) return 0;
    const KFlyType* type = g_NpcInfoDraw.GetFlyType(kind);
    const uint32_t now = g_NpcLink().GetMilliseconds();
    fly.start = now;
    for (auto it = m_FlyChars.rbegin(); it != m_FlyChars.rend(); ++it) {
        if (it->kind != kind) continue;
        const int64_t next = int64_t(int32_t(it->start - now)) + type->interval;
        if (next > 0) {
            const int64_t excess = next - type->largestDelay;
            if (excess > 0) {
                for (auto& earlier : m_FlyChars)
                    if (earlier.kind == kind) earlier.start -= uint32_t(excess);
                fly.start = now + uint32_t(type->largestDelay);
            } else {
                fly.start = now + uint32_t(next);
            }
        }
        break;
    }
    m_FlyChars.push_back(fly);
    return 1;
}

// ---------------------------------------------------------------- drawing

void KNpc::DrawFlyChars(int x, int y, int z) {
    // The flying texts come first in a character's overhead drawing.
    StartOverhead(*this);
    // Most characters have none: nothing to ask the clock or batch for.
    if (m_FlyChars.empty()) return;
    const uint32_t now = g_NpcLink().GetMilliseconds();
    int shown = 0;
    KNpcInfoBatch batch;
    for (auto it = m_FlyChars.begin(); it != m_FlyChars.end();) {
        if (!it->Draw(x, y + 12 * shown, m_nHeight, z - m_nHeight, now, batch)) {
            it = m_FlyChars.erase(it);
            continue;
        }
        if (int32_t(now - it->start) >= 0) ++shown;
        ++it;
    }
}

int KNpc::DrawChatText(int x, int y, int z) {
    if (!Shell() || m_nChatLength <= 0 || m_nChatLines <= 0) return z;
    const int bottom = z + 24;
    overhead::NoteBubble(*this, x, y, bottom);
    return bottom + HeightOfPixels(BubbleHeight(*this));
}

void overhead::DrawLines(KNpc& npc, int x, int y, int head, int selected) {
    npc.DrawLifeBar(x, y, head, selected);
    npc.DrawName(x, y, head, selected);
}
int overhead::IndexOf(const KNpc& npc) { return npc.m_nIndex; }
bool overhead::IsClient(const KNpc& npc) { return npc.IsClientPlayer(); }
bool overhead::Says(const KNpc& npc) { return npc.m_nChatLength > 0 && npc.m_nChatLines > 0; }
iRepresentShell* overhead::Shell() { return g_NpcLink().GetRepresent(); }

Box overhead::MeasureLines(KNpc& npc, int x, int y, int head, int selected) {
    constexpr int kNone = std::numeric_limits<int>::max();
    Box box{kNone, kNone, -kNone, -kNone};
    s_Measure = &box;
    npc.DrawLifeBar(x, y, head, selected);
    npc.DrawName(x, y, head, selected);
    s_Measure = nullptr;
    return box;
}

void KNpc::DrawName(int x, int y, int z, int selected) {
    if (m_nKind < kind_normal || m_nKind > kind_dialoger) return;
    if (!NpcSet.IsShowNames() && !selected) return;
    int font = selected ? 16 : 12;
    const uint32_t border = selected ? kBlack : 0;
    const char* name = m_szDisplayName[0] ? m_szDisplayName : m_szName;
    uint32_t colour = 0xFFFFFFFF;
    int line = z + 4 + font;
    if (m_nKind == kind_normal) {
        int nameColour = m_nNameColor;
        const char* text = name;
        char joined[160];
        if (const KNpcGoldTemplate* gold = m_Gold.id ? g_GetGoldTemplate(m_Gold.id) : nullptr) {
            std::snprintf(joined, sizeof joined, "%s%s", name, gold->name);
            text = joined;
            nameColour = gold->color;
        }
        if (nameColour != -1) {
            font = 16;
            colour = uint32_t(nameColour);
            line = z + 4 + font;
        }
        Text(font, text, x - TextWidth(text, font) / 2, y, line, colour, border);
    } else if (m_nKind == kind_dialoger) {
        if (m_nNameColor != -1) {
            font = 16;
            colour = uint32_t(m_nNameColor);
            line = z + 4 + font;
        }
        Text(font, name, x - TextWidth(name, font) / 2, y, line, colour, border);
    } else {
        colour = CampColour(m_nCurrentCamp);
        const int nameWidth = TextWidth(name, font);
        const int tagWidth = m_szBracketTag[0] ? TextWidth(m_szBracketTag, font) : 0;
        const int width = nameWidth + tagWidth;
        int left = x - width / 2;
        if (m_szBracketTag[0]) {
            Text(font, m_szBracketTag, left, y, line, m_nNameColor ? uint32_t(m_nNameColor) : 0xFFFFFF00u, border);
            left += tagWidth;
        }
        Text(font, name, left, y, line, colour, border);
        if (m_nKind == kind_player) {
            // One look-up for the double-experience effects 202 to 205.
            const auto effect = m_StateEffects.lower_bound(202);
            if (effect != m_StateEffects.end() && effect->first <= 205 && !s_Measure) {
                static HeldImage s_Icon;
                if (const KNpcInfoImage* icon =
                        s_Icon.Get("\\Spr\\Ui4\\\xCD\xB7\xB6\xA5\xCD\xBC\xB1\xEA\\\xCB\xAB\xB1\xB6\xBE\xAD\xD1\xE9.spr"))
                    icon->Draw(x - width / 2 - 26, y - 14, line, int(g_NpcLink().GetMilliseconds() / 150 % 10), 255);
            }
            if (!s_Measure && m_nRideLook)
                g_NpcInfoDraw.DrawMarker(0, left + nameWidth, y, line);
            else if (!s_Measure && m_nDoing == do_sit)
                g_NpcInfoDraw.DrawMarker(1, left + nameWidth, y, line);
            if (m_szNameTag[0]) {
                line += font + 2;
                Text(font, m_szNameTag, x - TextWidth(m_szNameTag, font) / 2, y, line, colour, border);
            }
        } else if (m_nBloodType == 1 && m_nNameInfo == 0) {
            if (const KNpc* owner = g_GetNpc(NpcSet.SearchID(m_dwPlayerId))) {
                line += font + 2;
                Text(font, owner->m_szName, x - TextWidth(owner->m_szName, font) / 2, y, line, colour, border);
            }
        }
    }
    if (!m_szTitle[0]) return;
    if (m_TitleImage.IsValid()) {
        // The title's image stands on the line above the name, animated.
        const int frame = m_nTitleFrames > 0
                              ? int(g_NpcLink().GetMilliseconds() / uint32_t(m_nTitleInterval) % uint32_t(m_nTitleFrames))
                              : 0;
        if (!s_Measure) m_TitleImage.Draw(x - m_nTitleWidth / 2, y, line + 14 + m_nTitleHeight, frame, 255);
        NoteTaken(x - m_nTitleWidth / 2, y, line + 14 + m_nTitleHeight, m_nTitleWidth, m_nTitleHeight);
        return;
    }
    Text(12, m_szTitle, x - TextWidth(m_szTitle, 12) / 2, y, line + 14, kTitleTextColour, 0);
}

void KNpc::DrawLifeBar(int x, int y, int z, int selected) {
    if (m_nKind == kind_normal || m_nKind == kind_player) {
        if (!NpcSet.IsShowLifeBars() && !selected) return;
    } else if (m_nKind != kind_partner) {
        return;
    }
    if (m_nLifeMax <= 0) return;
    const int client = g_NpcLink().GetClientNpc();
    if ((m_nKind == kind_player || m_nKind == kind_partner) && g_NpcRelation(client, m_nIndex, 8) &&
        !g_Modules.player->ShowsEnemyLifeBars())
        return;
    if (!g_NpcLifeBar.loaded) return;
    const KNpcGoldTemplate* gold = m_Gold.id ? g_GetGoldTemplate(m_Gold.id) : nullptr;
    const int blood = gold ? gold->bloodType : m_nBloodType;
    if (blood == 3) return;
    const bool elite = blood == 2;
    const KNpcLifeBarSetting::Bar& cfg = g_NpcLifeBar.bars[elite ? 1 : 0];
    static HeldImage s_Frames[2], s_Bars[2], s_Digits, s_Exceed;
    const KNpcInfoImage* framePtr = s_Frames[elite].GetSetting(cfg.frameImage);
    const KNpcInfoImage* barPtr = framePtr ? s_Bars[elite].GetSetting(cfg.barImage) : nullptr;
    if (!barPtr) return;
    const KNpcInfoImage& frame = *framePtr;
    const KNpcInfoImage& bar = *barPtr;
    const int barZ = int(((int64_t(frame.Height()) + 1) * 1024 + ((int64_t(z) * 887) & ~int64_t(1023))) / 887);
    const int left = x - frame.Width() / 2;
    // The level's digits, or the strong-enemy mark, left of the frame.
    const KNpc* me = g_GetNpc(client);
    const bool digits = IsClientPlayer() || (me && m_nLevel < me->m_nLevel + 20);
    const KNpcInfoImage* mark = digits ? s_Digits.GetSetting(g_NpcLifeBar.digitImage)
                                       : s_Exceed.GetSetting(g_NpcLifeBar.exceedImage);
    char level[4];
    const int n = digits ? SmallDecimal(std::clamp(m_nLevel, 0, 999), level) : 0;
    const int markLeft = !mark ? left : digits ? left - 6 * n : left - mark->Width();
    NoteTaken(markLeft, y, barZ, left + frame.Width() - markLeft, frame.Height());
    if (!s_Measure) {
        // The frame and the level (or the mark) in one batch, drawn before the bar.
        KNpcInfoBatch batch;
        batch.Add(frame, left, y, barZ, 0, 255);
        if (mark && digits)
            for (int i = 0; i < n; ++i) batch.Add(*mark, left - 6 * (n - i), y, barZ, level[i] - '0', 255);
        else if (mark)
            batch.Add(*mark, markLeft, y, barZ, 0, 255);
    }

    const int percent = std::clamp(GetLifePercent(), 0, 100);
    if (iRepresentShell* shell = Shell(); shell && !s_Measure) {
        KDrawImagePart part{};
        static_cast<KDrawImage&>(part) = bar.image;
        part.x = left + cfg.x;
        part.y = y + cfg.y;
        part.z = barZ;
        part.alpha = 255;
        part.frame = int16_t(percent >= 50 ? 0 : (percent >= 25 ? 1 : 2));
        part.left = part.top = 0;
        part.right = bar.Width() * percent / 100;
        part.bottom = bar.Height();
        // With the store's look-up hints from the last drawing, kept for the next.
        part.nameId = bar.nameId;
        part.pos = bar.pos;
        shell->DrawBatch(1, &part, DRAW_KIND_IMAGE_PARTS, 0);
        bar.nameId = part.nameId;
        bar.pos = part.pos;
    }
    if (m_nKind == kind_partner || elite) {
        char text[8];
        const int length = SmallDecimal(percent, text);
        text[length] = '%';
        text[length + 1] = 0;
        Text(12, text, left + frame.Width() + 2, y, barZ, 0xFFFFFFFF, 0);
    }
}
