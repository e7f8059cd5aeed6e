// The process's one sound device.  The application constructs it (which
// registers it in g_pDirectSound and hooks it into g_InitEngine and
// g_ExitEngine) and starts it with Init once its main window exists.
#pragma once

#include <memory>

#include "platform/Audio.h"

class KDirectSound {
public:
    KDirectSound();
    ~KDirectSound();
    KDirectSound(const KDirectSound&) = delete;
    KDirectSound& operator=(const KDirectSound&) = delete;

    // Opens the device and sets the output to 22050 Hz 16-bit stereo; 1 or 0.
    // It returns at once: the system's output joins when it answers (and
    // again after it was lost), and sounds made and played before play on
    // unheard until then.
    int Init();
    // Closes the device.  Buffers made on it stay valid objects but are no
    // longer heard.
    void Exit();
    // The device, or null when there is none.
    plat::AudioDevice* GetDirectSound() const { return m_pDirectSound.get(); }
    // 1 when the output format has been set.
    int HasPrimaryBuffer() const { return m_bPrimary ? 1 : 0; }

private:
    int CreateDirectSound();
    int CreatePrimarySoundBuffer();

    std::unique_ptr<plat::AudioDevice> m_pDirectSound;
    bool m_bPrimary = false;
};

// The registered device object; null until one is constructed.
extern KDirectSound* g_pDirectSound;

// The device of g_pDirectSound, or null when there is none.
plat::AudioDevice* g_GetSoundDevice();
