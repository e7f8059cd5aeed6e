// The game's sound output: one device with our own mixer.  Sounds live in
// sound buffers (a ring of PCM bytes in their own format) that the mixer plays
// at their volume and pan, once or looping, and that report notification
// positions as the play cursor passes them.  The real backend feeds an SDL
// audio device (one device object is heard at a time: the one opened last);
// the null backend mixes only when a test advances its clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

// PCM layout of a sound buffer or of the device's output.
struct AudioFormat {
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;  // 8 (unsigned) or 16 (signed little-endian)
};

// Volume and pan are in hundredths of a decibel of attenuation.
constexpr long kVolumeMax = 0;        // full
constexpr long kVolumeMin = -10000;   // silent
constexpr long kPanLeft = -10000;     // right channel silent
constexpr long kPanRight = 10000;     // left channel silent

// Status bits of a sound buffer.
constexpr uint32_t kBufferPlaying = 1;
constexpr uint32_t kBufferLost = 2;
constexpr uint32_t kBufferLooping = 4;

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual uint32_t Size() const = 0;
    virtual AudioFormat Format() const = 0;
    // Gives the bytes [offset, offset + bytes) of the ring as up to two
    // regions (the second when the range wraps).  False when the range does
    // not fit the buffer.  Writers fill the regions, then call Unlock.
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) = 0;
    virtual bool Unlock() = 0;
    // Starts playing at the current position (looping when asked).
    virtual bool Play(bool looping) = 0;
    virtual bool Stop() = 0;
    virtual uint32_t Status() const = 0;
    // Byte offset of the play cursor.
    virtual uint32_t Position() const = 0;
    virtual bool SetPosition(uint32_t offset) = 0;
    // Stops the buffer when its play cursor next moves onto or past offset
    // (bytes, taken down to a whole frame), before the frame there is
    // played, and leaves the cursor there: the end of a stream that ends
    // inside a looping ring.  Forgotten once reached, and by SetPosition.
    // False when the offset does not fit the buffer.
    virtual bool StopAt(uint32_t offset) = 0;
    virtual bool SetVolume(long volume) = 0;
    virtual bool SetPan(long pan) = 0;
    virtual long Volume() const = 0;
    virtual long Pan() const = 0;
    // Calls notify(i) on the mixing thread each time the play cursor reaches
    // positions[i] (byte offsets).  Only while the buffer is stopped.
    virtual bool SetNotifications(const std::vector<uint32_t>& positions,
                                  std::function<void(int)> notify) = 0;
    // Marks the buffer lost (a device failure; also used by tests).
    virtual void MarkLost() = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens the device: from now on its sounds play, and they are heard once
    // the system's output is there.  The real device returns at once and
    // opens the system's output on a thread of its own (a sound server may
    // take a minute to answer, or never), tries again while it cannot be
    // had or after it is lost, and meanwhile plays its sounds unheard at
    // their pace.  False when the device cannot be used at all (the real
    // one: no thread could be started for it); it is then not open, and a
    // later Open tries again.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the system's output plays this device's sounds now.
    virtual bool Heard() const = 0;
    // The format the mixer outputs.
    virtual bool SetOutputFormat(const AudioFormat& format) = 0;
    virtual AudioFormat OutputFormat() const = 0;
    // A new stopped buffer of that many bytes, filled with silence; null for
    // a bad format or size.
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes) = 0;
    // A new stopped buffer sharing the sample bytes of another of this device.
    virtual std::unique_ptr<SoundBuffer> Duplicate(const SoundBuffer& source) = 0;
};

// A device of the current backend.
std::unique_ptr<AudioDevice> CreateAudioDevice();

namespace null {
// The null devices' options for devices opened from now on.
struct AudioOptions {
    bool failOpen = false;
    bool failCreateBuffer = false;
};
void SetAudioOptions(const AudioOptions& options);
// Mixes `frames` output frames on every open null device, synchronously on
// the calling thread (notifications are called before it returns).  The
// mixed output of the last open device is kept for inspection.
void AdvanceAudio(uint32_t frames);
// Output samples (interleaved) mixed since the last ClearAudioOutput.
std::vector<int16_t> AudioOutput();
void ClearAudioOutput();
}  // namespace null

}  // namespace plat
