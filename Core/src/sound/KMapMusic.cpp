/*
 * Picks the music file and its level and drives the player object frame by frame. Init loads the
 * tables and leaves the mode off, so Update does nothing until PlayStage or PlayFile has set a
 * mode. Update then goes to UpdatePeace or UpdateFight, which remember map, set, entry and file so
 * that an unchanged choice only refreshes the volume. A single requested file plays to its end,
 * after which the map's choice takes over again.
 */
#include "sound/KMapMusic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreGlobals.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "engine/KMusic.h"
#include "engine/KRandom.h"
#include "engine/KTabFile.h"

KMapMusic g_MapMusic;

namespace {

// 80 is the size of the class's file name buffers; a longer name is cut to 79 characters and null
// becomes "".
void CopyName(char* out, const char* in) {
    std::snprintf(out, 80, "%s", in ? in : "");
}

}  // namespace

// Once SetPlayer was called its object counts even when null: there is no falling back to the lent
// one.
KMusic* KMapMusic::Player() const { return m_bOwnPlayer ? m_pOwnPlayer : g_pMusicPlayer; }

void KMapMusic::Init() {
    m_nMode = MODE_OFF;
    m_szFailedFile[0] = 0;
    m_nCurrentMap = -1;
    m_nCurrentSet = -1;
    m_nCurrentEntry = 0;
    m_szCurrentFile[0] = '\0';
    m_Sets.clear();
    m_bFightTable = false;
    m_nStageCount = 0;
    for (Stage& s : m_Stages) {
        s = Stage{};
        // -1 marks the end of a stage's map list. The zeros of a fresh Stage would read as map ids
        // in UpdateFight.
        std::fill(std::begin(s.maps), std::end(s.maps), -1);
    }
    ReadSets();
    if (!m_Sets.empty()) ReadStages();
    m_nFactor1 = m_nFactor2 = 100;
}

void KMapMusic::ReadSets() {
    KHeldTab t(g_OpenTabFile("\\settings\\music\\MusicSet.txt"));
    if (!t) return;
    const int rows = t->GetHeight();
    // Row 1 holds no set, so row r fills m_Sets[r - 2]: a table of 4 rows gives 3 sets.
    if (rows >= 2) m_Sets.resize(static_cast<size_t>(rows - 1));
    for (int row = 2; row <= rows; ++row) {
        MapSet& set = m_Sets[static_cast<size_t>(row - 2)];
        t->GetInteger(row, 1, 0, &set.mapId);
        for (int k = 0; k < kEntries; ++k) {
            Entry& e = set.entries[k];
            // Entries lie five columns apart and use four of them: entry 0 reads columns 2 to 5,
            // entry 1 columns 7 to 10.
            t->GetString(row, 5 * k + 2, "", e.file, sizeof e.file);
            t->GetInteger(row, 5 * k + 3, 100, &e.level);
            t->GetInteger(row, 5 * k + 4, 0, &e.start);
            t->GetInteger(row, 5 * k + 5, kDayLength - 1, &e.end);
        }
    }
}

void KMapMusic::ReadStages() {
    KHeldIni ini(g_OpenIniFile("\\settings\\music\\MusicFightSet.ini"));
    if (!ini) return;
    m_bFightTable = true;
    int count = 0;
    ini->GetInteger("Stage", "StageNum", 0, &count);
    // The counts come from the file; clamping them keeps the loops inside the fixed arrays.
    m_nStageCount = std::clamp(count, 0, kStages);
    for (int d = 0; d < m_nStageCount; ++d) {
        Stage& s = m_Stages[d];
        char section[16], key[16];
        std::snprintf(section, sizeof section, "Stage%d", d);
        int maps = 0;
        ini->GetInteger(section, "MapNum", 0, &maps);
        maps = std::clamp(maps, 0, kStageMaps);
        for (int i = 0; i < maps; ++i) {
            std::snprintf(key, sizeof key, "Map%03d", i);
            ini->GetInteger(section, key, 0, &s.maps[i]);
        }
        int musics = 0;
        ini->GetInteger(section, "MusicNum", 0, &musics);
        musics = std::clamp(musics, 0, kStageMusics);
        s.musicCount = 0;
        for (int i = 0; i < musics; ++i) {
            std::snprintf(key, sizeof key, "Music%03d", i);
            ini->GetString(section, key, "", s.files[i], sizeof s.files[i]);
            // The first empty name ends the list, so the random choice has no empty file among its
            // candidates: five announced with Music002 empty leaves a count of 2.
            if (!s.files[i][0]) break;
            s.musicCount = i + 1;
        }
    }
}

int KMapMusic::FindSet(int mapId) const {
    for (size_t i = 0; i < m_Sets.size(); ++i)
        if (m_Sets[i].mapId == mapId) return static_cast<int>(i);
    return -1;
}

int KMapMusic::EntryFor(int set, uint32_t time) const {
    const MapSet& s = m_Sets[static_cast<size_t>(set)];
    // Both ends of a window belong to it and the first match wins. A time that no window holds
    // falls back to entry 0.
    for (int k = 0; k < kEntries; ++k)
        if (s.entries[k].start <= static_cast<int64_t>(time) && static_cast<int64_t>(time) <= s.entries[k].end) return k;
    return 0;
}

int KMapMusic::Volume() const {
    // A fight music's index can pass the map set's four entries: full level then.
    int64_t level = 100;
    if (m_nCurrentSet >= 0 && static_cast<size_t>(m_nCurrentSet) < m_Sets.size() && m_nCurrentEntry >= 0 &&
        m_nCurrentEntry < kEntries)
        level = m_Sets[static_cast<size_t>(m_nCurrentSet)].entries[m_nCurrentEntry].level;
    // Level 80 with factors 100 and 50 gives 80 * 100 * 50 / 100 - 10000 = -6000; all three at 100
    // give 0, the loudest value.
    const int64_t v = level * m_nFactor2 * m_nFactor1 / 100 - 10000;
    return static_cast<int>(std::clamp<int64_t>(v, -10000, 0));
}

void KMapMusic::ApplyVolume() {
    if (KMusic* m = Player()) m->SetVolume(Volume());
}

void KMapMusic::Start(const char* file) {
    KMusic* m = Player();
    if (!m || !file || !file[0]) return;
    // A file that would not open is tried again only after another one
    // opened: the music is asked for every frame while it is silent.
    if (std::strcmp(file, m_szFailedFile) == 0) return;
    if (!m->Open(file)) {
        CopyName(m_szFailedFile, file);
        return;
    }
    m_szFailedFile[0] = 0;
    m->SetVolume(Volume());
    m->Play(0);
}

void KMapMusic::TakeFile(const char* file) { CopyName(m_szCurrentFile, file); }

void KMapMusic::Update(int mapId, uint32_t time, int fight) {
    KMusic* m = Player();
    if (m_nMode == MODE_OFF || m_Sets.empty() || mapId < 1 || !m) return;
    if (m_nMode == MODE_FILE) {
        if (m->IsPlaying()) {
            ApplyVolume();
            return;
        }
        m->Stop();
        // PlayStage switches to MODE_MAP before it calls Update again, so this nesting goes one
        // level deep.
        PlayStage(mapId, time, fight);
        return;
    }
    // The windows lie within 0 to kDayLength - 1, so the running clock is wrapped first: 172805
    // becomes 5.
    if (fight == 0) UpdatePeace(mapId, time % kDayLength);
    else UpdateFight(mapId, fight);
}

void KMapMusic::UpdatePeace(int mapId, uint32_t time) {
    KMusic* m = Player();
    if (mapId == m_nCurrentMap && m_nFight == 0) {
        if (m_nCurrentSet < 0) return;
        // After a fight m_nCurrentEntry may still be an index into a stage's files, up to 15, if
        // the map has no set of its own; the clamp keeps it within the four entries.
        const Entry& cur = m_Sets[static_cast<size_t>(m_nCurrentSet)].entries[std::clamp(m_nCurrentEntry, 0, kEntries - 1)];
        if (cur.start <= static_cast<int64_t>(time) && static_cast<int64_t>(time) <= cur.end) {
            if (m->IsPlaying()) {
                ApplyVolume();
            } else {
                m->Stop();
                Start(m_szCurrentFile);
            }
            return;
        }
        m_nCurrentEntry = EntryFor(m_nCurrentSet, time);
        const Entry& next = m_Sets[static_cast<size_t>(m_nCurrentSet)].entries[m_nCurrentEntry];
        // Two windows that name the same file go on without a restart.
        if (std::strcmp(next.file, m_szCurrentFile) == 0) {
            ApplyVolume();
            return;
        }
        TakeFile(next.file);
        m->Stop();
        Start(m_szCurrentFile);
        return;
    }
    m_nCurrentMap = mapId;
    m_nFight = 0;
    const int set = FindSet(mapId);
    if (set < 0) return;
    m_nCurrentSet = set;
    m_nCurrentEntry = EntryFor(set, time);
    const Entry& e = m_Sets[static_cast<size_t>(set)].entries[m_nCurrentEntry];
    if (m->IsPlaying() && std::strcmp(e.file, m_szCurrentFile) == 0) {
        ApplyVolume();
        return;
    }
    TakeFile(e.file);
    // An entry without a file lets the running music play on, as Stop has not been called yet.
    if (!m_szCurrentFile[0]) return;
    m->Stop();
    Start(m_szCurrentFile);
}

// The caller must have made sure that m_nCurrentStage is a valid index; it is not tested here.
void KMapMusic::StartRandomStageMusic() {
    const Stage& s = m_Stages[m_nCurrentStage];
    if (s.musicCount < 1) return;
    m_nCurrentEntry = static_cast<int>(g_Random(static_cast<uint32_t>(s.musicCount)));
    TakeFile(s.files[m_nCurrentEntry]);
    Start(m_szCurrentFile);
}

void KMapMusic::UpdateFight(int mapId, int fight) {
    KMusic* m = Player();
    // True on the first frame of a fight and when the map changes during one; only then is the
    // stage searched.
    if (mapId != m_nCurrentMap || m_nFight == 0) {
        m_nFight = fight;
        m_nCurrentMap = mapId;
        int found = -1;
        for (int d = 0; d < kStages && found < 0; ++d) {
            const Stage& s = m_Stages[d];
            if (s.maps[0] == -1) break;
            for (int i = 0; i < kStageMaps && s.maps[i] != -1; ++i)
                if (s.maps[i] == mapId) {
                    found = d;
                    break;
                }
        }
        if (found < 0) return;
        m_nCurrentStage = found;
        const Stage& s = m_Stages[found];
        // Music that already belongs to the stage keeps playing instead of being cut off for a
        // random one.
        for (int i = 0; i < s.musicCount; ++i)
            if (std::strcmp(s.files[i], m_szCurrentFile) == 0) {
                m_nCurrentEntry = i;
                return;
            }
        m->Stop();
        StartRandomStageMusic();
        return;
    }
    if (m->IsPlaying()) {
        ApplyVolume();
        return;
    }
    // When a track has ended another is drawn, so a long fight moves through the stage's files.
    if (m_nCurrentStage >= 0 && m_nCurrentStage < kStages) StartRandomStageMusic();
}

void KMapMusic::PlayStage(int mapId, uint32_t time, int fight) {
    // No map has the id -1, so the Update below treats the map as new and chooses afresh.
    m_nCurrentMap = -1;
    m_nMode = MODE_MAP;
    Update(mapId, time, fight);
}

void KMapMusic::PlayFile(const char* file) {
    if (!file || !file[0]) return;
    m_nMode = MODE_FILE;
    TakeFile(file);
    if (KMusic* m = Player()) m->Stop();
    Start(m_szCurrentFile);
}

void KMapMusic::Stop() {
    if (KMusic* m = Player()) m->Stop();
    // Without this the next Update would find the player silent and start the music again.
    m_nMode = MODE_OFF;
}

void KMapMusic::SetVolumeFactor(int factor) {
    m_nFactor1 = std::clamp(factor, 0, 100);
    ApplyVolume();
}
