// The inline pictures of encoded text: control byte 6 followed by a 16-bit
// picture number.  Numbers 0..4095 are the chat pictures listed in
// "\Ui\ChatPics.ini" (loaded once), numbers from 4096 the run-time pictures
// that windows register by image name.  The engine's text layout and the
// presentation shell ask this sink for a picture's size and have it draw the
// picture; every number is range-checked against the tables.  Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/IInlinePicEngineSink.h"
#include "represent/iRepresentShell.h"
#include "ui/UiClock.h"

class KInlinePicSink : public IInlinePicEngineSink {
public:
    static constexpr uint16_t kFirstCustom = 4096;
    static constexpr int kMaxChatPics = 4096;
    static constexpr uint16_t kNone = 0xFFFF;

    KInlinePicSink() = default;
    virtual ~KInlinePicSink() = default;
    KInlinePicSink(const KInlinePicSink&) = delete;
    KInlinePicSink& operator=(const KInlinePicSink&) = delete;

    HRESULT GetPicSize(uint16_t number, int* width, int* height) override;
    HRESULT DrawPic(uint16_t number, int x, int y) override;
    HRESULT AddCustomPic(uint16_t* number, const char* imageName) override;
    HRESULT RemoveCustomPic(uint16_t number) override;
    uint32_t PicLookKey(uint16_t number) override;

    // Remembers the shell, loads the chat pictures and registers with the
    // shell and the engine; 1 when both took it.
    int Init(iRepresentShell* shell);
    // Unregisters from both; 1.
    int Exit();

    int GetChatPicCount() const { return static_cast<int>(m_ChatPics.size()); }
    int GetCustomPicCount() const { return static_cast<int>(m_CustomPics.size()); }
    // The record of a picture, or null when the number is unknown.
    const KImageDrawParam* FindPic(uint16_t number) const;

private:
    struct Pic {
        KImageDrawParam record;
        KImageInfo info;
        uint32_t key = 0;  // its look's key while it shows one frame
    };
    Pic* Find(uint16_t number);
    static void Prepare(KImageDrawParam& record, const char* name);

    iRepresentShell* m_pShell = nullptr;
    std::vector<Pic> m_ChatPics;
    std::vector<Pic> m_CustomPics;
    // The next picture's key (each picture made gets its own).
    uint32_t m_uNextKey = 1;
    uint32_t NextKey();
};

// The program's one sink (null before start-up and after shut-down): the
// application sets g_pInlinePicSink at start-up and clears it at exit.
extern void* g_pInlinePicSink;
KInlinePicSink* InlinePicSink();
