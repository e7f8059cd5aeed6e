// The cursor set of the window-tree root: the 50 mouse cursor shapes of the
// current scheme, read from the game's cursor files, and the shape shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ui/CursorFile.h"

class KWndCursor {
public:
    enum { SHAPE_COUNT = 50 };

    KWndCursor();
    ~KWndCursor();
    KWndCursor(const KWndCursor&) = delete;
    KWndCursor& operator=(const KWndCursor&) = delete;

    void Show(bool show);
    bool IsShown() const { return m_bShow != 0; }
    void SetShape(int index);
    int GetShape() const { return m_nCurrentShape; }
    // Applies the current shape again.
    void RestoreShape();
    void SetShapeImage(int index, const char* fileName);
    // The arrow, and every shape forgotten.
    void Reset();
    // Steps an animated current shape on the UI clock, each step shown for
    // its rate (sixtieths of a second); called once per painted frame.
    void Animate();
    size_t GetStep() const { return m_nStep; }
    void SetPos(int x, int y) {
        m_nX = x;
        m_nY = y;
    }
    void GetPos(int* x, int* y) const;
    // The loaded shape, or null.
    const KUiCursorImage* GetShapeImage(int index) const;

    // Reads a cursor file of the game (loose file first, then packages).
    static std::unique_ptr<KUiCursorImage> LoadShapeFile(const char* fileName);

private:
    int m_bShow;
    int m_nCurrentShape;
    int m_nX, m_nY;
    // The step of the current shape's animation and when it began (UI clock).
    size_t m_nStep = 0;
    uint32_t m_uStepStart = 0;
    // Shows the current shape from its first step.
    void ShowCurrent();
    std::unique_ptr<KUiCursorImage> m_Shapes[SHAPE_COUNT];
};
