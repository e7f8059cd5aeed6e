#include "login/KUiPortrait.h"

#include <algorithm>
#include <cstdio>

#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"
#include "login/KUiRoleNames.h"
#include "ui/KWndRoot.h"

KUiPortrait* KUiPortrait::s_pSelf = nullptr;

KUiPortrait::KUiPortrait() { AddChild(&m_ScrollBar); }

KUiPortrait::~KUiPortrait() {
    if (s_pSelf == this) s_pSelf = nullptr;
}

void KUiPortrait::Initialize() {
    if (IIniFile* ini = loginui::OpenSchemeIni("login\\UiPortrait.ini")) {
        Init(ini, "Main");
        m_ScrollBar.Init(ini, "ScrollBar");
        GetPosition(&m_MalePos[0], &m_MalePos[1]);
        m_FemalePos[0] = m_MalePos[0];
        m_FemalePos[1] = m_MalePos[1];
        ini->GetInteger2("Main", "PortraitWndFemalePos", &m_FemalePos[0], &m_FemalePos[1]);
        m_FemalePos[0] = WndClampPos(m_FemalePos[0]);
        m_FemalePos[1] = WndClampPos(m_FemalePos[1]);
        ini->GetInteger("Set", "Column", 0, &m_nColumn);
        ini->GetInteger("Set", "Line", 0, &m_nLine);
        ini->GetInteger("Set", "SpacingH", 0, &m_nSpacingH);
        ini->GetInteger("Set", "SpacingV", 0, &m_nSpacingV);
        ini->GetInteger("Set", "ListLeft", 0, &m_nListLeft);
        ini->GetInteger("Set", "ListTop", 0, &m_nListTop);
        m_nColumn = std::clamp(m_nColumn, 0, 64);
        m_nLine = std::clamp(m_nLine, 0, 64);
        m_nSpacingH = std::clamp(m_nSpacingH, 0, WND_MAX_SIDE);
        m_nSpacingV = std::clamp(m_nSpacingV, 0, WND_MAX_SIDE);
        m_nListLeft = WndClampPos(m_nListLeft);
        m_nListTop = WndClampPos(m_nListTop);
        ini->Release();
    }
    WndRoot_AddWindow(this, 2);
}

int KUiPortrait::Count() const { return GetPortraitCount(m_nFemale > 0); }

KUiPortrait* KUiPortrait::OpenWindow(bool female, KWndWindow* target, intptr_t parameter, int current) {
    if (!s_pSelf) {
        s_pSelf = new KUiPortrait;
        s_pSelf->Initialize();
    }
    loginui::PlaySound(0);
    if (s_pSelf->m_nFemale != (female ? 1 : 0)) {
        s_pSelf->m_nFirstRow = 0;
        s_pSelf->m_ScrollBar.SetScrollPos(0, false);
    }
    s_pSelf->m_nFemale = female ? 1 : 0;
    s_pSelf->m_Target = KWndRef(target);
    s_pSelf->m_nParam = parameter;
    s_pSelf->m_nCurrent = current;
    const int* pos = female ? s_pSelf->m_FemalePos : s_pSelf->m_MalePos;
    s_pSelf->SetPosition(pos[0], pos[1]);
    // Rows past those the window shows, a last part-filled row included.
    const int rows = s_pSelf->m_nColumn > 0
                         ? (s_pSelf->Count() + s_pSelf->m_nColumn - 1) / s_pSelf->m_nColumn - s_pSelf->m_nLine
                         : 0;
    s_pSelf->m_ScrollBar.SetValueRange(0, std::max(0, rows));
    s_pSelf->BringToTop();
    s_pSelf->Show();
    return s_pSelf;
}

void KUiPortrait::CloseWindow(bool destroy) {
    if (!s_pSelf) return;
    s_pSelf->Hide();
    if (destroy) {
        s_pSelf->MarkForDeletion();
        s_pSelf = nullptr;
    }
}

KUiPortrait* KUiPortrait::GetIfVisible() { return (s_pSelf && s_pSelf->IsVisible()) ? s_pSelf : nullptr; }

int KUiPortrait::PortraitFromPoint(int x, int y) const {
    int w = 0, h = 0;
    GetPortraitCellSize(&w, &h);
    if (w <= 0 || h <= 0 || m_nColumn <= 0) return 0;
    const int dx = x - m_nAbsoluteLeft - m_nListLeft;
    const int dy = y - m_nAbsoluteTop - m_nListTop;
    if (dx < 0 || dy < 0) return 0;
    if (dx % (w + m_nSpacingH) > w || dy % (h + m_nSpacingV) > h) return 0;
    const int column = dx / (w + m_nSpacingH), row = dy / (h + m_nSpacingV);
    if (column >= m_nColumn || row >= m_nLine) return 0;
    const int64_t number = column + static_cast<int64_t>(row + m_nFirstRow) * m_nColumn + 1;
    return number <= Count() ? static_cast<int>(number) : 0;
}

void KUiPortrait::PaintWindow() {
    KWndImage::PaintWindow();
    int w = 0, h = 0;
    GetPortraitCellSize(&w, &h);
    const int count = Count();
    for (int row = 0; row < m_nLine; ++row) {
        for (int column = 0; column < m_nColumn; ++column) {
            const int64_t number = column + static_cast<int64_t>(row + m_nFirstRow) * m_nColumn + 1;
            if (number > count) return;
            const char* name = GetPortraitImage(m_nFemale > 0, static_cast<int>(number), 0);
            if (!name || !name[0]) continue;
            KImageDrawParam img;
            InitImageDrawParam(img);
            std::snprintf(img.name, sizeof(img.name), "%s", name);
            img.type = IMAGE_TYPE_SPRITE;
            img.alpha = number == m_nCurrent ? 255 : 175;
            img.x = m_nListLeft + column * (w + m_nSpacingH);
            img.y = m_nListTop + row * (h + m_nSpacingV);
            DrawImage(img, 1);
        }
    }
}

int KUiPortrait::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_LBUTTONDOWN) {
        const int number = PortraitFromPoint(GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam));
        if (number > 0) {
            m_nCurrent = number;
            KWndWindow* target = m_Target.Get();
            const intptr_t param = m_nParam;
            Hide();
            if (target) target->WndProc(WND_NOTIFY_RESULT, static_cast<WPARAM>(param), number);
        }
        return 1;
    }
    if (uMsg == WND_NOTIFY_SCROLL && WndFromParam(uParam) == &m_ScrollBar) {
        m_nFirstRow = std::max(0, static_cast<int>(nParam));
        return 1;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}
