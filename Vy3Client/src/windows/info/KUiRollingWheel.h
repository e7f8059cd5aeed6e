// The wheel of fortune a server script makes the player spin: the wheel
// turns until the player presses stop, slows down and stops on the frame
// the server decided, then tells the world library it has stopped.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

// The wheel picture, stepped by the window's pulse.
class KUiWheelImage : public KWndImage {
public:
    // Steps the animation by the picture's own frame interval; true when the
    // shown frame changed.
    bool Advance();
    // The picture's frame count once known (1: unknown or a still picture).
    int KnownFrames() const { return m_Image.frameCount; }
};

class KUiRollingWheel : public KWndShowAnimate, public KUiSingleton<KUiRollingWheel> {
public:
    UI_WINDOW_MEMBERS(KUiRollingWheel, "RollingWheel.ini", 1);

    enum State { kFinished = 0, kSpinning = 1, kSlowing = 2, kStopped = 3 };
    // The UI operation mode the window holds while it is open.
    static constexpr uint32_t kMode = 0x200;

    ~KUiRollingWheel() override;
    // Opens the wheel (or, when it is open, takes the new result).
    static int OpenWith(int result) { return OpenWindow(result) ? 1 : 0; }
    static KUiRollingWheel* OpenWindow(int result);
    // Ends the window's mode and deletes it, whatever the flag.
    static void CloseWindow(bool destroy = true);

    void UpdateData() override {}
    void Pulse() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    int GetState() const { return m_nState; }
    int GetResult() const { return m_nResult; }

    KUiWheelImage m_Wheel;
    KWndButton m_Stop;
    KWndButton m_Close;

private:
    void SetState(int state);
    void OnStop();
    void OnClose() { CloseWindow(true); }
    void SlowDown();

    int m_nState = kFinished;
    int m_nModeId = 0;
    int m_nResult = 0;
    bool m_bPassedTarget = false;
    int m_nDivisor = 1;
    int m_nCounter = 0;
    // Frames shown since the slowing began; a target the picture never
    // shows still ends the slowing once the wheel has gone round twice.
    int m_nSlowSteps = 0;
};
