// The synthesis filter bank on the plain path: four time slots at a time.
#include "KMp3Kernels.h"

namespace mp3 {

const SynthFn kSynthesisePlain = SynthesiseBody<V4>;

}  // namespace mp3
