// The ini file in memory: parsing, lookups by name id, getters and writers.
#include <cstring>

#include "KSettingNumbers.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "engine/KTextReader.h"

namespace {

// Bracketed and LoadBuffer cut at the same length, so an overlong name still gets the same id from
// a file and from a caller. A name of 70 letters is stored as '[' and 62 letters, with no closing
// bracket.
constexpr size_t kSectionNameMax = 63;  // bytes of a bracketed section name

// Lines that start with any other byte, such as a space, ';' or '#', are skipped by LoadBuffer.
bool StartsKeyLine(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '.' ||
           c == '_' || c == '-';
}

// The bracketed form of a section argument, cut like stored names.
std::string Bracketed(const char* section) {
    std::string s;
    if (section[0] == '[') {
        s = section;
    } else {
        s.reserve(std::strlen(section) + 2);
        s += '[';
        s += section;
        s += ']';
    }
    if (s.size() > kSectionNameMax) s.resize(kSectionNameMax);
    return s;
}

// Hashing goes through c_str(), so bytes after an embedded zero don't count towards the id.
uint32_t IdOf(const std::string& s) { return g_FileName2Id(s.c_str()); }

// Copies at most 63 bytes of text and a terminator.
void CopyName(char* out, const std::string& text) {
    // The caller's buffer must hold 64 bytes, since the terminator can land at offset 63.
    size_t n = text.size() < 63 ? text.size() : 63;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Only upper-case digits count, as WriteStruct writes them; "1f" makes GetStruct fail.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The index maps a key id to its position in keys, so it must be rebuilt after an erase has
// shifted the later keys down.
void KIniFileImpl::Section::Reindex() {
    index.clear();
    for (size_t i = 0; i < keys.size(); ++i) index.emplace(keys[i].id, i);
}

// Positions in sections_ shift on erase just as keys do, so each section erase has to be followed
// by this.
void KIniFileImpl::ReindexSections() {
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(sections_[i]->id, i);
}

void KIniFileImpl::Clear() {
    sections_.clear();
    sectionIndex_.clear();
}

// ---- loading ---------------------------------------------------------------

void KIniFileImpl::LoadBuffer(const void* data, size_t size) {
    // The old content goes first, even when the new data is null or empty; loading replaces and
    // doesn't merge.
    Clear();
    const char* p = static_cast<const char*>(data);
    const char* end = p + (data ? size : 0);
    // Keys that come before the first header line land in this section.
    std::string current = "[MAIN]";
    while (p < end) {
        const char* line = p;
        while (p < end && *p != '\r' && *p != '\n') ++p;
        const char* lineEnd = p;
        if (p < end) {  // the break: CR, LF or CR LF
            if (*p++ == '\r' && p < end && *p == '\n') ++p;
        }
        // A blank line has no first byte to look at, so it must be skipped before the test below.
        if (lineEnd == line) continue;
        unsigned char first = static_cast<unsigned char>(*line);
        if (first == '[') {
            size_t n = static_cast<size_t>(lineEnd - line);
            // The header is the whole line as it stands, trailing text included. The section isn't
            // created here but by its first key, so a header without keys leaves no trace.
            current.assign(line, n < kSectionNameMax ? n : kSectionNameMax);
        } else if (StartsKeyLine(first)) {
            // The buffer has no terminator, so the search is bounded by the line. The first '='
            // splits it: "a=b=c" gives key "a" and value "b=c".
            const char* eq = static_cast<const char*>(std::memchr(line, '=', static_cast<size_t>(lineEnd - line)));
            if (!eq) continue;
            // Nothing is trimmed: "Width = 800" gives the key "Width " and the value " 800".
            SetBracketed(current, line, eq, std::string(eq + 1, lineEnd));
        }
    }
}

// ---- lookups -----------------------------------------------------------------

KIniFileImpl::Section* KIniFileImpl::FindSectionById(uint32_t id) {
    auto it = sectionIndex_.find(id);
    return it == sectionIndex_.end() ? nullptr : sections_[it->second].get();
}

KIniFileImpl::Section* KIniFileImpl::FindSection(const char* section) {
    // A null section finds nothing, which lets the getters pass their arguments on unchecked.
    if (!section) return nullptr;
    return FindSectionById(IdOf(Bracketed(section)));
}

// The pointer refers into the section's keys vector, so it holds only until a key is added or
// erased.
const KIniFileImpl::Key* KIniFileImpl::FindKey(const char* section, const char* key) {
    Section* s = FindSection(section);
    if (!s || !key) return nullptr;
    auto it = s->index.find(g_FileName2Id(key));
    return it == s->index.end() ? nullptr : &s->keys[it->second];
}

// Gives the value only if it and a terminator fit in bufferSize bytes; a longer one is treated as
// missing. With 32, a value of 31 bytes passes and one of 32 doesn't.
const std::string* KIniFileImpl::ValueFitting(const char* section, const char* key, size_t bufferSize) {
    const Key* k = FindKey(section, key);
    if (!k || k->value.size() >= bufferSize) return nullptr;
    return &k->value;
}

int KIniFileImpl::GetSectionCount() { return static_cast<int>(sections_.size()); }

int KIniFileImpl::IsSectionExist(const char* section) { return FindSection(section) ? 1 : 0; }

// Walks the sections in stored order: a null or empty name asks for the first, and a name given
// out earlier asks for the one after it. 0 means the end, an unknown section or no buffer.
int KIniFileImpl::GetNextSection(const char* section, char* outName) {
    if (!outName) return 0;
    size_t next = 0;
    if (section && section[0]) {
        Section* s = FindSection(section);
        if (!s) return 0;
        // FindSection has just found this id in the index, so the operator[] can't insert a new
        // entry.
        next = sectionIndex_[s->id] + 1;
    }
    if (next >= sections_.size()) return 0;
    const Section& s = *sections_[next];
    const std::string& name = s.name;
    // The name is given without its brackets when that form leads back to this
    // very section.  An empty name ("[]", which would restart the walk), a name
    // holding a zero byte, or one that only looks bracketed once stripped is
    // given whole, up to any zero byte: that is the text its id was made from,
    // so every walk visits each section once and ends.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        std::string inner = name.substr(1, name.size() - 2);
        // For "[[A]]" the inner text is "[A]", which Bracketed leaves alone, so it would lead to
        // section "[A]" instead; the ids differ and the whole name is given.
        if (!inner.empty() && inner.find('\0') == std::string::npos && IdOf(Bracketed(inner.c_str())) == s.id) {
            CopyName(outName, inner);
            return 1;
        }
    }
    CopyName(outName, std::string(name.c_str()));
    return 1;
}

// Works like GetNextSection within one section: an empty key starts the walk, and a key that isn't
// there ends it with 0.
int KIniFileImpl::GetNextKey(const char* section, const char* key, char* outKey) {
    Section* s = FindSection(section);
    if (!s || !outKey) return 0;
    size_t next = 0;
    if (key && key[0]) {
        auto it = s->index.find(g_FileName2Id(key));
        if (it == s->index.end()) return 0;
        next = it->second + 1;
    }
    if (next >= s->keys.size()) return 0;
    CopyName(outKey, s->keys[next].name);
    return 1;
}

// ---- erasing -----------------------------------------------------------------

void KIniFileImpl::EraseSection(const char* section) {
    Section* s = FindSection(section);
    if (!s) return;
    // This destroys the section s points to, so its position is read from the index beforehand and
    // s isn't used afterwards.
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(sectionIndex_[s->id]));
    ReindexSections();
}

void KIniFileImpl::EraseKey(const char* section, const char* key) {
    Section* s = FindSection(section);
    if (!s || !key) return;
    auto it = s->index.find(g_FileName2Id(key));
    if (it == s->index.end()) return;
    s->keys.erase(s->keys.begin() + static_cast<std::ptrdiff_t>(it->second));
    // A section leaves with its last key, in keeping with loading and writing, which create a
    // section only together with a key.
    if (s->keys.empty()) {
        sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(sectionIndex_[s->id]));
        ReindexSections();
    } else {
        s->Reindex();
    }
}

// ---- getters -----------------------------------------------------------------

int KIniFileImpl::GetString(const char* section, const char* key, const char* defaultText, char* out,
                            unsigned int size) {
    if (!out || size == 0) return 0;
    // A stored value that doesn't fit is not cut; the default is given instead, with result 0.
    if (const std::string* v = ValueFitting(section, key, size)) {
        std::memcpy(out, v->data(), v->size());
        out[v->size()] = '\0';
        return 1;
    }
    const char* d = defaultText ? defaultText : "";
    size_t n = std::strlen(d);
    // The default, unlike a stored value, is cut to fit: with size 4, "abcdef" becomes "abc".
    if (n > size - 1) n = size - 1;
    // The default text may lie in the output buffer itself, and memmove allows that overlap.
    std::memmove(out, d, n);
    out[n] = '\0';
    return 0;
}

int KIniFileImpl::GetInteger(const char* section, const char* key, int defaultValue, int* out) {
    if (!out) return 0;
    // The default stands in only for a missing key or a value over 31 bytes. Text without digits
    // is parsed to 0 and still returns 1.
    if (const std::string* v = ValueFitting(section, key, 32)) {
        *out = ksettings::ParseInt(v->c_str());
        return 1;
    }
    *out = defaultValue;
    return 0;
}

int KIniFileImpl::GetFloat(const char* section, const char* key, float defaultValue, float* out) {
    if (!out) return 0;
    // The same 31-byte limit as in GetInteger applies.
    if (const std::string* v = ValueFitting(section, key, 32)) {
        *out = static_cast<float>(ksettings::ParseDouble(v->c_str()));
        return 1;
    }
    *out = defaultValue;
    return 0;
}

int KIniFileImpl::GetInteger2(const char* section, const char* key, int* out1, int* out2) {
    if (!out1 || !out2) return 0;
    const std::string* v = ValueFitting(section, key, 64);
    if (!v) return 0;
    // "640,480" has its comma at 3, so the first number is parsed from "640" and the second from
    // the text after the comma.
    size_t comma = v->find(',');
    *out1 = ksettings::ParseInt(v->substr(0, comma).c_str());
    // Without a comma the first output has already been set from the whole value, although the
    // result is 0.
    if (comma == std::string::npos) return 0;
    *out2 = ksettings::ParseInt(v->c_str() + comma + 1);
    return 1;
}

int KIniFileImpl::GetFloat2(const char* section, const char* key, float* out1, float* out2) {
    if (!out1 || !out2) return 0;
    const std::string* v = ValueFitting(section, key, 64);
    if (!v) return 0;
    size_t comma = v->find(',');
    *out1 = static_cast<float>(ksettings::ParseDouble(v->substr(0, comma).c_str()));
    if (comma == std::string::npos) return 0;
    *out2 = static_cast<float>(ksettings::ParseDouble(v->c_str() + comma + 1));
    return 1;
}

// Returns how many numbers were stored, at most count; slots past that keep what the caller had in
// them. A count outside 1 to 16 is refused.
int KIniFileImpl::GetMultiInteger(const char* section, const char* key, int* out, int count) {
    if (!out || count < 1 || count > 16) return 0;
    const std::string* v = ValueFitting(section, key, 256);
    if (!v) return 0;
    const char* p = v->c_str();
    int n = 0;
    out[n++] = KVD_StringGetInt(&p, 0);
    while (n < count && KVD_StringSkipSymbol(&p, ',')) out[n++] = KVD_StringGetInt(&p, 0);
    return n;
}

int KIniFileImpl::GetRect(const char* section, const char* key, RECT* out) {
    if (!out) return 0;
    const std::string* v = ValueFitting(section, key, 256);
    if (!v) return 0;
    const char* p = v->c_str();
    // Sides missing from the value stay 0 and the call still returns 1, so "10,20" sets left and
    // top and zeroes right and bottom.
    int32_t values[4] = {0, 0, 0, 0};
    values[0] = KVD_StringGetInt(&p, 0);
    for (int i = 1; i < 4 && KVD_StringSkipSymbol(&p, ','); ++i) values[i] = KVD_StringGetInt(&p, 0);
    out->left = values[0];
    out->top = values[1];
    out->right = values[2];
    out->bottom = values[3];
    return 1;
}

int KIniFileImpl::GetStruct(const char* section, const char* key, void* out, unsigned int size) {
    if (!out && size > 0) return 0;
    const std::string* v = ValueFitting(section, key, 512);
    // The length must match exactly, two digits for each byte: a size of 4 needs 8 characters. The
    // limit of 512 above lets through the 510 digits of the largest block WriteStruct accepts.
    if (!v || v->size() != size_t(size) * 2) return 0;
    // All digits are checked before the first byte is stored, so a bad value leaves out untouched.
    // In the loop below, "1F" becomes 1 * 16 + 15 = 31.
    for (char c : *v)
        if (HexDigit(c) < 0) return 0;
    auto* bytes = static_cast<unsigned char*>(out);
    for (unsigned int i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(HexDigit((*v)[2 * i]) * 16 + HexDigit((*v)[2 * i + 1]));
    return 1;
}

int KIniFileImpl::GetBool(const char* section, const char* key, int* out) {
    const Key* k = FindKey(section, key);
    // Only a leading capital 'T' counts as true; "true" and "1" give 0. A missing key leaves out
    // unchanged, so the caller should set its default there first.
    if (k && out) *out = !k->value.empty() && k->value[0] == 'T' ? 1 : 0;
    return 1;
}

// ---- writers -----------------------------------------------------------------

KIniFileImpl::Section& KIniFileImpl::SectionForWriting(const std::string& bracketed) {
    // Finds the section or appends a new one. The sections are held by pointer, so the returned
    // reference survives later growth of sections_.
    uint32_t id = IdOf(bracketed);
    if (Section* s = FindSectionById(id)) return *s;
    auto s = std::make_unique<Section>();
    s->id = id;
    s->name = bracketed;
    sections_.push_back(std::move(s));
    sectionIndex_.emplace(id, sections_.size() - 1);
    return *sections_.back();
}

void KIniFileImpl::SetBracketed(const std::string& bracketed, const char* key, const char* keyEnd,
                                std::string value) {
    std::string name(key, keyEnd);
    // The id must be taken before name is moved into the new key below.
    uint32_t id = IdOf(name);
    Section& s = SectionForWriting(bracketed);
    auto it = s.index.find(id);
    if (it != s.index.end()) {
        // A repeated key keeps its position and stored name and takes the new value, so the last
        // line for a key in a file wins.
        s.keys[it->second].value = std::move(value);
        return;
    }
    s.keys.push_back(Key{id, std::move(name), std::move(value)});
    s.index.emplace(id, s.keys.size() - 1);
}

// Neither section nor key may be null here; the public writers check that first.
void KIniFileImpl::Set(const char* section, const char* key, std::string value) {
    SetBracketed(Bracketed(section), key, key + std::strlen(key), std::move(value));
}

int KIniFileImpl::WriteString(const char* section, const char* key, const char* text) {
    if (!section || !key) return 0;
    // Null text stores an empty value and doesn't remove the key.
    Set(section, key, text ? text : "");
    return 1;
}

int KIniFileImpl::WriteInteger(const char* section, const char* key, int value) {
    if (!section || !key) return 0;
    Set(section, key, std::to_string(value));
    return 1;
}

int KIniFileImpl::WriteInteger2(const char* section, const char* key, int value1, int value2) {
    if (!section || !key) return 0;
    // Joined by a bare comma, the form GetInteger2 splits again.
    Set(section, key, std::to_string(value1) + "," + std::to_string(value2));
    return 1;
}

int KIniFileImpl::WriteFloat(const char* section, const char* key, float value) {
    if (!section || !key) return 0;
    // Six decimals are written: 0.5 is stored as "0.500000".
    Set(section, key, ksettings::FormatFixed(value));
    return 1;
}

int KIniFileImpl::WriteFloat2(const char* section, const char* key, float value1, float value2) {
    if (!section || !key) return 0;
    Set(section, key, ksettings::FormatFixed(value1) + "," + ksettings::FormatFixed(value2));
    return 1;
}

int KIniFileImpl::WriteStruct(const char* section, const char* key, const void* data, unsigned int size) {
    // 255 bytes make 510 digits, the most that still fits the 512-byte limit in GetStruct.
    if (!section || !key || size > 255 || (!data && size > 0)) return 0;
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(size) * 2);
    auto* bytes = static_cast<const unsigned char*>(data);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: 0x1F gives '1' and then 'F'.
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    Set(section, key, std::move(text));
    return 1;
}

// Writes sections and keys in stored order. The blank line after each section is skipped on
// loading; comments and other ignored lines of a loaded file were never kept, so they don't come
// back.
std::string KIniFileImpl::SaveText() const {
    std::string out;
    for (const auto& s : sections_) {
        out += s->name;
        out += "\r\n";
        for (const Key& k : s->keys) {
            out += k.name;
            out += '=';
            out += k.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}
