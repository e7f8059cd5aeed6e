#include "chatsieve/TextFilter.h"

#include <new>

namespace {

// Letters for the rule syntax: the ASCII letters (the game's high bytes are
// parts of double-byte characters, never letters of their own).
bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when the rule forbids the text.  A search cut off by its step budget or
// its nesting limit could not rule a match out, so it counts as forbidden: a
// long text must never slip past a rule just by being expensive to search.
bool Forbids(CRegPattern& pattern, const char* text) {
    if (pattern.Search(text)) return true;
    const CRegProgram* program = pattern.Program();
    return program && program->LastSearchAborted();
}

}  // namespace

HRESULT CTextFilter::QueryInterface(REFIID, void**) { return E_NOTIMPL; }

ULONG CTextFilter::AddRef() { return static_cast<ULONG>(++m_refCount); }

ULONG CTextFilter::Release() {
    if (m_refCount == 1) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(--m_refCount);
}

int CTextFilter::AddRule(const char* line) {
    try {
        if (!line || line[0] == 0 || line[0] == '-') return 1;
        const char* p = line;
        bool caseInsensitive = false;
        if (*p == '@') {
            caseInsensitive = true;
            ++p;
        }
        bool bucketed;
        if (*p == '=')
            bucketed = true;
        else if (*p == '+')
            bucketed = false;
        else
            return 0;
        ++p;
        if (*p == 0) return 1;

        uint8_t bucket = 0;
        if (*p == '\\') {
            bucketed = true;
            bucket = static_cast<uint8_t>(p[1]);
            if (bucket == 0) return 0;
            if (IsLetter(bucket)) ++p;  // "\a" buckets by a and searches for a
        } else {
            bucket = static_cast<uint8_t>(*p);
        }
        // A letter may start a case-insensitive match in either case.
        if (caseInsensitive && bucketed && IsLetter(bucket)) bucketed = false;

        CRegPattern pattern(p, caseInsensitive);
        if (!pattern.IsCompiled()) return 0;
        if (bucketed) {
            m_buckets[bucket].push_back(std::move(pattern));
            ++m_bucketRules;
        } else {
            m_general.push_back(std::move(pattern));
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

int CTextFilter::ClearRules() {
    for (auto& b : m_buckets) b.clear();
    m_general.clear();
    m_bucketRules = 0;
    return 1;
}

bool CTextFilter::GeneralPass(const char* text) {
    for (auto& pattern : m_general)
        if (Forbids(pattern, text)) return true;
    return false;
}

bool CTextFilter::BucketPass(const char* text) {
    bool done[256] = {};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        uint8_t b = *p;
        if (!done[b]) {
            // The bucket is searched once, from the byte's first occurrence.
            for (auto& pattern : m_buckets[b])
                if (Forbids(pattern, reinterpret_cast<const char*>(p))) return true;
            done[b] = true;
        }
        // The second byte of a double-byte character never selects a bucket.
        p += (b >= 0x80 && p[1] >= 0x80) ? 2 : 1;
    }
    return false;
}

int CTextFilter::CheckText(const char* text) {
    try {
        if (!text || text[0] == 0) return 1;
        bool found;
        if (m_general.size() < m_bucketRules)
            found = GeneralPass(text) || BucketPass(text);
        else
            found = BucketPass(text) || GeneralPass(text);
        return found ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

extern "C" HRESULT CreateTextFilter(ITextFilter** ppFilter) {
    if (!ppFilter) return E_INVALIDARG;
    CTextFilter* filter = new (std::nothrow) CTextFilter;
    if (!filter) return E_FAIL;
    *ppFilter = filter;
    return S_OK;
}
