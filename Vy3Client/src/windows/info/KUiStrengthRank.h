// The rankings window: the game server's ladders (the best players by some
// measure, each ladder named by a number) on three pages, each page a row of
// ladder buttons, a header picture and a multi-column list.  A ladder is
// shown from the rankings cache file when it holds it, otherwise asked of
// the server at most once every ten seconds; every ladder the server sends
// is appended to the cache, which is deleted when the player leaves the game.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndList.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"

// A large value written with the units 100000000 ("ức") and 10000 ("vạn").
std::string FormatBigNumber(int value);

// One page: its ladder buttons (check buttons), header picture and list.
class KUiStrRankSubPage : public KWndPage {
public:
    static constexpr int kMaxLadders = 16;

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    // Fills the list from the rank list.
    void UpdateData() override;
    // Reads the page's ladder buttons from the scheme (page index n).
    void LoadLadders(IIniFile& ini, int n);

    int GetLadderCount() const { return m_nLadders; }
    int GetLadderId(int i) const { return i >= 0 && i < m_nLadders ? m_LadderIds[i] : 0; }
    int GetSelected() const { return m_nSelected; }

    KWndImage m_Header;
    KWndList m_List;
    KWndButton m_Ladders[kMaxLadders];

private:
    void OnLadderClick(int clicked);
    void OnRowRightClick(int key);

    int m_nLadders = 0;
    int m_nSelected = 0;
    int m_LadderIds[kMaxLadders] = {};
};

class KUiStrengthRank : public KWndPageSet, public KUiSingleton<KUiStrengthRank> {
public:
    UI_WINDOW_MEMBERS(KUiStrengthRank, "StrengthRank.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kPages = 3;
    // The ladders from this id on carry numbers where the others carry a
    // class and a player's name.
    static constexpr int kNumberLadders = 12;
    static constexpr uint32_t kRequestGapMs = 10001;
    static constexpr const char* kCacheFile = "ranktempdata.ini";

    KUiStrengthRank();
    // Opens the window and shows the active page's ladder afresh.
    static KUiStrengthRank* OpenAndRefresh();
    static int OpenWith() { return OpenAndRefresh() ? 1 : 0; }
    // Hides the window and forgets the shown ladder; with destroy, also
    // deletes it.
    static void CloseWindow(bool destroy);
    // A ladder from the server (notification 37): appended to the cache, and
    // shown when it is the shown ladder.
    static void OnRankData(const KRankRecord* records, int ladder, int count);
    static void DeleteCache();

    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // Shows a ladder: from the cache when it holds it, else asked of the
    // server (at most once every ten seconds per ladder).
    void LoadLadder(int id);
    int GetShownLadder() const { return m_nShownLadder; }
    const std::list<KRankRecord>& GetRanks() const { return m_Ranks; }

    KUiStrRankSubPage m_Pages[kPages];
    KWndButton m_PageBtns[kPages];
    KWndButton m_Close;

private:
    bool ReadCachedLadder(int id);
    void RequestLadder(int id);
    void AddRank(const KRankRecord& record);
    void Forget();
    void ResetRequestTimes();

    int m_nIndexCount = 3;
    int m_nShownLadder = 0;
    bool m_bRefresh = false;
    bool m_bQuiet = false;  // while the scheme loads: pages shown show no ladder
    // The UI clock of the last request per ladder (id - 1); 0: never asked.
    std::vector<uint32_t> m_RequestTimes;
    std::list<KRankRecord> m_Ranks;

    friend class KUiStrRankSubPage;
};
