// Random patterns on random texts: the input is split at its first zero byte
// into a pattern and a text (the first byte picks the options).  Compiling,
// searching, the group queries, substitution and the filter's rule lines must
// all return without faults, and every search stays within its step budget.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chatsieve/RegExp.h"
#include "chatsieve/TextFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t cut = rest.find('\0');
    std::string pattern = rest.substr(0, cut);
    std::string text = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    text = text.c_str();  // up to the next zero byte

    CRegPattern p(pattern.c_str(), (options & 1) != 0);
    if (p.IsCompiled()) {
        CRegProgram* prog = p.Program();
        if (prog->ProgramSize() >= CRegProgram::kMaxSize) std::abort();
        prog->SetStepBudget(20000);
        bool found = p.Search(text.c_str());
        if (prog->LastSteps() > 20000) std::abort();
        if (found) {
            int start = p.GroupStart(0), len = p.GroupLength(0);
            if (start < 0 || len < 0 || static_cast<size_t>(start + len) > text.size()) std::abort();
            for (int g = 1; g < CRegProgram::kGroups; ++g) {
                int gs = p.GroupStart(g);
                if (gs >= 0 && static_cast<size_t>(gs + p.GroupLength(g)) > text.size()) std::abort();
            }
            (void)p.regsub(text.c_str());
        }
        CRegPattern copy = p;
        (void)copy.Search(pattern.c_str());
    }

    // The same bytes as rule lines of a filter.
    ITextFilter* filter = nullptr;
    if (CreateTextFilter(&filter) != S_OK) return 0;
    const char kinds[] = {'=', '+'};
    std::string line;
    if (options & 2) line += '@';
    line += kinds[(options >> 2) & 1];
    line += pattern;
    filter->AddRule(line.c_str());
    filter->AddRule(pattern.c_str());
    filter->CheckText(text.c_str());
    filter->CheckText(pattern.c_str());
    filter->ClearRules();
    filter->Release();
    return 0;
}
