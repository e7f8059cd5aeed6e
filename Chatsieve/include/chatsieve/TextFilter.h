// The text filter object behind ITextFilter.  The game program builds this
// code in and may create the object directly (or through CreateTextFilter).
#pragma once

#include <cstdint>
#include <vector>

#include "chatsieve/ITextFilter.h"
#include "chatsieve/RegExp.h"

class CTextFilter final : public ITextFilter {
public:
    CTextFilter() = default;
    CTextFilter(const CTextFilter&) = delete;
    CTextFilter& operator=(const CTextFilter&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    int AddRule(const char* line) override;
    int ClearRules() override;
    int CheckText(const char* text) override;

    // What the filter holds: the rules in the bucket of a byte, the rules
    // searched in every text, and the rules in all buckets together.
    size_t BucketSize(uint8_t b) const { return m_buckets[b].size(); }
    size_t GeneralSize() const { return m_general.size(); }
    uint32_t BucketRuleCount() const { return m_bucketRules; }

private:
    ~CTextFilter() = default;
    // 1 when an expression matches, 0 when none does.
    bool GeneralPass(const char* text);
    bool BucketPass(const char* text);

    int32_t m_refCount = 1;
    std::vector<CRegPattern> m_buckets[256];
    std::vector<CRegPattern> m_general;
    uint32_t m_bucketRules = 0;
};
