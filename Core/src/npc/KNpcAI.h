// The client's share of the characters' AI: the client player's walk to
// the character or object that auto-play chose, small wandering behaviours
// of client-driven characters (kinds above 3, modes 11 to 17), the partner
// pick-up hand-off (mode 21) and the registry of AI files, whose triggers are
// kept but not evaluated here.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KNpc;

// The base of a character's member objects.
class KNpcMemBase {
public:
    explicit KNpcMemBase(KNpc* owner) : m_pOwner(owner) {}
    virtual ~KNpcMemBase() = default;
    virtual int Reset() { return 1; }
    virtual int Activate() { return 1; }

protected:
    KNpc* m_pOwner;
};

// The AI values of a template or a partner.
struct KNpcAISetting {
    int32_t mode = 0;
    int32_t params[11] = {};
    int32_t period = 0;
    int32_t visionRadius = 0;
    int32_t activeRadius = 0;
    int32_t fileIndex = -1;
};

class KNpcAI final : public KNpcMemBase {
public:
    static constexpr int PARAMS = 11;
    static constexpr int WAIT_LIMIT = 4;  // parameter 4
    static constexpr int WAIT_COUNT = 5;  // parameter 5

    explicit KNpcAI(KNpc* owner) : KNpcMemBase(owner) { Reset(); }

    int Reset() override;
    // The per-tick step; 0 when the client player's step ran or a rest of 5
    // ticks starts, else 1.
    int Activate() override;
    int Setup(const KNpcAISetting& setting);
    int ClearTargets();

    void PlayerStep();
    void ActOnTargets();
    void ApproachNpc(int npc);
    void ApproachObject(int obj);
    int RunMode();
    int ReturnHome();
    // The client player's character when this character notices it, else 0.
    int GetNoticedPlayer();
    int FleeFrom(int npc);
    // A direction turned by t: a negative result gains 64 once, any other
    // is taken modulo 64 (kept within 0..63 for any t).
    static int TurnedDirection(int dir, int t);

    int32_t m_nTargetNpc = 0;
    int32_t m_nTargetObj = 0;
    int32_t m_nVisionRadius = 0;
    int32_t m_nActiveRadius = 0;
    int32_t m_nMode = 0;
    int32_t m_Params[PARAMS] = {};
    uint32_t m_uNextTick = 0;
    int32_t m_nPeriod = 0;
    int32_t m_nNoticeDistance = 0;
    int32_t m_nReturnRadius = 0;
    int32_t m_nFileIndex = -1;

private:
    void Walk(int x, int y, int distance);
    void SetWait(int distance);
    void Turn(int t);
    void Hover();
    int DrawTurn();
    int DrawDistance();
    void StopOwner();
};

// One trigger section "Spring%d" of an AI file.
struct KNpcAISpring {
    std::vector<std::pair<int32_t, int32_t>> conditions;  // (type, value)
    std::string shouting;
    int32_t skills[3] = {-1, -1, -1};
    int32_t skillLevels[3] = {1, 1, 1};
    int32_t changeTarget = -1;
    int32_t counter1 = 0;
    int32_t interval = 0;
    int32_t counter2 = 0;
    int32_t frequency = 100;
    int32_t counter3 = 0;
};

struct KNpcAIFile {
    static constexpr int SPRINGS = 99;
    int32_t findTarget = 0;
    std::vector<KNpcAISpring> springs;
};

// The loaded AI files; an AI-file index n names entry n - 1.
extern std::vector<std::unique_ptr<KNpcAIFile>> g_NpcAIFiles;
// The 1-based index of the newly loaded file, or -1.
int g_AddNpcAIFile(const char* fileName);
// 1 when read, 0 when the file cannot be opened (with a console line).
int g_LoadNpcAIFile(KNpcAIFile& file, const char* fileName);
