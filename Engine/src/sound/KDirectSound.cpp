/*
 * Owns a sound output device and makes it reachable through a global pointer. The constructor
 * publishes the object and installs two engine hooks that open and close the device through that
 * pointer. Init closes a device that is still open, opens a new one and then confirms its output
 * format; Exit releases it and may run repeatedly.
 */
#include "engine/KDirectSound.h"

#include "engine/KDebug.h"
#include "engine/KEngine.h"

KDirectSound* g_pDirectSound = nullptr;

namespace {
// Without a registered object this answers 1, the same as success.
int InitSoundHook() { return g_pDirectSound ? g_pDirectSound->Init() : 1; }
void ExitSoundHook() {
    if (g_pDirectSound) g_pDirectSound->Exit();
}
}  // namespace

plat::AudioDevice* g_GetSoundDevice() { return g_pDirectSound ? g_pDirectSound->GetDirectSound() : nullptr; }

KDirectSound::KDirectSound() {
    g_pDirectSound = this;
    g_EngineMediaHooks.initSound = InitSoundHook;
    g_EngineMediaHooks.exitSound = ExitSoundHook;
}

KDirectSound::~KDirectSound() {
    // The hooks stay installed, but they test the pointer, so clearing it turns them into no-ops.
    Exit();
    // A destroyed device must not stay reachable.
    if (g_pDirectSound == this) g_pDirectSound = nullptr;
}

int KDirectSound::Init() {
    if (m_pDirectSound) Exit();
    if (!CreateDirectSound()) return 0;
    if (!CreatePrimarySoundBuffer()) return 0;
    g_DebugLog("DirectSound init ok");
    return 1;
}

void KDirectSound::Exit() {
    m_bPrimary = false;
    if (m_pDirectSound) m_pDirectSound->Close();
    m_pDirectSound.reset();
    g_DebugLog("DirectSound release ok");
}

namespace {
// The output format: given before the device opens, so that it opens once.
constexpr plat::AudioFormat kOutputFormat{2, 22050, 16};
}  // namespace

int KDirectSound::CreateDirectSound() {
    auto device = plat::CreateAudioDevice();
    if (device) device->SetOutputFormat(kOutputFormat);
    if (!device || !device->Open()) {
        g_DebugLog("DirectSound : DirectSoundCreate() Failed!");
        return 0;
    }
    // Ownership moves here after Open succeeded, so a failed open leaves the member null.
    m_pDirectSound = std::move(device);
    return 1;
}

int KDirectSound::CreatePrimarySoundBuffer() {
    if (!m_pDirectSound) {
        g_MessageBox("DirectSound : Create Primary Sound Buffer Failed");
        return 0;
    }
    if (!m_pDirectSound->SetOutputFormat(kOutputFormat)) {
        g_MessageBox("DirectSound : Set Primary Sound Buffer Format Failed");
        return 0;
    }
    m_bPrimary = true;
    return 1;
}
