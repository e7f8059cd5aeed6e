// Cost of turning desktop input into the game's messages.
#include <benchmark/benchmark.h>

#include "platform/Backend.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"

namespace {

const char kLine[] = "Chào mừng bạn đến với thế giới Việt Nam, hãy cùng nhau phiêu lưu!";

void BM_Utf8ToTcvn3(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(plat::Utf8ToGameChars(kLine, plat::CodePage::Tcvn3));
    // Throughput is counted in UTF-8 bytes read, without the closing zero of the array, not in
    // characters or in bytes of the converted text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (sizeof(kLine) - 1));
}
BENCHMARK(BM_Utf8ToTcvn3);

void BM_Utf8ToGbk(benchmark::State& state) {
    const char text[] = "抱歉, 频道还未开放,消息无法发到!游戏设为3D模式，重新启动游戏后生效。";
    for (auto _ : state) benchmark::DoNotOptimize(plat::Utf8ToGameChars(text, plat::CodePage::Gbk));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (sizeof(text) - 1));
}
BENCHMARK(BM_Utf8ToGbk);

// One mouse move through the null window: event in, messages out.
void BM_MouseMoveToMessages(benchmark::State& state) {
    // Chosen before the window is created, so that the window is a null one.
    plat::SetBackend(plat::Backend::Null);
    auto w = plat::Window::Create({});
    plat::InputEvent e;
    e.type = plat::InputEvent::MouseMove;
    plat::WindowMessage m;
    for (auto _ : state) {
        // The mask wraps 511 + 1 back to 0, so x stays within 0..511 and each event differs from
        // the one before.
        e.x = (e.x + 1) & 511;
        // The loop below empties the queue before the next event, so messages don't pile up across
        // iterations.
        w->Inject(e);
        while (w->PeekMessage(m)) benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MouseMoveToMessages);

}  // namespace

BENCHMARK_MAIN();
