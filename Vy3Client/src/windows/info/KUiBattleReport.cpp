/*
 * Fills and lays out a report made of text labels. Arrange sets the fixed texts, colours and
 * positions, and runs from the constructor and again after each scheme load. ShowReport unpacks
 * the notification's records into the labels and then asks the core for the player's own values,
 * while AddText replaces one header line and shows the window. Positions depend on the lengths of
 * the texts to the left, so the header and grade lines are placed again after their texts change.
 * Two flags record whether report data was filled in and whether a text was added, and CloseWindow
 * uses them to decide on emptying the report.
 */
#include "windows/info/KUiBattleReport.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "platform/ByteReader.h"

namespace {

// "Số người %d : %d", "Còn lại: %d phút"
constexpr const char* kPlayersFormat = "S\xE8 ng\xAD\xEAi %d : %d";
// A hex escape takes in every hex digit after it, so the texts below split the literal after \xDD
// where a "c" follows.
constexpr const char* kMinutesFormat = "C\xDFn l\xB9i: %d ph\xF3t";
// "Thành tích cá nhân", "Số lượng"
constexpr const char* kSelfTitles[2] = {"Th\xB5nh t\xDD" "ch c\xB8 nh\xA9n", "S\xE8 l\xAD\xEEng"};
// "Người chơi", "NPC", "Liên trảm hiện tại", "Liên trảm cao nhất"
constexpr const char* kRowLabels[4] = {"Ng\xAD\xEAi ch\xACi", "NPC", "Li\xAAn tr\xB6m hi\xD6n t\xB9i",
                                       "Li\xAAn tr\xB6m cao nh\xCAt"};
// "Điểm tích lũy: %d", "Tử vong: %d", "Hạng: %d"
constexpr const char* kPointsFormat = "\xA7i\xD3m t\xDD" "ch l\xF2y: %d";
constexpr const char* kDeathsFormat = "T\xF6 vong: %d";
constexpr const char* kRankFormat = "H\xB9ng: %d";
// "10 người đầu", "Tích lũy", "Người chơi", "Liên trảm", "NPC"
constexpr const char* kTopHeaders[5] = {"10 ng\xAD\xEAi \xAE\xC7u", ("T\xDD" "ch l\xF2y"), "Ng\xAD\xEAi ch\xACi",
                                        "Li\xAAn tr\xB6m", "NPC"};

// The result is held to 0..64, so a negative return can't pull the next label to the left.
int Length(const KWndText& label) {
    char text[64];
    const int n = label.GetText(text, sizeof(text));
    return std::clamp(n, 0, static_cast<int>(sizeof(text)));
}

void SetNumberText(KWndText& label, const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    label.SetText(text);
}

uint32_t ReadColor(IIniFile& ini, const char* key) {
    char text[32] = {};
    ini.GetString("Main", key, "0,0,0", text, sizeof(text));
    // Only the three colour bytes are kept; a missing key gives black.
    return ParseColorText(text) & 0x00FFFFFFu;
}

}  // namespace

const KUiControlTable<KUiBattleReport> KUiBattleReport::kControls = {
    {"BtnClose", UI_MEMBER(KUiBattleReport, m_Close), "KWndButton"}};
const KUiHandlerTable<KUiBattleReport> KUiBattleReport::kHandlers = {
    {UI_MEMBER(KUiBattleReport, m_Close), WND_NOTIFY_CLICK, &KUiBattleReport::OnClose}};

KUiBattleReport::KUiBattleReport() {
    for (KWndText32& l : m_Header) AppendChild(&l);
    for (KWndText32& l : m_SelfTitle) AppendChild(&l);
    for (KWndText32& l : m_RowLabel) AppendChild(&l);
    for (KWndText32* l : {&m_Points, &m_Deaths, &m_Rank}) AppendChild(l);
    for (KWndText32& l : m_Own) AppendChild(&l);
    for (KWndText32& l : m_TopHeader) AppendChild(&l);
    for (auto& row : m_Cells)
        for (KWndText32& l : row) AppendChild(&l);
    // This gives the labels texts and positions before a scheme is read, with the default unit 1
    // and font 0.
    Arrange();
}

void KUiBattleReport::OnSchemeLoaded(IIniFile& ini) {
    m_uTitleColor = ReadColor(ini, "TitleTextColor");
    m_uSelfTitleColor = ReadColor(ini, "SelfTitleColor");
    m_uSelfInfoColor = ReadColor(ini, "SelfInfoColor");
    m_uTopTenTitleColor = ReadColor(ini, "TopTenTitleColor");
    int unit = 0, font = 0;
    ini.GetInteger("Main", "Left_Right", 0, &unit);
    ini.GetInteger("Main", "TitleFont", 0, &font);
    // The unit divides every layout step: a missing or non-positive one
    // counts as 1.
    m_nUnit = std::clamp(unit, 1, WND_MAX_SIDE);
    m_nFont = std::clamp(font, 0, WND_MAX_FONT);
    const auto readY = [&](const char* key) {
        int y = 0;
        ini.GetInteger("TopPos", key, 0, &y);
        return WndClampPos(y);
    };
    m_nTopInfoY = readY("TopInfoPos");
    m_nSelfInfoY = readY("SelfInfoPos");
    m_nSelfGradeY = readY("SelfGradePos");
    m_nTopTenY = readY("TopTenPos");
    for (KWndText32& l : m_Own) l.Init(&ini, "WhiteNumber");
    for (int r = 0; r < kBattleTopRows; ++r)
        for (KWndText32& l : m_Cells[r]) l.Init(&ini, r % 2 == 0 ? "WhiteNumber" : "YellowNumber");
    // Arrange comes last because it uses every value read above. It also puts the own results back
    // to zero and clears both flags.
    Arrange();
}

// Text lengths are scaled by font over unit, and fixed gaps count in whole units. With font 12 and
// unit 4, Advance(10, 16) is 10 * 12 / 4 + 16 * 4 = 94. The division drops the remainder and
// relies on the unit being at least 1. The sum is made in 64 bits and capped before the cast, so
// large scheme values can't overflow.
int KUiBattleReport::Advance(int lengths, int units) const {
    const int64_t x = static_cast<int64_t>(lengths) * m_nFont / m_nUnit + static_cast<int64_t>(units) * m_nUnit;
    return WndClampPos(static_cast<int>(std::min<int64_t>(x, WND_MAX_POS)));
}

// Call this after any change to the first two header texts, since their lengths move the labels to
// their right. With font 12 and unit 4, the first header sits at 16, and a first text of length 10
// puts the second at 94.
void KUiBattleReport::PlaceHeaders() {
    const int h1 = Length(m_Header[0]), h2 = Length(m_Header[1]);
    m_Header[0].SetPosition(Advance(0, 4), m_nTopInfoY);
    m_Header[1].SetPosition(Advance(h1, 16), m_nTopInfoY);
    m_Header[2].SetPosition(Advance(h1 + h2, 32), m_nTopInfoY);
}

// Points and deaths push the labels after them to the right, so a longer number needs a new
// placement.
void KUiBattleReport::PlaceGrade() {
    const int p = Length(m_Points), d = Length(m_Deaths);
    m_Points.SetPosition(Advance(0, 4), m_nSelfGradeY);
    m_Deaths.SetPosition(Advance(p, 18), m_nSelfGradeY);
    m_Rank.SetPosition(Advance(p + d, 39), m_nSelfGradeY);
}

// Texts have to be set before positions, because the placing reads their lengths back from the
// labels. The header texts and the table cells keep their content.
void KUiBattleReport::Arrange() {
    m_bDataShown = m_bChanged = false;
    for (KWndText32& l : m_Header) l.SetTextColor(m_uTitleColor);
    for (int i = 0; i < 2; ++i) {
        m_SelfTitle[i].SetTextColor(m_uSelfTitleColor);
        m_SelfTitle[i].SetText(kSelfTitles[i]);
    }
    for (int i = 0; i < 4; ++i) {
        m_RowLabel[i].SetTextColor(m_uSelfInfoColor);
        m_RowLabel[i].SetText(kRowLabels[i]);
    }
    for (KWndText32* l : {&m_Points, &m_Deaths, &m_Rank}) l->SetTextColor(m_uSelfInfoColor);
    SetNumberText(m_Points, kPointsFormat, 0);
    SetNumberText(m_Deaths, kDeathsFormat, 0);
    SetNumberText(m_Rank, kRankFormat, 0);
    for (KWndText32& l : m_Own) l.SetIntText(0);
    for (int i = 0; i < 5; ++i) {
        m_TopHeader[i].SetTextColor(m_uTopTenTitleColor);
        m_TopHeader[i].SetText(kTopHeaders[i]);
    }

    // The four rows lie two font heights apart, starting two below the section's top: with font 12
    // at +24, +48, +72 and +96. The own values use the same y as their row labels, so a change to
    // one must be made to the other.
    const int rowStep = m_nFont;
    PlaceHeaders();
    m_SelfTitle[0].SetPosition(Advance(0, 4), m_nSelfInfoY);
    m_SelfTitle[1].SetPosition(Advance(Length(m_SelfTitle[0]), 32), m_nSelfInfoY);
    const int rowUnits[4] = {16, 24, 4, 4};
    for (int i = 0; i < 4; ++i) m_RowLabel[i].SetPosition(Advance(0, rowUnits[i]), m_nSelfInfoY + 2 * rowStep * (i + 1));
    PlaceGrade();
    for (int i = 0; i < 4; ++i) m_Own[i].SetPosition(Advance(0, 96), m_nSelfInfoY + 2 * rowStep * (i + 1));

    // Six columns share five headers: the first two columns both start from 0, and column i + 2
    // starts after headers 0 to i. With header lengths 12 and 8, before[2] is 12 and before[3] is
    // 20.
    int before[6] = {};  // the header lengths before each top-ten column
    const int topUnits[5] = {30, 45, 60, 75, 90};
    int sum = 0;
    for (int i = 0; i < 5; ++i) {
        m_TopHeader[i].SetPosition(i == 0 ? Advance(0, topUnits[0]) : Advance(sum, topUnits[i]), m_nTopTenY);
        sum += Length(m_TopHeader[i]);
        if (i < 4) before[i + 2] = sum;
    }
    const int cellUnits[kBattleColumns] = {4, 32, 48, 64, 80, 96};
    // A row is unit squared plus font high: unit 4 and font 12 give 28, so the first row lies 28
    // below the header line. The 64-bit type keeps the square and the row product from
    // overflowing.
    const int64_t rowHeight = static_cast<int64_t>(m_nUnit) * m_nUnit + m_nFont;
    for (int r = 0; r < kBattleTopRows; ++r) {
        const int y = WndClampPos(static_cast<int>(std::min<int64_t>((r + 1) * rowHeight + m_nTopTenY, WND_MAX_POS)));
        for (int c = 0; c < kBattleColumns; ++c) m_Cells[r][c].SetPosition(Advance(before[c], cellUnits[c]), y);
    }
}

void KUiBattleReport::Reset() {
    // Nothing is cleared unless ShowReport has run since the last Arrange or Reset.
    if (!m_bDataShown) return;
    m_bDataShown = false;
    for (KWndText32& l : m_Header) l.SetText("");
    for (auto& row : m_Cells)
        for (KWndText32& l : row) l.SetText("");
    for (KWndText32& l : m_Own) l.SetText("");
    SetNumberText(m_Points, kPointsFormat, 0);
    SetNumberText(m_Deaths, kDeathsFormat, 0);
    SetNumberText(m_Rank, kRankFormat, 0);
    PlaceGrade();
}

KUiBattleReport* KUiBattleReport::OpenWindow(int show) {
    KUiBattleReport* window = Create();
    if (!window) return nullptr;
    if (show) {
        window->BringToTop();
        window->Show();
    }
    return window;
}

void KUiBattleReport::CloseWindow(bool destroy) {
    // Only AddText sets m_bChanged, so a report that got no added text keeps its content for the
    // next opening. The emptying comes first because the window may be gone after the base call.
    if (KUiBattleReport* window = Existing(); window && window->m_bChanged) {
        window->Reset();
        window->m_bChanged = false;
    }
    KUiSingleton<KUiBattleReport>::CloseWindow(destroy);
}

void KUiBattleReport::SetOwnResults(const int32_t (&values)[kBattleOwnValues]) {
    // The four rows take values 1, 2, 4 and 5; points, deaths and rank come from 0, 3 and 7. Value
    // 6 is not shown.
    const int shown[4] = {values[1], values[2], values[4], values[5]};
    for (int i = 0; i < 4; ++i) m_Own[i].SetIntText(shown[i]);
    SetNumberText(m_Points, kPointsFormat, values[0]);
    SetNumberText(m_Deaths, kDeathsFormat, values[3]);
    SetNumberText(m_Rank, kRankFormat, values[7]);
    PlaceGrade();
}

void KUiBattleReport::ShowReport(const KBattleReportRow* entries, const KBattleReportHeader* header) {
    KUiBattleReport* window = Existing();
    if (!window || !entries || !header) return;
    window->m_bDataShown = true;

    plat::ByteReader h(header, kBattleHeaderSize);
    // The reader moves on with each call, so the order of these declarations is the byte order of
    // the record: minutes, then the two counts, then the title.
    const int minutes = h.i32(), countA = h.i32(), countB = h.i32();
    window->m_Header[0].SetText(h.fixedString(32).c_str());
    char text[64];
    std::snprintf(text, sizeof(text), kPlayersFormat, countA, countB);
    window->m_Header[1].SetText(text);
    std::snprintf(text, sizeof(text), kMinutesFormat, minutes);
    window->m_Header[2].SetText(text);
    window->PlaceHeaders();

    plat::ByteReader all(entries, static_cast<size_t>(kBattleEntrySize) * kBattleTopRows);
    for (int r = 0; r < kBattleTopRows; ++r) {
        // Each entry gets its own reader at r * 96, so a row's reads can't shift the next row. The
        // fields add up to the entry size: 12 + 8 + 4 + 8 + 64 = 96 bytes.
        plat::ByteReader e = all.sub(static_cast<size_t>(r) * kBattleEntrySize, kBattleEntrySize);
        const int points = e.i32(), players = e.i32(), npcs = e.i32();
        e.skip(8);
        const int streak = e.i32();
        e.skip(8);
        const std::string name = e.fixedString(32), note = e.fixedString(32);
        // The first entry without a name ends the list.
        if (name.empty()) break;
        // The cells follow the column headers, not the record: the note comes first, and the
        // streak goes before the NPC count.
        KWndText32* row = window->m_Cells[r];
        row[0].SetText(note.c_str());
        row[1].SetText(name.c_str());
        row[2].SetIntText(points);
        row[3].SetIntText(players);
        row[4].SetIntText(streak);
        row[5].SetIntText(npcs);
    }

    // The own results change only when the query succeeds; without a core or an answer, the labels
    // keep their values.
    int32_t own[kBattleOwnValues] = {};
    if (App().HasCore() && CoreQuery::BattleReport(App().Core(), own, 0))
        window->SetOwnResults(own);
}

void KUiBattleReport::AddText(const char* text) {
    KUiBattleReport* window = Existing();
    if (!window || !text || !text[0]) return;
    window->m_Header[2].SetText(text);
    window->PlaceHeaders();
    // This makes CloseWindow call Reset before the window goes.
    window->m_bChanged = true;
    if (!window->IsVisible()) window->Show();
}

// Both operations return 1 even if no report window exists or the arguments were ignored.
const KUiOperationTable KUiBattleReport::kOperations = {
    UiOpEntry<UIOP(KUiBattleReport, ShowReport)>(
     [](const KBattleReportRow* entries, const KBattleReportHeader* header) {
         KUiBattleReport::ShowReport(entries, header);
         return 1;
     }),
    UiOpEntry<UIOP(KUiBattleReport, AddText)>(
     [](const char* text) {
         KUiBattleReport::AddText(text);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiBattleReport)
