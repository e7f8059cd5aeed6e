// The inverse MDCT for processors with AVX2: eight subbands at a time.
#define MP3_KERNEL_TARGET __attribute__((target("avx2")))
#include "KMp3Kernels.h"

namespace mp3 {

#ifdef MP3_AVX2_PATH
const ImdctFn kImdctAvx2 = ImdctBody<V8>;
#endif

}  // namespace mp3
