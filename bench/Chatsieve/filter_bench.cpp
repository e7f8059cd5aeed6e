// 10,000 chat lines checked against 1,000 forbidden expressions, by the chat
// filter and by PCRE2 running the same expressions (translated to its syntax)
// one after another on every line, interpreted and JIT-compiled.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "chatsieve/TextFilter.h"

namespace {

// Both forms must accept the same lines, or the two benchmarks would do different work and their
// "forbidden" counters would differ.
struct Rule {
    std::string line;   // the filter's rule line
    std::string pcre;   // the same expression for PCRE2
    bool caseless;
};

// Everyday words of the chat lines.
std::string Word(std::mt19937& rng) {
    static const char* syl[] = {"ba", "ko", "ri", "tan", "mo", "lu", "zek", "vi", "dra", "hu", "pe", "sol", "gri", "nu"};
    std::string w;
    int n = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) w += syl[rng() % (sizeof(syl) / sizeof(*syl))];
    return w;
}

// Forbidden words: random letters, so that they rarely occur by chance.
std::string BadWord(std::mt19937& rng) {
    std::string w;
    // Five to eight letters. The rules below split words after 2 or 3 letters, so at least two
    // remain for the second part.
    int n = 5 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) w += static_cast<char>('a' + rng() % 26);
    return w;
}

// The filter's word end in PCRE2 terms.
const char* kWordEnd = "(?![A-Za-z0-9_])";

std::vector<Rule> MakeRules(std::mt19937& rng, std::vector<std::string>& words) {
    std::vector<Rule> rules;
    // Each run of ten words gives five plain rules and one each of five other forms, so 500 of the
    // 1,000 are plain and every other form has 100.
    for (int i = 0; i < 1000; ++i) {
        std::string w = BadWord(rng);
        // The bare word is kept, not the rule. Put into a line it satisfies forms 0 to 7, but form
        // 8 also needs an x, yy or zz in the middle and form 9 a digit in front.
        words.push_back(w);
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            rules.push_back({"=" + w, w, false});
            break;
        case 5: {
            // Separators may stand after the second letter: "abcde" becomes ab[ ._-]*cde, which
            // finds "abcde" as well as "ab. cde".
            std::string a = w.substr(0, 2), b = w.substr(2);
            rules.push_back({"=" + a + "[ ._-]*" + b, a + "[ ._-]*" + b, false});
            break;
        }
        case 6:
            rules.push_back({"@+" + w, w, true});
            break;
        case 7:
            rules.push_back({"=" + w + "\\>", w + kWordEnd, false});
            break;
        case 8: {
            std::string a = w.substr(0, 3);
            // At least one of the inserts is required: from "abcde" the rule finds "abcxyyde" but
            // not "abcde" itself.
            rules.push_back({"=" + a + "(x|yy|zz)+" + w.substr(3), a + "(x|yy|zz)+" + w.substr(3), false});
            break;
        }
        default:
            rules.push_back({"+[0-9]+" + w, "[0-9]+" + w, false});
            break;
        }
    }
    return rules;
}

std::vector<std::string> MakeLines(std::mt19937& rng, const std::vector<std::string>& words) {
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i) {
        std::string line;
        int count = 4 + static_cast<int>(rng() % 12);
        for (int k = 0; k < count; ++k) {
            if (k) line += ' ';
            line += Word(rng);
            if (rng() % 20 == 0) line += "\xc4\xe3\xba\xc3";  // a double-byte pair
        }
        // One line in 20 carries a forbidden word.
        if (i % 20 == 0) line += " " + words[rng() % words.size()];
        lines.push_back(line);
    }
    return lines;
}

struct Data {
    std::vector<Rule> rules;
    std::vector<std::string> lines;
    Data() {
        // A fixed seed gives both filters the same input and makes runs comparable. The rules must
        // be made first, since MakeLines picks from the words that MakeRules collects.
        std::mt19937 rng(12345);
        std::vector<std::string> words;
        rules = MakeRules(rng, words);
        lines = MakeLines(rng, words);
    }
};

const Data& GetData() {
    // Built on the first call and shared by the later benchmarks, always ahead of the timed loop.
    static Data d;
    return d;
}

void BM_ChatFilter(benchmark::State& state) {
    const Data& d = GetData();
    ITextFilter* f = nullptr;
    CreateTextFilter(&f);
    for (const auto& r : d.rules)
        if (!f->AddRule(r.line.c_str())) state.SkipWithError(("rule refused: " + r.line).c_str());
    int forbidden = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the lines found in one pass and does not grow
        // with the number of iterations.
        forbidden = 0;
        for (const auto& l : d.lines) forbidden += f->CheckText(l.c_str()) == 0;
        benchmark::DoNotOptimize(forbidden);
    }
    state.counters["forbidden"] = forbidden;
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(d.lines.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    f->Release();
}
BENCHMARK(BM_ChatFilter)->Unit(benchmark::kMillisecond);

void BM_Pcre2(benchmark::State& state) {
    const bool jit = state.range(0) != 0;
    const Data& d = GetData();
    std::vector<pcre2_code*> codes;
    for (const auto& r : d.rules) {
        int err = 0;
        PCRE2_SIZE off = 0;
        // Without PCRE2_UTF the matching goes byte by byte; the double-byte pairs in the lines are
        // not valid UTF-8 and would otherwise make the match return an error.
        pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(r.pcre.c_str()), PCRE2_ZERO_TERMINATED,
                                      r.caseless ? PCRE2_CASELESS : 0, &err, &off, nullptr);
        if (!c) {
            state.SkipWithError(("pcre2 refused: " + r.pcre).c_str());
            return;
        }
        // pcre2_match uses the JIT code by itself once it exists, so the same loop below measures
        // both variants.
        if (jit) pcre2_jit_compile(c, PCRE2_JIT_COMPLETE);
        codes.push_back(c);
    }
    pcre2_match_data* md = pcre2_match_data_create(16, nullptr);
    int forbidden = 0;
    for (auto _ : state) {
        forbidden = 0;
        for (const auto& l : d.lines) {
            for (pcre2_code* c : codes) {
                // Zero or more means a match, negative means none. The first match ends the line,
                // so a line without one costs all 1,000 attempts.
                if (pcre2_match(c, reinterpret_cast<PCRE2_SPTR>(l.data()), l.size(), 0, 0, md, nullptr) >= 0) {
                    ++forbidden;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(forbidden);
    }
    state.counters["forbidden"] = forbidden;
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(d.lines.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    pcre2_match_data_free(md);
    for (auto* c : codes) pcre2_code_free(c);
}
BENCHMARK(BM_Pcre2)->Arg(0)->Arg(1)->ArgName("jit")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
