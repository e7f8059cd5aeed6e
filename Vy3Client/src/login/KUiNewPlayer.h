// The character creation: the series page and the gender and name page,
// which slide in along paths of points.
#pragma once

#include <vector>

#include "net/KLoginTypes.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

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

// The series page: its controls are the window's (see its control table).
class KUiNewPlayer_SelFaction : public KUiNewPlayerPage {
public:
    void CheckSeries(int series);

    KWndImage m_Container;
    KWndButton m_Gold, m_Water, m_Fire;
};

// Gender images that animate by stepping their frames.
class KUiGenderImage : public KWndButton {
public:
    int Step() { return AdvanceImageFrame(m_Image); }
    const KImageDrawParam& Image() const { return m_Image; }
};

// The gender and name page: its controls are the window's.
class KUiNewPlayer_SelGender : public KUiNewPlayerPage {
public:
    // Where the portrait, its button and its border lie for a woman.
    void ReadFemalePositions(IIniFile& ini);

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

class KUiNewPlayer : public KWndImage, public KUiSingleton<KUiNewPlayer> {
public:
    UI_WINDOW_MEMBERS(KUiNewPlayer, "login\\NewPlayer.ini", 1);
    static constexpr const char* kMainSection = "NewPlayer";

    KUiNewPlayer();
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    // The pages slide in, the series shown, the background's creation look.
    void OnOpened();
    void OnClosing(bool destroy);
    // The sprite prefix, native places, the pages' paths and the female
    // positions.
    void OnSchemeLoaded(IIniFile& ini);

    void SetSeries(int series);
    void SetGender(int gender);
    void SetPortrait(int portrait);
    // Tests the name and sends the creation request.
    void Create();
    void StartClosing();
    const KRoleInfo& GetRecord() const { return m_Role; }

private:
    void RefreshGender();
    void FinishClosing();
    void OnGold(WPARAM, LPARAM) { SetSeries(1); }
    void OnWater(WPARAM, LPARAM) { SetSeries(2); }
    void OnFire(WPARAM, LPARAM) { SetSeries(3); }
    void OnMale(WPARAM, LPARAM) { SetGender(0); }
    void OnFemale(WPARAM, LPARAM) { SetGender(1); }
    void OnPortraitButton();

    KUiNewPlayer_SelFaction m_SelFaction;
    KUiNewPlayer_SelGender m_SelGender;
    char m_szPrefix[128] = {};
    int m_nNativePlace[6] = {};
    int m_nSeries = 1;
    KRoleInfo m_Role{};
    bool m_bGenderChanged = false;
};

int CheckNewRoleName(const char* name);
