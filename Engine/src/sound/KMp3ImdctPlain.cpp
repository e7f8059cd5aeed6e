// The inverse MDCT on the plain path: four subbands at a time.
#include "KMp3Kernels.h"

namespace mp3 {

const ImdctFn kImdctPlain = ImdctBody<V4>;

}  // namespace mp3
