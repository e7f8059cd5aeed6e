// The character panel's control table: every control with the section it
// is laid out from, under its page.
#include "windows/status/KUiControlArrays.h"
#include "windows/status/KUiStatus.h"

namespace {

using S = KUiStatus;
// Each of these functions serves two purposes in the table: it locates the page for the page's own
// row, and it stands as the parent in the rows of the controls on that page.
constexpr auto kStatusPage = &UiPageOf<S, &S::m_Status>;
constexpr auto kPetPage = &UiPageOf<S, &S::m_Pet>;
constexpr auto kTitlePage = &UiPageOf<S, &S::m_Title>;

// The page rows come first, then the controls page by page. Single controls are written out as
// rows. Arrays are added by UiAddPageElements, which takes the member array together with its
// array of section names.
KUiControlTable<S> MakeControls() {
    KUiControlTable<S> t = {
        {"StatusPage_Main", kStatusPage, "KWndPage"},
        {"PetPage_Main", kPetPage, "KWndPage"},
        {"TitlePage_Main", kTitlePage, "KWndPage"},
        {"ImgNormalStatusBG", UI_MEMBER(S, m_Status.m_Background), "KWndImage", kStatusPage},
        {"StatusPage_BtnLink", UI_MEMBER(S, m_Status.m_Link), "KWndButton", kStatusPage},
        {"StatusPage_Face", UI_MEMBER(S, m_Status.m_Face), "KWndButton", kStatusPage},
    };
    // Names and labels are paired by position, so kSections must keep the order of the Value enum.
    // A name moved in one but not the other would lay a figure out in another figure's place.
    UiAddPageElements<S, &S::m_Status, &KUiStatusPage::m_Values>(t, KUiStatusPage::kSections, "KWndText32");
    UiAddPageElements<S, &S::m_Status, &KUiStatusPage::m_Labels>(t, KUiStatusPage::kLabelSections, "KWndButton");
    // The feed frame and the feed box share one section, so both take their layout from the same
    // entry. The picture is listed as a KWndImage although the member is a KUiSteppedImage, which
    // adds a method but no data.
    const KUiControlTable<S> pet = {
        {"Pet_TxtPetName", UI_MEMBER(S, m_Pet.m_PetName), "KWndText32", kPetPage},
        {"Pet_ImgPicture", UI_MEMBER(S, m_Pet.m_Picture), "KWndImage", kPetPage},
        {"Pet_ObjBoxFeed", UI_MEMBER(S, m_Pet.m_FeedFrame), "KWndImage", kPetPage},
        {"Pet_ObjBoxFeed", UI_MEMBER(S, m_Pet.m_FeedBox), "KWndObjectBox", kPetPage},
        {"Pet_BtnAptitudeTip", UI_MEMBER(S, m_Pet.m_AptitudeTip), "KWndButton", kPetPage},
        {"Pet_BtnFeed", UI_MEMBER(S, m_Pet.m_Feed), "KWndButton", kPetPage},
        {"Pet_BtnChangeName", UI_MEMBER(S, m_Pet.m_ChangeName), "KWndButton", kPetPage},
        {"Pet_BtnLog", UI_MEMBER(S, m_Pet.m_Log), "KWndButton", kPetPage},
        {"Pet_BtnPickSelect", UI_MEMBER(S, m_Pet.m_PickSelect), "KWndButton", kPetPage},
        {"Pet_BtnCleanSelect", UI_MEMBER(S, m_Pet.m_CleanSelect), "KWndButton", kPetPage},
    };
    t.insert(t.end(), pet.begin(), pet.end());
    UiAddPageElements<S, &S::m_Pet, &KUiPetPage::m_Info>(t, KUiPetPage::kInfoSections, "KWndText32");
    // The pet's figures: shown where a scheme lays them out.
    const size_t figures = t.size();
    UiAddPageElements<S, &S::m_Pet, &KUiPetPage::m_Figures>(t, KUiPetPage::kFigureSections, "KWndText32");
    // Only the rows appended since the size was noted are changed, which are the six of the three
    // label and value pairs. Rows added above or below this block keep their own need, so nothing
    // else may be appended between the two lines.
    for (size_t i = figures; i < t.size(); ++i) t[i].need = KUiSection::Optional;
    UiAddPageElements<S, &S::m_Pet, &KUiPetPage::m_SwitchLabels>(t, KUiPetPage::kSwitchLabelSections, "KWndText32");
    UiAddPageElements<S, &S::m_Pet, &KUiPetPage::m_Switches>(t, KUiPetPage::kSwitchSections, "KWndButton");
    // The last five rows name no page: the three tabs, the extended status button and the close
    // button belong to the panel itself and not to one page.
    const KUiControlTable<S> rest = {
        {"TitlePage_TxtTitle", UI_MEMBER(S, m_Title.m_TxtTitle), "KWndText32", kTitlePage},
        {"TitlePage_ImgTitle", UI_MEMBER(S, m_Title.m_ImgTitle), "KWndImage", kTitlePage},
        {"TitlePage_TxtInfo", UI_MEMBER(S, m_Title.m_TxtInfo), "KWndText256", kTitlePage},
        {"TitlePage_TxtEndTime", UI_MEMBER(S, m_Title.m_TxtEndTime), "KWndText80", kTitlePage},
        {"TitlePage_ListTitle", UI_MEMBER(S, m_Title.m_List), "KWndList3", kTitlePage},
        {"ScrollTitle", UI_MEMBER(S, m_Title.m_Scroll), "KWndScrollBar", kTitlePage},
        {"TitlePage_BtnShow", UI_MEMBER(S, m_Title.m_BtnShow), "KWndButton", kTitlePage},
        {"TitlePage_BtnHide", UI_MEMBER(S, m_Title.m_BtnHide), "KWndButton", kTitlePage},
        {"TitlePage_BtnPreShow", UI_MEMBER(S, m_Title.m_BtnPreShow), "KWndButton", kTitlePage},
        {"TitlePage_BtnChange", UI_MEMBER(S, m_Title.m_BtnChange), "KWndButton", kTitlePage},
        {"StatusBtn", UI_MEMBER(S, m_StatusTab), "KWndButton"},
        {"PetPage_Btn", UI_MEMBER(S, m_PetTab), "KWndButton"},
        {"TitlePage_Btn", UI_MEMBER(S, m_TitleTab), "KWndButton"},
        {"MoreAttribPage_Btn", UI_MEMBER(S, m_MoreAttrib), "KWndButton"},
        {"CloseBtn", UI_MEMBER(S, m_Close), "KWndButton"},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

// This runs during static initialisation and reads name arrays defined in another source file. The
// pet page's arrays hold only literals and are set before any such code runs, so the order of the
// files does not matter. A name array filled at run time would break that.
const KUiControlTable<KUiStatus> KUiStatus::kControls = MakeControls();
