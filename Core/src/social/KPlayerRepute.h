// The repute settings (camps, their classes and the levels of a class, from
// the repute table) and the player's repute entries as the server reports
// them (server message 0x9E).  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct KReputeLevel {
    char name[64] = {};
    int levelUp = 0;   // points needed to rise from this level
    int reqLevel = 0;  // character level required
};

struct KReputeClass {
    char name[64] = {};
    uint8_t defaultLevel = 0;
    int limit = 0;
    std::vector<std::unique_ptr<KReputeLevel>> levels;  // by id; 0 holds none
    const KReputeLevel* GetLevel(int id) const;
};

struct KReputeCamp {
    char name[64] = {};
    std::vector<std::unique_ptr<KReputeClass>> classes;  // by id; 0 holds none
    const KReputeClass* GetClass(int id) const;
};

class KReputeSetting {
public:
    static constexpr int MAX_CAMP = 100, MAX_CLASS = 100, MAX_LEVEL = 10;
    // Reads "\settings\player\repute.txt"; 1 when a camp was built, 0 (and
    // no camp) when the table is missing, empty or inconsistent.
    int Load();
    void Clear() { m_Camps.clear(); }
    const KReputeCamp* GetCamp(int id) const;

private:
    std::vector<std::unique_ptr<KReputeCamp>> m_Camps;  // by id; 0 holds none
};

class KPlayerRepute {
public:
    struct KData {
        uint8_t camp = 0, cls = 0, level = 0;
        int points = 0;
    };
    const KData* FindEntry(int camp, int cls) const;
    // The message's sub-type 1 sets a (camp, class) entry.
    void OnPacket(const uint8_t* message, uint32_t size);
    void Reset() { m_Entries.clear(); }

    std::vector<KData> m_Entries;  // in the order they arrived
};

KReputeSetting& g_ReputeSetting();
KPlayerRepute& g_PlayerRepute();
