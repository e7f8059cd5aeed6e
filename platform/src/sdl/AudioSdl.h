// The real audio device's hooks for tests (internal to the platform layer).
#pragma once

namespace plat::detail {

// While set, the sound device's threads fail to start, as when the system
// has no room for another thread.
void FailAudioThreadStartsForTests(bool fail);

}  // namespace plat::detail
