/*
 * Owns the loaded cursor images and tells the UI system which one to show. SetShape and
 * SetShapeImage start an image from its first step through ShowCurrent, and Animate then moves it
 * on from the step and start time kept there. The system gets plain pointers, while the images
 * stay owned by m_Shapes.
 */
#include "ui/KWndCursor.h"

#include <vector>

#include "engine/KDebug.h"
#include "engine/KScopedFile.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"

KWndCursor::KWndCursor() : m_bShow(1), m_nCurrentShape(0), m_nX(0), m_nY(0) {}

KWndCursor::~KWndCursor() = default;

void KWndCursor::Show(bool show) {
    m_bShow = show ? 1 : 0;
    UiSystem()->ShowCursor(show);
}

// An index without an image is remembered but shows the arrow; one out of range shows the arrow
// and leaves the remembered index alone.
void KWndCursor::SetShape(int index) {
    if (index == m_nCurrentShape) return;
    if (index >= 0 && index < SHAPE_COUNT) {
        m_nCurrentShape = index;
        if (m_Shapes[index]) {
            ShowCurrent();
            return;
        }
    }
    UiSystem()->SetCursor(nullptr, true);
}

void KWndCursor::RestoreShape() {
    int shape = m_nCurrentShape;
    // Without this SetShape would see the same index and return at once.
    m_nCurrentShape = -1;
    SetShape(shape);
    // An out-of-range shape is never current; keep the remembered one.
    if (m_nCurrentShape == -1) m_nCurrentShape = shape;
}

void KWndCursor::SetShapeImage(int index, const char* fileName) {
    if (index < 0 || index >= SHAPE_COUNT || !fileName || !fileName[0]) return;
    m_Shapes[index] = LoadShapeFile(fileName);
    if (index == m_nCurrentShape) ShowCurrent();
}

void KWndCursor::ShowCurrent() {
    m_nStep = 0;
    m_uStepStart = UiGetCurrentTime();
    UiSystem()->SetCursor(m_Shapes[m_nCurrentShape].get(), false, 0);
}

void KWndCursor::Animate() {
    if (m_nCurrentShape < 0 || m_nCurrentShape >= SHAPE_COUNT) return;
    const KUiCursorImage* image = m_Shapes[m_nCurrentShape].get();
    if (!image || image->sequence.size() < 2 || image->rates.size() != image->sequence.size()) return;
    const size_t steps = image->sequence.size();
    if (m_nStep >= steps) m_nStep = 0;
    const uint32_t now = UiGetCurrentTime();
    const size_t was = m_nStep;
    // At most one round of steps per call: a clock that jumped far ahead
    // starts the current step anew instead of catching up.
    for (size_t n = 0;; ++n) {
        const uint32_t rate = image->rates[m_nStep] ? image->rates[m_nStep] : 1;
        // Sixtieths become milliseconds, rounded up: rate 1 gives 1059 / 60 = 17, rate 6 gives
        // 100. The product is 64 bits wide so that a large rate cannot overflow.
        const uint32_t length = static_cast<uint32_t>((uint64_t(rate) * 1000 + 59) / 60);
        if (now - m_uStepStart < length) break;
        if (n == steps) {
            m_uStepStart = now;
            break;
        }
        // Moving on by the step's length, not to now, carries lateness over: with 100 ms steps
        // begun at 0, a call at 250 goes two steps on and leaves the start at 200.
        m_uStepStart += length;
        m_nStep = (m_nStep + 1) % steps;
    }
    if (m_nStep != was) UiSystem()->SetCursor(image, false, m_nStep);
}

void KWndCursor::Reset() {
    // The system lets go of the image before it is freed.
    UiSystem()->SetCursor(nullptr, true);
    for (auto& shape : m_Shapes) shape.reset();
}

void KWndCursor::GetPos(int* x, int* y) const {
    if (x) *x = m_nX;
    if (y) *y = m_nY;
}

const KUiCursorImage* KWndCursor::GetShapeImage(int index) const {
    if (index < 0 || index >= SHAPE_COUNT) return nullptr;
    return m_Shapes[index].get();
}

std::unique_ptr<KUiCursorImage> KWndCursor::LoadShapeFile(const char* fileName) {
    KScopedFile file;
    if (!file.Open(fileName)) return nullptr;
    unsigned int size = file.Size();
    if (size == 0 || size > CURSOR_MAX_FILE) return nullptr;
    std::vector<uint8_t> data(size);
    unsigned int got = 0;
    while (got < size) {
        // A read may bring less than was asked for, so it repeats until the size is reached or
        // nothing more comes.
        unsigned int n = file.Read(data.data() + got, size - got);
        if (n == 0) break;
        got += n;
    }
    auto image = std::make_unique<KUiCursorImage>();
    std::string error;
    if (!ParseCursorFile(data.data(), got, *image, &error)) {
        g_DebugLog("cursor %s refused: %s", fileName, error.c_str());
        return nullptr;
    }
    return image;
}
