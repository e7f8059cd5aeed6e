// The provider of inline pictures in encoded text.  Neither the engine nor the
// presentation library knows what a picture number stands for; the game
// program implements this interface, registers it with AdviseEngine (and with
// the presentation shell), and answers by number.
#pragma once

#include <cstdint>

#include "platform/Win32Defs.h"

class IInlinePicEngineSink {
public:
    // Writes the picture's size in pixels; S_OK (0 or more) when the picture
    // is known, a negative value when it is not.  The only operation that the
    // engine's text layout calls.
    virtual HRESULT GetPicSize(uint16_t nPicIndex, int* pWidth, int* pHeight) = 0;
    // Draws the picture with its centre point at the screen point (x, y).
    virtual HRESULT DrawPic(uint16_t nPicIndex, int x, int y) = 0;
    // Registers a run-time picture by image name and writes its number.
    virtual HRESULT AddCustomPic(uint16_t* pPicIndex, const char* szImageName) = 0;
    // Frees a run-time picture's number.
    virtual HRESULT RemoveCustomPic(uint16_t nPicIndex) = 0;
    // A key of the picture's look: two draws under the same key give the
    // same pixels, and a number given to another picture gets another key.
    // 0 when the look may change from one draw to the next (a picture that
    // moves through frames, one not drawn yet, an unknown number).
    virtual uint32_t PicLookKey(uint16_t nPicIndex) {
        (void)nPicIndex;
        return 0;
    }

protected:
    ~IInlinePicEngineSink() = default;
};
