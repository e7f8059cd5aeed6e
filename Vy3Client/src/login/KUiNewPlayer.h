// The character creation: the series page and the gender and name page,
// which slide in along paths of points.
#pragma once

#include <vector>

#include "net/KLoginTypes.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"

class IIniFile;

// A page that slides along its path: forward to the last point, backward
// to the first.
class KUiNewPlayerPage : public KWndImage {
public:
    void ReadPath(IIniFile* ini, const char* section);
    void StartForward();
    void StartBackward() { m_bForward = false; }
    // One step along the path; true when the page has slid all the way back.
    bool Step();
    bool IsForward() const { return m_bForward; }
    int GetStep() const { return m_nStep; }

private:
    void MoveToStep();
    std::vector<std::pair<int, int>> m_Path;
    bool m_bForward = true;
    int m_nStep = 0;
};

class KUiNewPlayer_SelFaction : public KUiNewPlayerPage {
public:
    KUiNewPlayer_SelFaction();
    void Load(IIniFile* ini);
    void CheckSeries(int series);

    KWndImage m_Container;
    KWndButton m_Gold, m_Water, m_Fire;
};

// A gender choice: an image of the character sprite used as a check button.
class KUiGenderImage : public KWndButton {
public:
    int Step() { return AdvanceImageFrame(m_Image); }
    const KImageDrawParam& Image() const { return m_Image; }
};

class KUiNewPlayer_SelGender : public KUiNewPlayerPage {
public:
    KUiNewPlayer_SelGender();
    void Load(IIniFile* ini);

    KWndImage m_ImgPortrait, m_ImgBorder;
    KWndButton m_BtnPortrait;
    KWndImage m_EditBg;
    KWndEdit32 m_Name;
    KWndImage m_ContainerGender;
    KWndButton m_Ok, m_Cancel;
    KUiGenderImage m_Male, m_Female;
    KWndText256 m_PropertyShow;
    int m_MalePos[3][2] = {};    // portrait, portrait button, border
    int m_FemalePos[3][2] = {};
};

class KUiNewPlayer : public KWndImage {
public:
    static KUiNewPlayer* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiNewPlayer* GetIfVisible();

    ~KUiNewPlayer() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    void SetSeries(int series);
    void SetGender(int gender);
    void SetPortrait(int portrait);
    // Tests the name and sends the creation request.
    void Create();
    void StartClosing();

    const KRoleInfo& GetRecord() const { return m_Role; }
    KUiNewPlayer_SelFaction& FactionPage() { return m_SelFaction; }
    KUiNewPlayer_SelGender& GenderPage() { return m_SelGender; }

private:
    KUiNewPlayer();
    void Initialize();
    void RefreshGender();
    void FinishClosing();

    static KUiNewPlayer* s_pSelf;

    KUiNewPlayer_SelFaction m_SelFaction;
    KUiNewPlayer_SelGender m_SelGender;
    char m_szPrefix[128] = {};
    int m_nNativePlace[6] = {};
    int m_nSeries = 1;
    KRoleInfo m_Role{};
    bool m_bGenderChanged = false;
};

// The test of a new character's name: 0 when good, else the message number
// (18: a refused byte or a last byte above 0x80; 19: not 6 to 16 bytes).
int CheckNewRoleName(const char* name);
