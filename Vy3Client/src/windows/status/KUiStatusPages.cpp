// The pet and title pages of the character panel.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "platform/CRuntime.h"
#include "represent/iRepresentShell.h"
#include "ui/UiServices.h"
#include "windows/status/KUiStatus.h"

namespace {

// Switch i is attribute 7 + i, so the ten switches cover 7 to 16 and the hide switch, i = 9, is
// 16. Pulse and SwitchIndex both count from here.
constexpr int kFirstSwitch = 7;  // the sub-index of the first switch
constexpr int kHealthUnit = 3600;  // the world's health words per point
constexpr int kHealthMax = 100, kSpiritMax = 300;

}  // namespace

// ----------------------------------------------------------------- pet page

const char* const KUiPetPage::kSwitchSections[kSwitchCount] = {
    "Pet_BtnAutoFeed", "Pet_BtnAutoSkill", "Pet_BtnAutoChat", "Pet_BtnAutoPick",   "Pet_BtnAutoClean",
    "Pet_BtnRepaire",  "Pet_BtnTrain",     "Pet_BtnLookLife", "Pet_BtnSubStitute", "Pet_BtnHide",
};
const char* const KUiPetPage::kSwitchLabelSections[kSwitchCount] = {
    "Pet_TxtAutoFeed", "Pet_TxtAutoSkill", "Pet_TxtAutoChat", "Pet_TxtAutoPick",   "Pet_TxtAutoClean",
    "Pet_TxtRepaire",  "Pet_TxtTrain",     "Pet_TxtLookLife", "Pet_TxtSubStitute", "Pet_TxtHide",
};
const char* const KUiPetPage::kInfoSections[kInfoCount] = {
    "Pet_TxtSex",      "Pet_TxtSexContent",      "Pet_TxtAptitude", "Pet_TxtAptitudeContent",
    "Pet_TxtStrength", "Pet_TxtStrengthContent", "Pet_TxtDexterity", "Pet_TxtDexterityContent",
    "Pet_TxtVitality", "Pet_TxtVitalityContent", "Pet_TxtEnergy",   "Pet_TxtEnergyContent",
};

// Pairs in the order of the Figure enum: the label of figure f is at 2 * f and its value at 2 * f
// + 1. Pulse writes only the odd entries, so the labels keep their layout text.
const char* const KUiPetPage::kFigureSections[2 * FigureCount] = {
    "Pet_TxtLevel", "Pet_TxtLevelContent", "Pet_TxtHealth", "Pet_TxtHealthContent", "Pet_TxtSpirit", "Pet_TxtSpiritContent",
};

// When the world has no answer, the name and picture already shown stay as they are. The
// fixed-size fields are terminated before use, because they are read as C strings from here on.
void KUiPetPage::UpdateData() {
    KUiPetTexts pet;
    std::memset(&pet, 0, sizeof(pet));
    if (!CoreQuery::PartnerTexts(App().Core(), &pet, 0)) return;
    TerminateField(pet.szName);
    TerminateField(pet.szPicture);
    m_PetName.SetText(pet.szName);
    if (!pet.szPicture[0]) return;
    // The record's offsets are negated: a picture offset of 12, 5 puts the control at -12, -5, so
    // that point of the picture falls on the origin.
    m_Picture.SetPosition(-pet.nPictureX, -pet.nPictureY);
    m_Picture.SetImage(IMAGE_TYPE_SPRITE, pet.szPicture, false);
    m_Picture.Show();
}

// The switches are read from the world on each pulse and not kept here, so a click that the world
// does not accept is undone on screen by the next pulse.
void KUiPetPage::Pulse() {
    for (int i = 0; i < kSwitchCount; ++i) {
        const int value = CoreQuery::PlayerAttr(App().Core(), kFirstSwitch + i, 0);
        // The hide switch is turned round: value 0 checks it, while for the others any value but 0
        // does.
        m_Switches[i].CheckButton(i == kHideSwitch ? value == 0 : value != 0);
    }
    m_Picture.Step();
    // The figures follow the pet as the world reports it.
    KUiPartnerInfo info{};
    if (CoreQuery::PartnerInfo(App().Core(), &info, 0)) m_Figures[2 * FigureLevel + 1].SetIntText(info.nLevel);
    int32_t vitals[2] = {0, 0};
    if (CoreQuery::PartnerLevel(App().Core(), vitals, 0)) {
        // Whole points only: 7300 / 3600 shows as 2/100, and 3599 as 0/100. A negative value also
        // shows as 0. There is no upper cap.
        const int health = vitals[0] / kHealthUnit;
        m_Figures[2 * FigureHealth + 1].SetFractionText(health < 1 ? 0 : health, kHealthMax, '/');
        // Only the low 16 bits are the spirit: 0x00010064 shows as 100/300. The cast to unsigned
        // keeps the mask independent of the sign.
        const int spirit = static_cast<int>(static_cast<uint32_t>(vitals[1]) & 0xFFFFu);
        m_Figures[2 * FigureSpirit + 1].SetFractionText(spirit, kSpiritMax, '/');
    }
}

// Finds the button by its address and returns the world's number for it, 7 to 16, not its place in
// m_Switches. Callers must not use the result as an array index.
int KUiPetPage::SwitchIndex(WPARAM sender) const {
    for (int i = 0; i < kSwitchCount; ++i)
        if (WndFromParam(sender) == &m_Switches[i]) return kFirstSwitch + i;
    return -1;
}

// --------------------------------------------------------------- title page

void KUiTitlePage::ClearShown() {
    m_TxtTitle.SetText("");
    m_TxtTitle.Hide();
    m_ImgTitle.Hide();
    m_TxtInfo.SetText("");
    m_TxtEndTime.SetText("");
    m_nFrames = m_nInterval = 0;
}

// Expects ClearShown to have run and the record's text fields to be terminated. A title with an
// image is shown by the image alone; its name is used only when the image field is empty.
void KUiTitlePage::ShowTitle(const KUiTitleRecord& title) {
    if (title.szImage[0]) {
        KImageInfo info{};
        iRepresentShell* shell = UiRepresent();
        if (shell && shell->GetImageInfo(title.szImage, &info, IMAGE_TYPE_SPRITE)) {
            m_nFrames = info.frames;
            m_nInterval = info.interval;
        }
        int width = 0, height = 0;
        m_ImgTitle.GetSize(&width, &height);
        m_ImgTitle.SetImage(IMAGE_TYPE_SPRITE, title.szImage, false);
        // Centres the image on the control's place in the layout, and not on its present position,
        // so repeated calls do not drift. With a left of 10, a control 100 wide and an image 60
        // wide, the result is 10 + 50 - 30 = 30.
        m_ImgTitle.SetPosition(m_nImageLeft + width / 2 - info.width / 2, m_nImageTop + height / 2 - info.height / 2);
        m_ImgTitle.Show();
    } else {
        m_TxtTitle.SetText(title.szName);
        m_TxtTitle.Show();
    }
    m_TxtInfo.SetText(title.szDesc);
    std::tm local{};
    char end[64];  // room for five ints of any size
    // An end time of 0, or one that cannot be turned into local time, reads N/A. The tm fields
    // count months from 0 and years from 1900, hence the + 1 and + 1900 below.
    if (title.uEndTime == 0 || !plat::LocalTime(static_cast<std::time_t>(title.uEndTime), &local))
        std::snprintf(end, sizeof(end), "N/A");
    else
        std::snprintf(end, sizeof(end), "%02d:%02d %02d/%02d/%d", local.tm_hour, local.tm_min, local.tm_mday,
                      local.tm_mon + 1, local.tm_year + 1900);
    m_TxtEndTime.SetText(end);
}

void KUiTitlePage::RefreshCurrentTitle() {
    ClearShown();
    m_BtnShow.Enable(false);
    m_BtnHide.Enable(false);
    std::memset(&m_Current, 0, sizeof(m_Current));
    m_bHasCurrent = CoreQuery::CurrentTitle(App().Core(), &m_Current, 0) != 0;
    if (m_bHasCurrent) {
        TerminateField(m_Current.szName);
        TerminateField(m_Current.szDesc);
        TerminateField(m_Current.szImage);
        ShowTitle(m_Current);
        m_BtnHide.Enable(true);
    }
    // The current title may have changed, so the selected row is judged again: preview and change
    // must go off if it is now the current one.
    OnSelect(m_List.GetCurSel());
}

void KUiTitlePage::UpdateData() {
    RefreshCurrentTitle();
    // The list is emptied before m_Titles is cleared, because it was given a pointer to the
    // records in that vector. Refilling comes last, once the vector has its final size.
    m_List.SetContent(nullptr, 0, 0, 0);
    m_BtnPreShow.Enable(false);
    m_BtnChange.Enable(false);
    m_Titles.clear();
    const int count = CoreQuery::TitleList(App().Core(), nullptr, 0);
    // The division keeps the size in bytes from wrapping. On this and the other early returns the
    // list stays empty and both title buttons stay disabled.
    if (count <= 0 || static_cast<size_t>(count) > std::numeric_limits<size_t>::max() / sizeof(KUiTitleRecord)) return;
    try {
        m_Titles.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        m_Titles.clear();
        return;
    }
    std::memset(m_Titles.data(), 0, m_Titles.size() * sizeof(KUiTitleRecord));
    // The second answer may not list more titles than the first counted.
    const int filled = CoreQuery::TitleList(App().Core(), m_Titles.data(), count);
    // With 5 counted, an answer of 3 keeps three records, and 0 or a negative answer keeps none.
    // An answer above the count changes nothing, so the size never exceeds the buffer that was
    // passed.
    if (filled < count) m_Titles.resize(static_cast<size_t>(filled > 0 ? filled : 0));
    for (KUiTitleRecord& t : m_Titles) {
        TerminateField(t.szName);
        TerminateField(t.szDesc);
        TerminateField(t.szImage);
    }
    m_List.SetContent(m_Titles.data(), GetTitleCount(), sizeof(KUiTitleRecord), 0);
}

// The pointer leads into m_Titles and holds only until UpdateData rebuilds it, so it must not be
// stored.
const KUiTitleRecord* KUiTitlePage::Selected() const {
    const int index = m_List.GetCurSel();
    return index >= 0 && index < GetTitleCount() ? &m_Titles[static_cast<size_t>(index)] : nullptr;
}

// Titles are compared by nId. Without a current title every valid row is offered; an index of -1
// or one past the end disables both buttons.
void KUiTitlePage::OnSelect(int index) {
    const bool offer = index >= 0 && index < GetTitleCount() &&
                       (!m_bHasCurrent || m_Titles[static_cast<size_t>(index)].nId != m_Current.nId);
    m_BtnPreShow.Enable(offer);
    m_BtnChange.Enable(offer);
}

// Only the display changes. m_Current is left alone, so RefreshCurrentTitle can put the real title
// back.
void KUiTitlePage::Preview() {
    const KUiTitleRecord* title = Selected();
    if (!title) return;
    ClearShown();
    ShowTitle(*title);
}

// Sends the request and alters nothing here; the shown title follows when RefreshCurrentTitle asks
// the world again.
void KUiTitlePage::Change() {
    const KUiTitleRecord* title = Selected();
    if (title && App().HasCore()) App().Core().SetTitle(title->nId, title->nValue);
}

void KUiTitlePage::Pulse() {
    // Both figures are divisors below, so they must be above zero. With an interval of 100 and 4
    // frames, a clock of 250 gives 2 and steps the image, while 410 gives 4 % 4 = 0 and does not.
    if (!m_ImgTitle.IsVisible() || m_nInterval <= 0 || m_nFrames <= 0) return;
    if ((UiGetCurrentTime() / static_cast<uint32_t>(m_nInterval)) % static_cast<uint32_t>(m_nFrames) != 0)
        m_ImgTitle.Step();
}
