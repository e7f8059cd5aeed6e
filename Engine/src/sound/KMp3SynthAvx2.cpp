// The synthesis filter bank for processors with AVX2: eight time slots at a
// time.
#define MP3_KERNEL_TARGET __attribute__((target("avx2")))
#include "KMp3Kernels.h"

namespace mp3 {

#ifdef MP3_AVX2_PATH
const SynthFn kSynthesiseAvx2 = SynthesiseBody<V8>;
#endif

}  // namespace mp3
