// The background music: by map and time window from
// "\settings\music\MusicSet.txt" while the client's character is at peace, by
// fight stage from "\settings\music\MusicFightSet.ini" while it fights, and a
// single file when a script or the server asks for one.  It drives the music
// object the game program lends and does nothing while none is lent.  Main
// thread, once a frame from the sub-world set's step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KMusic;

class KMapMusic {
public:
    static constexpr int kEntries = 4;
    static constexpr int kStages = 32;
    static constexpr int kStageMaps = 64;
    static constexpr int kStageMusics = 16;
    static constexpr int kDayLength = 172800;

    enum { MODE_OFF = 0, MODE_MAP = 1, MODE_FILE = 2 };

    struct Entry {
        int32_t level = 100;
        int32_t start = 0, end = kDayLength - 1;
        char file[80] = {};
    };
    struct MapSet {
        int32_t mapId = 0;
        Entry entries[kEntries];
    };
    struct Stage {
        int32_t musicCount = 0;
        int32_t maps[kStageMaps] = {};
        char files[kStageMusics][80] = {};
    };

    // Clears the state and reads both files; both factors 100.
    void Init();
    void Update(int mapId, uint32_t time, int fight);
    // The world was entered: map music from now on, chosen at once.
    void PlayStage(int mapId, uint32_t time, int fight);
    void PlayFile(const char* file);
    void Stop();
    // The music volume option (after the curve, 0..100).
    void SetVolumeFactor(int factor);
    int VolumeFactor() const { return m_nFactor1; }

    // The music object in use: the lent one unless a test set its own.
    void SetPlayer(KMusic* music) { m_pOwnPlayer = music; m_bOwnPlayer = true; }
    KMusic* Player() const;

    int Mode() const { return m_nMode; }
    const char* CurrentFile() const { return m_szCurrentFile; }
    int CurrentStage() const { return m_nCurrentStage; }
    int CurrentEntry() const { return m_nCurrentEntry; }
    size_t SetCount() const { return m_Sets.size(); }
    int StageCount() const { return m_nStageCount; }
    const Stage& StageAt(int i) const { return m_Stages[i]; }

private:
    void ReadSets();
    void ReadStages();
    int FindSet(int mapId) const;
    int EntryFor(int set, uint32_t time) const;
    int Volume() const;
    void ApplyVolume();
    void Start(const char* file);
    void TakeFile(const char* file);
    void UpdatePeace(int mapId, uint32_t time);
    void UpdateFight(int mapId, int fight);
    void StartRandomStageMusic();

    int m_nMode = MODE_OFF;
    int m_nCurrentMap = -1;
    int m_nCurrentSet = -1, m_nCurrentEntry = 0;
    int m_nFactor1 = 100, m_nFactor2 = 100;
    char m_szCurrentFile[80] = {};
    char m_szFailedFile[80] = {};
    std::vector<MapSet> m_Sets;
    bool m_bFightTable = false;
    int m_nStageCount = 0;
    Stage m_Stages[kStages];
    int m_nFight = 0;
    int m_nCurrentStage = -1;
    KMusic* m_pOwnPlayer = nullptr;
    bool m_bOwnPlayer = false;
};

extern KMapMusic g_MapMusic;
