/*
 * Turns the text of chat links into position, item and character records and back into tags, and
 * runs their clicks. Parsing splits the content at commas with NextComma and reads numbers with
 * LinkFieldToInt, within the given length. Position and item links then ask the core shell for a
 * name and fail without one, while a character link carries its own. Tags leave through PutTag and
 * labels through Bracketed. A failed Parse may already have overwritten part of the record, so its
 * result must be checked before the record is used.
 */
#include "ui/KChatLinks.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/KGlobals.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "services/UiWindowRegistry.h"

namespace {

// PutTag refuses smaller buffers even when the tag would fit, so callers must offer at least 64
// bytes.
constexpr int kMinTagSize = 64;
constexpr int kLinkMin = 1, kLinkMax = 31999;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The longest prefix of at most `max` bytes that does not end inside a
// double-byte character.
size_t CutAtCharacter(const char* text, size_t length, size_t max) {
    size_t i = 0;
    while (i < length && i < max) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t step = (c > 128 && !IsSpecialAllowChar(c)) ? 2 : 1;
        if (i + step > max || i + step > length) break;
        i += step;
    }
    return i;
}

// Position of the first comma in [from, length), or length.
size_t NextComma(const char* text, size_t from, size_t length) {
    const void* p = from < length ? std::memchr(text + from, ',', length - from) : nullptr;
    return p ? static_cast<size_t>(static_cast<const char*>(p) - text) : length;
}

// Writes "[text]" into the buffer when the text is not empty.
int Bracketed(const char* text, char* buffer, size_t size) {
    if (!text[0] || !buffer || size == 0) return 0;
    const int n = std::snprintf(buffer, size, "[%s]", text);
    return (n > 0 && static_cast<size_t>(n) < size) ? 1 : 0;
}

// Hands a formatted tag to the caller's buffer; its length, 0 when it does
// not fit (nothing useful is left half written).
int PutTag(const std::string& tag, char* buffer, int size) {
    // The tag must be shorter than the buffer to leave room for the terminator. The minimum size
    // is tested first, so a negative size never reaches the unsigned cast.
    if (!buffer || size < kMinTagSize || tag.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(buffer, tag.c_str(), tag.size() + 1);
    return static_cast<int>(tag.size());
}

}  // namespace

int32_t LinkFieldToInt(const char* text, size_t length) {
    if (!text) return 0;
    size_t i = 0;
    while (i < length && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t value = 0;
    int digits = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        if (digits < 18) {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            // Leading zeros are not counted, so they do not use up the 18 digits. Further digits
            // are passed over without being added, which keeps the value within 64 bits.
            if (value) ++digits;
        }
    // Unsigned negation wraps without undefined behaviour, and the low 32 bits come out right: -5
    // gives 0xFFFFFFFB, which is -5 again as a signed number.
    if (negative) value = 0 - value;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// --- item data ----------------------------------------------------------------

int KInlineEquipData::Parse(const char* text, int length) {
    if (!text || length < 40) return 0;
    const size_t n = static_cast<size_t>(length);
    size_t start = 0;
    int commas = 0;
    while (commas < kValueCount) {
        const size_t comma = NextComma(text, start, n);
        if (comma == n) break;
        m_Values[commas++] = LinkFieldToInt(text + start, comma - start);
        start = comma + 1;
    }
    if (commas == kValueCount) return 1;  // the rest is ignored
    if (commas < kValueCount - 1) return 0;
    // With exactly 42 commas, the check value is whatever follows the last one.
    m_Values[kCheckIndex] = LinkFieldToInt(text + start, n - start);
    return 1;
}

// Serves both the full tag, with 43 values, and the check text, with the first 42. The key and the
// closing bracket are part of the checksum, so any change to this format changes every check
// value.
static std::string ValuesTag(const int32_t* values, int count) {
    std::string tag = "<itemex=";
    for (int i = 0; i < count; ++i) {
        if (i) tag += ',';
        tag += std::to_string(values[i]);
    }
    tag += '>';
    return tag;
}

int KInlineEquipData::ToTag(char* buffer, int size) { return PutTag(ValuesTag(m_Values, kValueCount), buffer, size); }

int KInlineEquipData::GetValue(int index) { return (index >= 0 && index < kValueCount) ? m_Values[index] : 0; }

int KInlineEquipData::SetValue(int index, int value) {
    if (index < 0 || index >= kValueCount) return 0;
    m_Values[index] = value;
    return 1;
}

int KInlineEquipData::ComputeCheck() {
    // The CRC covers the whole text, however long the values make it.
    const std::string tag = ValuesTag(m_Values, kCheckIndex);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(tag.data()), static_cast<uInt>(tag.size()));
    // The remainder is taken on the signed number and keeps its sign, so a check value can be
    // negative: a CRC of 0xFFFFFFFF counts as -1. Reducing the unsigned number would not match the
    // values in existing links.
    const int32_t signedCrc = static_cast<int32_t>(static_cast<uint32_t>(crc));
    return signedCrc % kLinkCheckModulus;
}

int KInlineEquipData::IsSame(const KInlineEquipData& other) const {
    return std::memcmp(m_Values, other.m_Values, sizeof(m_Values)) == 0 ? 1 : 0;
}

// SetValue does not refresh the check value. After changing a value, store the result of
// ComputeCheck at kCheckIndex, or this returns 0.
int KInlineEquipData::IsValid() { return ComputeCheck() == m_Values[kCheckIndex] ? 1 : 0; }

int KInlineEquipData::ShowTip(int parameter) {
    // The window receives this object's address as an integer, so the object must stay alive
    // during the call.
    UiWindowCall(UIOP(KUiItemInfo, ShowLinkedItem), reinterpret_cast<intptr_t>(this), parameter);
    return 1;
}

// --- item link ----------------------------------------------------------------

int KItemLinkData::LoadFromItem(const KUiObjectDesc& item) {
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return 0;
    // Emptied first, so that a query that writes nothing is recognised as a failure.
    name[0] = 0;
    CoreQuery::ItemName(*shell, &item, name);
    name[sizeof(name) - 1] = 0;
    if (!name[0]) return 0;
    CoreQuery::ItemFields(*shell, &item,
                     static_cast<IInlineCtrlData*>(&data));
    return 1;
}

int KItemLinkData::Parse(const char* content, int length, int trusted) {
    if (!content || length < 40 || !data.Parse(content, length)) return 0;
    // The check comes before any query, so altered values of an untrusted link are not looked up.
    if (!trusted && !data.IsValid()) return 0;
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return 0;
    struct {
        char name[64];
        int32_t color;
    } info{};
    // The core fills this record through a plain pointer, so its layout is fixed: 64 bytes of
    // name, then the colour.
    static_assert(sizeof(info) == 68);
    CoreQuery::ItemLinkInfo(*shell, &data, &info);
    // The name may fill all 64 bytes without a terminator, hence the bounded length; the 128-byte
    // target has room to add one.
    const size_t len = strnlen(info.name, sizeof(info.name));
    if (len == 0) return 0;
    std::memcpy(name, info.name, len);
    name[len] = 0;
    return info.color;
}

int KItemLinkData::GetDisplayText(char* buffer, size_t size) const { return Bracketed(name, buffer, size); }

// --- position link --------------------------------------------------------------

bool KPosLinkData::MakeLabel(int map, int px, int py) {
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return false;
    char mapName[32] = {};
    if (!CoreQuery::MapName(*shell, mapName, map)) return false;
    mapName[sizeof(mapName) - 1] = 0;
    // The label shows coarser units than the link: 1600,3200 becomes 200,200. The division drops
    // the remainder, so the position cannot be recovered from the label.
    std::snprintf(label, sizeof(label), "%s:%d,%d", mapName, px / 8, py / 16);
    return true;
}

// Checks everything and builds the label before storing, so a refused call leaves the record as it
// was.
int KPosLinkData::Set(int map, int px, int py) {
    if (map <= 0 || px < kLinkMin || px > kLinkMax || py < kLinkMin || py > kLinkMax) return 0;
    if (!MakeLabel(map, px, py)) return 0;
    mapId = map;
    x = px;
    y = py;
    return 1;
}

int KPosLinkData::Parse(const char* content, int length) {
    if (!content || length < 8) return 0;
    const size_t n = static_cast<size_t>(length);
    const size_t c1 = NextComma(content, 0, n);
    if (c1 == n) return 0;
    const size_t c2 = NextComma(content, c1 + 1, n);
    if (c2 == n) return 0;
    // The third comma is optional and anything after it is ignored. In "3,1600,3200" the commas
    // are at 1 and 6, and c3 is the length, 11.
    const size_t c3 = NextComma(content, c2 + 1, n);
    mapId = LinkFieldToInt(content, c1);
    x = LinkFieldToInt(content + c1 + 1, c2 - c1 - 1);
    y = LinkFieldToInt(content + c2 + 1, c3 - c2 - 1);
    if (!MakeLabel(mapId, x, y)) return 0;
    if (x < kLinkMin || x > kLinkMax || y < kLinkMin || y > kLinkMax) return 0;
    return 1;
}

int KPosLinkData::ToTag(char* buffer, int size) const {
    return PutTag("<pos=" + std::to_string(mapId) + "," + std::to_string(x) + "," + std::to_string(y) + ">", buffer,
                  size);
}

int KPosLinkData::GetDisplayText(char* buffer, size_t size) const { return Bracketed(label, buffer, size); }

void KPosLinkData::Clear() {
    mapId = x = y = 0;
    label[0] = 0;
}

void KPosLinkData::GoTo() const {
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return;
    // The map record begins with the map's name and its id; room to spare
    // for the fields after them.
    struct {
        char name[64];
        int32_t mapId;
        int32_t more[15];
    } info{};
    CoreScene::MapInfo(*shell, &info, 0);
    // Path-finding to a link position; (0, 0) makes the world library say
    // that no path can be found.
    if (info.mapId == mapId) CoreScene::AutoPathFail(*shell, x, y);
    else CoreScene::AutoPathFail(*shell, 0, 0);
}

// --- character link ---------------------------------------------------------------

int KCharLinkData::Set(const char* playerName, uint32_t playerId) {
    if (!playerName || !playerName[0]) return 0;
    // At most 31 bytes are kept, leaving one for the terminator, and a double-byte character at
    // the limit is dropped whole.
    const size_t len = CutAtCharacter(playerName, strnlen(playerName, sizeof(name)), sizeof(name) - 1);
    std::memcpy(name, playerName, len);
    name[len] = 0;
    id = playerId;
    return 1;
}

int KCharLinkData::Parse(const char* content, int length) {
    if (!content || length < 8) return 0;
    const size_t n = static_cast<size_t>(length);
    const size_t c1 = NextComma(content, 0, n);
    if (c1 == n) return 0;
    // A name comes from another player: it is shown and sent back to the
    // server, so control bytes (colours, pictures, line breaks) refuse it.
    for (size_t i = 0; i < c1; ++i)
        if (static_cast<unsigned char>(content[i]) < 32) return 0;
    const size_t len = CutAtCharacter(content, c1, sizeof(name) - 1);
    std::memcpy(name, content, len);
    name[len] = 0;
    const size_t c2 = NextComma(content, c1 + 1, n);
    // Ids above the signed range survive the trip: 4000000000 is read as a negative number with
    // the same 32 bits, and the cast restores it.
    id = static_cast<uint32_t>(LinkFieldToInt(content + c1 + 1, c2 - c1 - 1));
    return 1;
}

int KCharLinkData::ToTag(char* buffer, int size) const {
    return PutTag(std::string("<char=") + name + "," + std::to_string(id) + ">", buffer, size);
}

int KCharLinkData::GetDisplayText(char* buffer, size_t size) const { return Bracketed(name, buffer, size); }

void KCharLinkData::Clear() {
    id = 0;
    name[0] = 0;
}

void KCharLinkData::ViewEquipment() const {
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return;
    if (CoreQuery::IsState1(*shell, -1, 0) || CoreQuery::IsState2(*shell, -1, 0)) return;
    KUiPlayerRef ref{};
    // The reference starts zeroed and the copy stops one byte short of the field, so the name
    // stays terminated.
    std::memcpy(ref.szName, name, strnlen(name, sizeof(ref.szName) - 1));
    ref.uId = 0;
    // The link's id travels as the owner id, while uId stays 0 and the index -1.
    ref.uOwnerId = id;
    ref.nIndex = -1;
    CoreAction::ViewEquip(*shell, &ref, 0);
}
