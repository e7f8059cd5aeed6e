// Loading a 20,000-row table and a 5,000-key ini file, beside a plain copy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"
#include "platform/ScratchFolder.h"

namespace {

// Times the engine's table and ini readers on generated text, with a plain copy or read of the
// same bytes as the baseline. The two texts are built once, on first use, and shared: the
// in-memory benchmarks pass them to LoadBuffer, the file benchmarks open them from a scratch
// folder. Folder() writes those files and sets the engine's paths, so it has to run before a file
// is opened by its engine name. The lookup benchmarks load once and time only the query.
const std::string& TableText() {
    static const std::string text = [] {
        std::string t = "Id\tName\tLevel\tLife\tAttack\tDefence\tSpeed\tScript\tNote\r\n";
        for (int i = 1; i <= 20000; ++i) {
            // The fields depend on i alone, so the text is the same in each run; row 19999 gets
            // Level 19 and Life 259987 % 5000 = 4987. The last tab leaves Note empty.
            t += std::to_string(i) + "\tMonster" + std::to_string(i) + "\t" + std::to_string(i % 90) + "\t" +
                 std::to_string(i * 13 % 5000) + "\t" + std::to_string(i % 300) + "\t" + std::to_string(i % 77) +
                 "\t1.25\t\\script\\npc\\m" + std::to_string(i) + ".lua\t\r\n";
        }
        return t;
    }();
    return text;
}

const std::string& IniText() {
    static const std::string text = [] {
        std::string t;
        for (int s = 0; s < 100; ++s) {
            t += "[Section" + std::to_string(s) + "]\r\n";
            // Key names repeat in each section, so a key is unique only together with its section.
            // Section99, Key49 holds 99049,12,34.
            for (int k = 0; k < 50; ++k)
                t += "Key" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + ",12,34\r\n";
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

void PlainCopy(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // Allocated inside the loop, so the baseline pays for a new buffer as well as the copy;
        // new char[] leaves the bytes unset, so no time goes into clearing them.
        std::unique_ptr<char[]> copy(new char[text.size()]);
        std::memcpy(copy.get(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_TableCopyOnly(benchmark::State& state) { PlainCopy(state, TableText()); }
void BM_TableLoad20000Rows(benchmark::State& state) {
    const std::string& text = TableText();
    ITabFile* table = g_CreateTabFile();
    for (auto _ : state) {
        // The cast is unchecked and relies on g_CreateTabFile returning a KTabFileImpl. One object
        // takes all the loads, so each one after the first meets a table already filled.
        static_cast<KTabFileImpl*>(table)->LoadBuffer(text.data(), text.size());
        benchmark::DoNotOptimize(table->GetHeight());
    }
    table->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_TableLookupByText(benchmark::State& state) {
    const std::string& text = TableText();
    ITabFile* table = g_CreateTabFile();
    static_cast<KTabFileImpl*>(table)->LoadBuffer(text.data(), text.size());
    int value = 0;
    for (auto _ : state) {
        // Asks for the last row but one by its Id text; the generated text holds 4987 there.
        table->GetInteger("19999", "Life", 0, &value);
        benchmark::DoNotOptimize(value);
    }
    table->Release();
}

void BM_IniCopyOnly(benchmark::State& state) { PlainCopy(state, IniText()); }
void BM_IniLoad5000Keys(benchmark::State& state) {
    const std::string& text = IniText();
    IIniFile* ini = g_CreateIniFile();
    for (auto _ : state) {
        static_cast<KIniFileImpl*>(ini)->LoadBuffer(text.data(), text.size());
        benchmark::DoNotOptimize(ini->GetSectionCount());
    }
    ini->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_IniGetInteger(benchmark::State& state) {
    const std::string& text = IniText();
    IIniFile* ini = g_CreateIniFile();
    static_cast<KIniFileImpl*>(ini)->LoadBuffer(text.data(), text.size());
    int value = 0;
    for (auto _ : state) {
        ini->GetInteger("Section99", "Key49", 0, &value);
        benchmark::DoNotOptimize(value);
    }
    ini->Release();
}

// The same texts as files in a scratch game folder.
const std::filesystem::path& Folder() {
    // A folder of its own, removed when the program ends.
    static plat::ScratchFolder scratch("vy-ini-tab-bench");
    // The initialiser runs on the first call only; scratch is declared before it, so the folder is
    // ready when its path is read here.
    static const std::filesystem::path folder = [] {
        const std::filesystem::path dir = scratch.Path();
        for (auto [name, text] : {std::pair{"table.txt", &TableText()}, {"big.ini", &IniText()}}) {
            FILE* f = std::fopen((dir / name).c_str(), "wb");
            std::fwrite(text->data(), 1, text->size(), f);
            std::fclose(f);
        }
        g_SetRootPath(dir.c_str());
        g_SetFilePath("\\");
        return dir;
    }();
    return folder;
}

void PlainRead(benchmark::State& state, const char* name) {
    auto path = Folder() / name;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<char[]> buf(new char[size_t(size)]);
        benchmark::DoNotOptimize(std::fread(buf.get(), 1, size_t(size), f));
        std::fclose(f);
    }
}

void BM_TableFileReadOnly(benchmark::State& state) { PlainRead(state, "table.txt"); }
void BM_TableFileOpen(benchmark::State& state) {
    // Called for its side effects: the files and paths must be there even if this benchmark runs
    // alone, and writing them stays outside the timed loop.
    Folder();
    for (auto _ : state) {
        ITabFile* t = g_OpenTabFile("\\table.txt");
        if (!t) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(t->GetHeight());
        t->Release();
    }
}
void BM_IniFileReadOnly(benchmark::State& state) { PlainRead(state, "big.ini"); }
void BM_IniFileOpen(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        IIniFile* ini = g_OpenIniFile("\\big.ini");
        if (!ini) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(ini->GetSectionCount());
        ini->Release();
    }
}

}  // namespace

BENCHMARK(BM_TableFileReadOnly);
BENCHMARK(BM_TableFileOpen);
BENCHMARK(BM_IniFileReadOnly);
BENCHMARK(BM_IniFileOpen);
BENCHMARK(BM_TableCopyOnly);
BENCHMARK(BM_TableLoad20000Rows);
BENCHMARK(BM_TableLookupByText);
BENCHMARK(BM_IniCopyOnly);
BENCHMARK(BM_IniLoad5000Keys);
BENCHMARK(BM_IniGetInteger);
BENCHMARK_MAIN();
