/*
 * Supplies the program's shared services through pointers that always have something to call. Each
 * starts at an idle object, a Set call swaps in the real one, and a null argument brings the idle
 * one back, so callers need no null checks. The Has calls tell the two apart by comparing
 * addresses, which works because there is a single idle object for each service.
 */
#include "context/KAppContext.h"

#include "context/KUiHooks.h"
#include "core/iCoreShell.h"
#include "engine/KMusic.h"
#include "represent/iRepresentShell.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Every operation of the shell list, doing nothing and answering zero.
class KIdleCoreShell final : public iCoreShell {
public:
// Expands each entry of the included list into one override, so an operation added there gets its
// idle answer without a change here. The cast lets one body serve void, numeric and pointer
// results; a reference result would not compile. The parameters go unused, hence the silenced
// warning around the class.
#define CORE_SHELL_OP(R, Name, Params, Args) \
    R Name Params override { return static_cast<R>(0); }
#include "core/CoreShellList.inc"
#undef CORE_SHELL_OP
};
#pragma GCC diagnostic pop

KIdleCoreShell g_IdleCoreShell;

// A presentation that draws nothing: every answer is 0, false or null.
class KIdleRepresentShell final : public iRepresentShell {
public:
    void Release() override {}
    bool Initialize(int, int, int, int) override { return false; }
    bool ResetDevice(int, int, int, int) override { return false; }
    bool LoadFont(const char*, int, int) override { return false; }
    void DrawPlainText(int, const char*, int, int, int, uint32_t, int, int, uint32_t) override {}
    int DrawRichText(int, KRichTextParam*, const char*, int, int) override { return 0; }
    int HitTestRichText(int, int, int, KRichTextParam*, const char*, int, int) override { return 0; }
    void UnloadFont(int) override {}
    uint32_t CreateImage(const char*, int, int, int) override { return 0; }
    void DestroyImage(const char*) override {}
    void DestroyAllImages() override {}
    void* LockImageBits(const char*, KImageBitsInfo*) override { return nullptr; }
    void UnlockImageBits(const char*, int) override {}
    // The queries here answer false without writing to their output pointers, so a caller must
    // test the result before it reads the structure or the sizes.
    bool GetImageInfo(const char*, KImageInfo*, int) override { return false; }
    bool GetImageFrameInfo(const char*, int, int*, int*, int) override { return false; }
    int GetPixelAlpha(const char*, int, int, int, int) override { return 0; }
    void SetImagePurgeLimits(int, int) override {}
    int QueryImageStore(int, int, int) override { return 0; }
    void DrawBatch(int, void*, int, int) override {}
    void DrawBatchOnImage(int, KDrawImage*, int, const char*, uint32_t, int16_t*) override {}
    void ClearImage(const char*, uint32_t, int32_t) override {}
    void SetCamera(int, int, int) override {}
    bool CopyScreenToImage(const char*, int, int, int, int, int, int) override { return false; }
    bool BeginFrame(int, uint32_t) override { return false; }
    void EndFrame() override {}
    // Has no result to test and leaves both coordinates as passed in: 100 and 200 stay 100 and
    // 200. Callers that must know whether a conversion took place ask HasRepresent first.
    void ScreenToWorld(int*, int*, int) override {}
    void NotifyScenePosition(int, int, intptr_t) override {}
    bool UsesLightMap() const override { return false; }
    void ReservedHook27(int, int) override {}
    int SetInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    int RemoveInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    // This false is also what SaveScreenShot returns while no presentation is installed.
    bool SaveScreenshot(const char*, int, uint32_t) override { return false; }
    void ReservedHook31(int) override {}
    int QueryOption(int, int) override { return 0; }
};

KIdleRepresentShell g_IdleRepresentShell;

// Music that opens nothing and plays nothing.
class KIdleMusic final : public KMusic {
public:
    int Open(const char*) override { return 0; }
    void Close() override {}
    void Play(int) override {}
    void Stop() override {}
    void SetVolume(long) override {}
    int HandleNotify() override { return 0; }
    int IsPlaying() override { return 0; }
};

// Never destroyed: the program's last steps may still reach it.
KMusic* IdleMusic() {
    // Created on the first call and the same pointer ever after, which the comparison in HasMusic
    // relies on.
    static KMusic* music = new KIdleMusic();
    return music;
}

// No filter: no text passes.
class KIdleTextCheck final : public KTextCheck {
public:
    int CheckText(const char*) override { return 0; }
};

KIdleTextCheck g_IdleTextCheck;

// No application: the defaults.
class KIdleProgram final : public KAppProgram {};

// Inherits every answer from KAppProgram: version 1, letter 'a', not full screen, and no mode
// size, with width and height left unwritten.
KIdleProgram g_IdleProgram;

}  // namespace

// Only pointers are stored here; no service is called. The states and the window openers' pointer
// take their initial values from the class definition.
KAppContext::KAppContext()
    : m_pCore(&g_IdleCoreShell),
      m_pRepresent(&g_IdleRepresentShell),
      m_pMusic(IdleMusic()),
      m_pHooks(&DefaultUiHooks()),
      m_pChatFilter(&g_IdleTextCheck),
      m_pProgram(&g_IdleProgram) {}

// Compares identity, not behaviour: a real shell that fails to draw still counts as installed.
// RepresentOrNull depends on this to hand out null in place of the idle object.
bool KAppContext::HasRepresent() const { return m_pRepresent != &g_IdleRepresentShell; }

// The former shell is neither released nor deleted, so its owner must pass null here before
// destroying it. A reference taken from Represent() earlier keeps pointing at the former shell;
// fetch it again after a swap. The other setters follow the same pattern.
void KAppContext::SetRepresent(iRepresentShell* shell) { m_pRepresent = shell ? shell : &g_IdleRepresentShell; }

bool KAppContext::HasMusic() const { return m_pMusic != IdleMusic(); }

void KAppContext::SetMusic(KMusic* music) { m_pMusic = music ? music : IdleMusic(); }

bool KAppContext::HasCore() const { return m_pCore != &g_IdleCoreShell; }

void KAppContext::SetCore(iCoreShell* shell) { m_pCore = shell ? shell : &g_IdleCoreShell; }

bool KAppContext::HasHooks() const { return m_pHooks != &DefaultUiHooks(); }

void KAppContext::SetHooks(KUiHooks* hooks) { m_pHooks = hooks ? hooks : &DefaultUiHooks(); }

bool KAppContext::HasChatFilter() const { return m_pChatFilter != &g_IdleTextCheck; }

void KAppContext::SetChatFilter(KTextCheck* filter) { m_pChatFilter = filter ? filter : &g_IdleTextCheck; }

void KAppContext::SetProgram(KAppProgram* program) { m_pProgram = program ? program : &g_IdleProgram; }

// Built on the first call, so it does not depend on the order in which source files initialise
// their globals. Every caller gets the same object and sees what the setters installed.
KAppContext& App() {
    static KAppContext context;
    return context;
}
