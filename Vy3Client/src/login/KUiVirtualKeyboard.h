// The on-screen keyboard of the login window: 50 keys on a grid of 13 x 4
// cells that types into the password edit; its keys are laid out anew, at
// random, every time it is shown and on its re-arrange key.
#pragma once

#include <array>
#include <cstdint>

#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KWndEdit;

class KUiVirtualKeyboard : public KWndShowAnimate, public KUiSingleton<KUiVirtualKeyboard> {
public:
    enum {
        KEY_COUNT = 50,
        COLUMNS = 13,
        ROWS = 4,
        KEY_SHIFT = 0,
        KEY_BACK = 1,
        KEY_RANGE = 2,
        CHAR_SHIFT = 0,
        CHAR_RANGE = 1,
        CHAR_BACK = 8,
    };
    struct Key {
        char lower = 0;
        char upper = 0;
        KImageDrawParam image{};
        int position = 0;
    };

    UI_WINDOW_MEMBERS(KUiVirtualKeyboard, "login\\virtualkeyboard.ini", 2);

    KUiVirtualKeyboard();
    ~KUiVirtualKeyboard() override;

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;

    // The edit the keys type into (held weakly).
    void SetTarget(KWndEdit* edit);
    // The key pictures and sizes of the scheme file.
    void OnSchemeLoaded(IIniFile& ini);
    // Every opening starts unshifted, with the keys laid out anew.
    void OnOpened();

    // Lays the keys out from the number a (0 to 32767); the symbol offsets
    // are shuffled with the given source of randomness.
    template <class Random>
    void Arrange(int a, Random& random);
    void Arrange();

    const Key& GetKey(int n) const { return m_Keys[n]; }
    // The first grid cell of a key, and the key of a cell (-1 none).
    int CellOfKey(int key) const;
    int KeyOfCell(int cell) const;
    int KeyFromPoint(int x, int y) const;
    bool IsShiftOn() const { return m_bShift; }
    int GetPressedKey() const { return m_nPressed; }
    int GetHoverKey() const { return m_nHover; }
    int GetCellWidth() const;
    int GetCellHeight() const;
    int GetFrameFly() const { return m_nFrameFly; }

private:
    void Reset();
    void SetKeyFrame(int key, int frame);
    void Act(int key);
    void SendChar(uint32_t ch);
    void CancelTip();

    std::array<Key, KEY_COUNT> m_Keys;
    std::array<int, 11> m_SymbolOffsets{};
    KWndRef m_Target;
    int m_nFrameFly = 0;
    int m_nKeyWidth = 0;
    int m_nKeyHeight = 0;
    bool m_bShift = false;
    int m_nPressed = -1;
    int m_nHover = -1;
};

// Fills a key image name from a format of the game's data: the first %c takes
// the character, the first %d (or %i, %u) the number; "%%" gives "%"; every
// other "%" is copied as it is.
void FormatKeyImageName(char* out, size_t size, const char* format, int value);

template <class Random>
void KUiVirtualKeyboard::Arrange(int a, Random& random) {
    a &= 0x7FFF;
    static const int kStarts[4] = {0, 8, 39, 47};
    const int s = kStarts[a % 4];
    m_Keys[KEY_SHIFT].position = s;
    m_Keys[KEY_BACK].position = s + 1;
    m_Keys[KEY_RANGE].position = s + 2;
    auto slotPosition = [s](int slot) { return (s + 3 + ((slot % 47) + 47) % 47) % KEY_COUNT; };
    const int n = a % 47;
    for (int j = 0; j < 10; ++j) m_Keys[3 + j].position = slotPosition(n + (a % 10 + j) % 10);
    int m = (a & 1) ? n + 10 : n + 21;
    if (m >= 47) m -= 47;
    for (int j = 0; j < 26; ++j) m_Keys[13 + j].position = slotPosition(m + (a % 26 + j) % 26);
    int q = (a & 1) ? m + 26 : m + 36;
    if (q >= 47) q -= 47;
    // A uniform shuffle of the kept order.
    for (int i = 10; i > 0; --i) {
        const int j = static_cast<int>(random() % static_cast<unsigned>(i + 1));
        std::swap(m_SymbolOffsets[i], m_SymbolOffsets[j]);
    }
    for (int j = 0; j < 11; ++j) m_Keys[39 + j].position = slotPosition(q + m_SymbolOffsets[j]);
}
