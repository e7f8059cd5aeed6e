// What the windows show of an item: the tooltip (TCVN3 text with the
// engine's colour markup), the coloured name, the sell line, the link
// values and text, and the icon's sprite names.
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreGlobals.h"
#include "core/IInlineCtrlData.h"
#include "core/WorldModules.h"
#include "core/modules/AllModules.h"
#include "engine/KColors.h"
#include "engine/KDebug.h"
#include "item/KItem.h"
#include "item/KItemLink.h"
#include "item/KItemSet.h"
#include "platform/CRuntime.h"
#include "represent/iRepresentShell.h"
#include "skill/KMagicAttrib.h"

namespace {

void AppendF(std::string& text, const char* format, ...) VY_PRINTF(2, 3);
void AppendF(std::string& text, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) text.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

const char* Description(const KMagicAttrib& attrib) {
    const char* d = KMagicAttribTable::GetDescription(&attrib, 0);
    return d ? d : "";
}

// An amount of money with its unit (ten thousands as "vạn").
void AppendMoney(std::string& text, int n, const char* unit) {
    if (n <= 9999)
        AppendF(text, "%d %s<c>", n, unit);
    else if (n % 10000 == 0)
        AppendF(text, "%d v\xB9n %s", n / 10000, unit);
    else
        AppendF(text, "%d v\xB9n %d %s", n / 10000, n % 10000, unit);
}

constexpr const char* kSilver = "b\xB9""c";

bool CannotSell(const KItem& item) {
    return item.m_BindType == 3 || item.m_BindType == 4 || item.m_Locked || item.GetEnhanceLevel() > 0;
}

}  // namespace

void KItem::AppendColoredName(std::string& text) const {
    const char* color = g_FindColorName(m_Color);
    text += "<c=";
    text += color ? color : "";
    text += ">";
    text += m_Name;
    text += " <c>";
}

void KItem::AppendSellPrice(std::string& text) const {
    if (CannotSell(*this)) {
        text += "<c=red>Kh\xAB""ng b\xB8""n \xAE\xAD\xEE""c<c>";
        return;
    }
    text += "<c=white>Gi\xB8"" b\xB8""n: ";
    AppendMoney(text, GetPrice() / 2, kSilver);
    text += "<c>";
}

void KItem::GetReqText(const KItemReq& req, std::string& text) {
    const int v = req.Value;
    switch (req.Type) {
        case 5: AppendF(text, "Y\xAA""u c\xC7""u c\xCA""p: %d", v); break;
        case 6: AppendF(text, "H\xD6"" ph\xB8""i: %s", g_Modules.player->FactionShowName(v)); break;
        case 8:
            text += "Y\xAA""u c\xC7""u gi\xED""i t\xDD""nh: ";
            text += v ? "N\xF7"" " : "Nam";
            break;
        case 9: AppendF(text, "Y\xAA""u c\xC7""u s\xF8""c m\xB9""nh: %d", v); break;
        case 10: AppendF(text, "Y\xAA""u c\xC7""u th\xA9""n ph\xB8""p: %d", v); break;
        case 11: AppendF(text, "Y\xAA""u c\xC7""u sinh kh\xDD"": %d", v); break;
        case 12: AppendF(text, "Y\xAA""u c\xC7""u n\xE9""i l\xF9""c: %d", v); break;
        case 13: AppendF(text, "Y\xAA""u c\xC7""u t\xB5""i ph\xF3"": %d", v); break;
        default: break;
    }
}

int KItem::FormatTime(int kind, uint32_t value, std::string& text) {
    text.clear();
    if (value == 0) return 0;
    int hour = 0, minute = 0, day = 0, month = 0, year = 0;
    if (kind == 0) {
        std::tm local{};
        plat::LocalTime(static_cast<std::time_t>(value), &local);
        hour = local.tm_hour, minute = local.tm_min, day = local.tm_mday, month = local.tm_mon + 1;
        year = local.tm_year + 1900;
    } else if (kind == 2) {
        if (value < 200000000u) return 0;
        const uint32_t r = value % 100000000u;
        year = static_cast<int>(2000 + r / 1000000);
        month = static_cast<int>((r % 1000000) / 10000);
        day = static_cast<int>((r % 10000) / 100);
        hour = static_cast<int>(r % 100);
    }
    AppendF(text, "%02d:%02d %02d-%02d-%02d", hour, minute, day, month, year);
    return 1;
}

void KItem::BuildTooltip(std::string& text, int withHeader, const char* header, int suiteByWearer) const {
    if (withHeader && header && header[0]) {
        text += header;
        text += "\n\n";
    }
    if (m_Locked) {
        if (m_UnlockTime) {
            std::string date;
            if (FormatTime(0, static_cast<uint32_t>(m_UnlockTime), date))
                text += "<c=Green>Th\xEA""i gian m\xEB"" kh\xE3""a: " + date + "\n";
        } else {
            text += "<c=Green>V\xCB""t ph\xC8""m \xAE\xB7"" \xAE\xAD\xEE""c kh\xE3""a b\xB6""o hi\xD3""m\n";
        }
    }
    text += "<c=white>";
    text += m_IntroText ? m_IntroText : "";
    text += "\n";
    text += (m_Bound || m_Locked) ? "<c=gray>" : "<c=green>";
    text += "Giao d\xDE""ch<c> ";
    text += CannotSell(*this) ? "<c=gray>" : "<c=green>";
    text += "B\xB8""n ti\xD6""m<c> ";
    text += (m_Valuable || m_Bound || m_Locked) ? "<c=gray>" : "<c=green>";
    text += "V\xF8""t b\xE1"" <c>\n\n";
    if (m_Genre == item_material && (m_GenParam[0] > 0 || m_DetailType == 6))
        AppendF(text, "\nPh\xC8""m ch\xCA""t: <c=blue>%d<c>\n", m_Level);
    if (m_Genre >= 1 && m_Genre <= 5) {
        for (int i = 0; i < 5; ++i) {
            const KMagicAttrib& a = m_BaseAttrib[i];
            if (a.nAttribType == 0 || a.nAttribType == kDurabilityAttrib) continue;
            const std::string d = Description(a);
            if (d.empty()) continue;
            if (m_MaxRolled[i]) text += "<c=earth>";
            text += d + "<c>\n";
        }
        if (!g_IsNoWearDetail(m_DetailType)) {
            if (m_Durability == -1)
                text += "<c=yellow>Kh\xAB""ng th\xD3"" m\xB5""i m\xDF""n<c>";
            else if (m_Durability < 1)
                text += "<c=red>Trang b\xDE"" \xAE\xB7"" b\xDE"" h\xE1""ng<c>";
            else
                AppendF(text, "\xA7\xE9"" b\xD2""n: %d/%d", m_Durability, GetMaxDurability());
            text += "\n";
        }
        for (const KItemReq& req : m_ReqAttrib) {
            if (req.Type == 0) continue;
            std::string r;
            GetReqText(req, r);
            if (r.empty()) continue;
            text += g_Modules.items->MeetsRequirement(req.Type, req.Value) ? "<c=White>" : "<c=Red>";
            text += r + "<c>\n";
        }
        if (m_DetailType == 1 || m_DetailType == 2) {
            const int kind = GetWeaponKind();
            if (kind == 13) text += "Thu\xE9""c t\xDD""nh: V\xF2"" kh\xDD"" ng\xBE""n\n";
            if (kind == 14) text += "Thu\xE9""c t\xDD""nh: Ch\xAD""a\n";
            if (kind == 15) text += "Thu\xE9""c t\xDD""nh: V\xF2"" kh\xDD"" d\xB5""i\n";
        }
        for (int i = 5; i < 10; ++i) {
            const KMagicAttrib& a = m_BaseAttrib[i];
            if (a.nAttribType == 0) continue;
            const std::string d = Description(a);
            if (d.empty()) continue;
            if (m_MaxRolled[i]) text += "<pic=139>";
            text += "<c=Blue>" + d + "<c>\n";
        }
        const KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(m_Version);
        const int group = m_ReqAttrib[1].Value;
        for (int i = 0; i < 6; ++i) {
            if (m_GenParam[2 * i] == 0) continue;
            const KMASocket& s = m_RandomSet.Raw(i);
            const KMagicAttrib attrib{s.Type, {s.Value[0], s.Value[1], s.Value[2]}};
            const std::string d = Description(attrib);
            if (d.empty()) continue;
            const int magicLevel = m_GenParam[2 * i + 1];
            if (bank && magicLevel % 10 == 0 && group >= 0 && group <= 3)
                if (const KBASICPROP_MAGICATTRIB* row = bank->FindMagicAttrib(m_GenParam[2 * i], magicLevel);
                    row && int64_t{s.Value[0]} >= int64_t{row->MA[1]} * g_MagicMultiplier(*row, group, 1))
                    text += "<pic=139>";
            text += m_RandomSet.IsActive(i) ? "<c=Blue>" : "<c=gray>";
            text += d + " <c>\n";
        }
        if (bank && m_SuiteId > 0 && (m_Genre == item_equip_gold || m_Genre == item_equip_green)) {
            const KSuiteEntry* suite =
                m_Genre == item_equip_gold ? bank->FindGoldSuite(m_SuiteId) : bank->FindGreenSuite(m_SuiteId);
            if (suite && suite->Info)
                for (int i = 0; i < 6; ++i) {
                    const auto& sa = suite->Info->Suite[i];
                    const std::string d = Description(KMagicAttrib{sa.Type, {sa.PA1, sa.PA2, sa.PA3}});
                    if (d.empty()) continue;
                    const bool active =
                        suiteByWearer && g_Modules.items->IsSuiteAttribActive(m_Genre, m_SuiteId, i);
                    text += active ? "<c=yellow>" : "<c=gray>";
                    text += d + " <c>\n";
                }
        }
        if (bank && m_UpgradeKind > 0)
            if (const KBASICPROP_ENHANCEATTRIB* row = bank->FindEnhance(m_UpgradeKind, 1))
                AppendF(text, "<c=cyan>%s%d l\xC7""n<c>\n", row->Desc, GetEnhanceLevel());
        for (int i = 0; i < 2; ++i) {
            const KMASocket& s = m_StrengthenSet.Raw(i);
            if (s.Level == 0 || !m_StrengthenSet.IsActive(i)) continue;
            const std::string d = Description(KMagicAttrib{s.Type, {s.Value[0], s.Value[1], s.Value[2]}});
            if (!d.empty()) text += "<c=plum>" + d + " <c>\n";
        }
    }
    if (const int64_t weight = int64_t{m_ItemWeight} * m_StackCount; weight > 0)
        AppendF(text, "\nTr\xE4""ng l\xAD\xEE""ng: %lld\n", static_cast<long long>(weight));
    if (const int64_t power = int64_t{m_EquipPower} * m_StackCount; IsEquipment() && power > 0)
        AppendF(text, "\n<c=yellow>C\xAB""ng l\xF9""c trang b\xDE"": %lld<c>\n", static_cast<long long>(power));
    if (m_ExtTip[0]) {
        text += "\n";
        text.append(m_ExtTip, strnlen(m_ExtTip, sizeof m_ExtTip));
        text += "\n";
    }
    if (m_ExpiryValue) {
        std::string date;
        if (FormatTime(m_ExpiryKind, m_ExpiryValue, date))
            text += "\n<c=fire>H\xB9""n s\xF6"" d\xF4""ng: " + date + "<c>\n";
    }
    if (m_ValidDays) AppendF(text, "\n<c=fire>Th\xEA""i h\xB9""n: %d ng\xB5""y<c>\n", m_ValidDays);
    if (const int own = g_Modules.items->OwnStallPrice(m_ServerId); own > 0) {
        text += "\nGi\xB8"": <c=yel>";
        AppendMoney(text, own, kSilver);
        text += "<c>\n";
    }
    if (m_StallPrice >= 1) {
        text += "\nGi\xB8"": <c=yel>";
        AppendMoney(text, m_StallPrice, kSilver);
        text += "<c>\n";
    }
}

// --- link values ------------------------------------------------------------------

void KItem::GetLinkValues(int32_t v[42]) const {
    std::memset(v, 0, sizeof(int32_t) * 42);
    v[1] = m_Genre, v[2] = m_DetailType, v[3] = m_ParticularType, v[4] = m_Level;
    v[5] = m_Series;
    v[6] = m_EnhanceInfo;
    v[7] = m_UpgradeKind;
    v[8] = m_Lucky;
    v[9] = m_Version;
    v[10] = static_cast<int32_t>(m_RandomSeed);
    v[11] = m_StackCount;
    v[12] = m_Durability;
    v[13] = GetMaxDurability();
    v[14] = m_Bound;
    for (int i = 0; i < 12; ++i) v[15 + i] = m_GenParam[i];
    for (int i = 0; i < 6; ++i) v[27 + i] = m_MagicRoll[i];
    for (int i = 0; i < 5; ++i) v[33 + i] = m_FixedRoll[i];
    v[38] = (m_Locked ? 1 : 0) | (m_Bound ? 2 : 0);
    v[39] = m_Locked ? m_UnlockTime : 0;
    v[40] = m_ExpiryKind;
    v[41] = static_cast<int32_t>(m_ExpiryValue);
}

void KItem::WriteLinkValues(std::string& text) const {
    int32_t v[42];
    GetLinkValues(v);
    v[38] = v[39] = 0;  // a link carries no lock state
    for (int i = 1; i <= 41; ++i) {
        if (i > 1) text += ',';
        if (i == 10 || i == 41)
            text += std::to_string(static_cast<uint32_t>(v[i]));
        else
            text += std::to_string(v[i]);
    }
}

void KItem::ToLinkText(std::string& text) const {
    text = "<itemex=0,";
    WriteLinkValues(text);
    // The reader checks the CRC-32 of the values as it writes them back:
    // every one signed.
    int32_t v[42];
    GetLinkValues(v);
    v[0] = v[38] = v[39] = 0;
    std::string tag = "<itemex=";
    for (int i = 0; i < 42; ++i) {
        if (i) tag += ',';
        tag += std::to_string(v[i]);
    }
    tag += '>';
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(tag.data()), static_cast<uInt>(tag.size()));
    text += ',';
    text += std::to_string(static_cast<int32_t>(static_cast<uint32_t>(crc)) % kLinkCheckModulus);
    text += '>';
}

void KItem::WriteFields(IInlineCtrlData& record) const {
    int32_t v[42];
    GetLinkValues(v);
    for (int i = 1; i <= 37; ++i) record.SetValue(i, v[i]);
    if (m_Locked) record.SetValue(39, v[39]);
    record.SetValue(38, v[38]);
    record.SetValue(40, v[40]);
    record.SetValue(41, v[41]);
    record.SetValue(42, record.ComputeCheck());
}

bool g_CheckItemLinkValues(const int32_t v[kItemLinkValues]) {
    auto in = [](int32_t x, int32_t lo, int32_t hi) { return x >= lo && x <= hi; };
    if (v[0] != 0) return false;
    if (!in(v[1], 1, 255) || !in(v[2], 1, 0xFFFF) || !in(v[3], 1, 0xFFFF) || !in(v[4], 1, 255)) return false;
    if (!in(v[5], 0, 5) || !in(v[6], 0, 255) || (v[6] & 0x3F) > 16 || !in(v[7], 0, 1023)) return false;
    if (!in(v[8], 0, 255) || !in(v[9], 0, 255) || !in(v[11], 0, 0xFFFF) || !in(v[12], -1, 1023)) return false;
    if (!in(v[14], 0, 1)) return false;
    for (int i = 27; i <= 32; ++i)
        if (!in(v[i], 0, 255)) return false;
    for (int i = 33; i <= 37; ++i)
        if (!in(v[i], 0, 100)) return false;
    return in(v[38], 0, 3) && in(v[40], 0, 7);
}

bool g_ParseItemLinkText(const char* text, size_t length, int32_t values[kItemLinkValues]) {
    static constexpr char kHead[] = "<itemex=";
    constexpr size_t headLength = sizeof kHead - 1;
    if (!text || length < headLength + 1 || std::memcmp(text, kHead, headLength) != 0 || text[length - 1] != '>')
        return false;
    size_t at = headLength;
    const size_t end = length - 1;
    for (int i = 0; i < kItemLinkValues; ++i) {
        if (i > 0) {
            if (at >= end || text[at] != ',') return false;
            ++at;
        }
        const bool negative = at < end && text[at] == '-';
        if (negative) ++at;
        int64_t value = 0;
        size_t digits = 0;
        while (at < end && text[at] >= '0' && text[at] <= '9' && digits <= 10) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 10) return false;
        if (negative) value = -value;
        // The seed and the expiry value are written unsigned by the world and
        // signed by the windows' link record: both forms are the same bits.
        const bool unsignedSlot = i == 10 || i == 41;
        const int64_t lo = INT32_MIN;
        const int64_t hi = unsignedSlot ? int64_t{UINT32_MAX} : INT32_MAX;
        if (value < lo || value > hi) return false;
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    return at == end && g_CheckItemLinkValues(values);
}

int g_BuildItemFromValues(const int32_t v[kItemLinkValues], KItem* item) {
    if (!item || !g_CheckItemLinkValues(v)) return 0;
    int32_t params[12];
    uint8_t rolls[6], fixed[5];
    for (int i = 0; i < 12; ++i) params[i] = v[15 + i];
    for (int i = 0; i < 6; ++i) rolls[i] = static_cast<uint8_t>(v[27 + i]);
    for (int i = 0; i < 5; ++i) fixed[i] = static_cast<uint8_t>(v[33 + i]);
    const int index = g_ItemSet.Add(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], params, rolls, v[9],
                                    static_cast<uint32_t>(v[10]), v[12], fixed);
    if (index <= 0) return 0;
    item->CopyFrom(&g_Item[index]);
    if (v[11] != 0) item->SetStackCount(v[11]);
    const int max = item->GetMaxDurability();
    item->SetDurability(max < v[12] ? max : v[12]);
    item->SetLock(v[38] & 1, (v[38] & 1) ? v[39] : 0);
    if (v[38] & 2) item->SetBound(1);
    if (v[41] != 0) {
        item->m_ExpiryKind = v[40];
        item->m_ExpiryValue = static_cast<uint32_t>(v[41]);
    }
    return index;
}

int g_BuildItemFromFields(IInlineCtrlData& record, KItem* item) {
    int32_t v[kItemLinkValues];
    for (int i = 0; i < kItemLinkValues; ++i) v[i] = record.GetValue(i);
    v[0] = 0;
    return g_BuildItemFromValues(v, item);
}

namespace {
void CopyCut(char* out, size_t size, const std::string& text) {
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}
}  // namespace

int g_ItemTipWithCompareHint(IInlineCtrlData& record, KItemTipRecord* tip, int female, int wornHeading) {
    if (!tip) return 0;
    KItem item;
    const int index = g_BuildItemFromFields(record, &item);
    if (index <= 0) return 0;
    g_ItemSet.Remove(index);
    g_FillItemTip(item, tip, female, 0, wornHeading);
    return 1;
}

void g_FillItemTip(const KItem& item, KItemTipRecord* tip, int female, int worn, int wornHeading) {
    std::string text;
    item.AppendColoredName(text);
    CopyCut(tip->Name, sizeof tip->Name, text);
    // "Trang bị hiện tại"
    text = wornHeading ? "\n<c=green>Trang b\xDE hi\xD6n t\xB9i<c>\n" : "";
    item.BuildTooltip(text, 0, nullptr, worn);
    if (item.IsEquipment() && !wornHeading)
        text += "\nNh\xCA""n <c=green>Ctrl+D<c> c\xE3 th\xD3"" m\xEB""/\xAE\xE3""ng so s\xB8""nh trang b\xDE"".\n";
    CopyCut(tip->Tip, sizeof tip->Tip, text);
    item.GetSpriteName(text, female, 1);
    CopyCut(tip->BigPicture, sizeof tip->BigPicture, text);
    text.clear();
    if (item.IsEquipment() && item.m_DetailType != 4) item.GetSpriteName(text, !female, 0);
    CopyCut(tip->SmallPicture, sizeof tip->SmallPicture, text);
    tip->PictureKind = static_cast<uint8_t>(item.GetPictureKind());
    tip->EnhanceLevel = static_cast<uint8_t>(item.GetEnhanceLevel());
}

// --- icon ------------------------------------------------------------------------

int KItem::GetPictureKind() const {
    switch (m_Genre) {
        case item_equip: return m_BaseAttrib[5].nAttribType > 0 ? 3 : m_GenParam[0] > 0 ? 1 : 0;
        case item_equip_other:
        case item_equip_green: return 2;
        case item_equip_gold: return 4;
        default: return 0;
    }
}

int KItem::GetSpriteName(std::string& name, int female, int big) const {
    name.clear();
    if (!m_IconName || !m_IconName[0]) return 0;
    std::string suffix;
    if (IsEquipment() && m_DetailType != 4) {
        suffix = big ? "_big" : "_small";
        const bool gendered = m_DetailType == 3 || m_DetailType == 6 || m_DetailType == 8 || m_DetailType == 16;
        suffix += gendered && female ? "_female" : "_male";
    }
    name = std::string(m_IconName) + suffix + ".spr";
    KImageInfo info{};
    if (!g_pRepresentShell || !g_pRepresentShell->GetImageInfo(name.c_str(), &info, IMAGE_TYPE_SPRITE)) name = big ? std::string(m_IconName) + "_big_male.spr" : "";
    return 1;
}

int KItem::SelectIconImage(int female, int big) {
    std::string name;
    if (big) {
        if (GetSpriteName(name, female, big)) {
            std::snprintf(m_Image.Name, sizeof m_Image.Name, "%s", name.c_str());
            m_Image.Frame = 0;
        }
    } else {
        std::snprintf(m_Image.Name, sizeof m_Image.Name, "%s.spr", m_IconName ? m_IconName : "");
        m_Image.Frame = 0;
    }
    return 1;
}

void KItem::Paint(int x, int y, const KItemPaintOptions* options) {
    if (!options) return;
    SelectIconImage(options->Female, options->Big);
    m_Image.X = x;
    m_Image.Y = y;
    iRepresentShell* shell = g_pRepresentShell;
    KImageInfo info{};
    if (!shell || !shell->GetImageInfo(m_Image.Name, &info, IMAGE_TYPE_SPRITE)) return;
    if (options->Centred) {
        x -= info.width / 2;
        y -= info.height / 2;
    }
    KDrawImage d{};
    d.x = x;
    d.y = y;
    d.z = REPRESENT_SCREEN_Z;
    d.alpha = static_cast<uint8_t>(options->Alpha > -1 ? options->Alpha : m_Image.Alpha);
    d.type = IMAGE_TYPE_SPRITE;
    std::snprintf(d.name, sizeof d.name, "%s", m_Image.Name);
    d.pos = -1;
    d.frame = static_cast<int16_t>(m_Image.Frame);
    shell->DrawBatch(1, &d, DRAW_KIND_IMAGES, 1);
    char text[16];
    if (IsEquipment()) {
        if (!options->Big && GetEnhanceLevel() > 0) {
            const int n = std::snprintf(text, sizeof text, "#%d", GetEnhanceLevel());
            shell->DrawPlainText(12, text, -1, x + info.width - 6 * n - 2, y, m_Color, 0, REPRESENT_SCREEN_Z, 0);
        }
        return;
    }
    int count;
    if (options->ShowKindCount)
        count = g_Modules.items->CountItemInBags(m_Genre, m_DetailType, m_ParticularType, m_Series);
    else if (options->ShowStack && m_MaxStack > 1)
        count = m_StackCount;
    else
        return;
    if (count > 0) {
        std::snprintf(text, sizeof text, "%d", count);
        shell->DrawPlainText(12, text, -1, x, y, 0xFFFFB5, 0, REPRESENT_SCREEN_Z, 0);
        return;
    }
    KDrawAlphaRect rect{};
    rect.x1 = x;
    rect.y1 = y;
    rect.z1 = REPRESENT_SCREEN_Z;
    rect.x2 = x + info.width;
    rect.y2 = y + info.height;
    rect.z2 = REPRESENT_SCREEN_Z;
    rect.color = KDrawColor{0x00, 0x00, 0x00, 0x0F};
    shell->DrawBatch(1, &rect, DRAW_KIND_ALPHA_RECTS, 1);
}
