// The client side of the forge machine and the give box: the forge type the
// server opened, the items laid into the forge box (room 10) or the give box
// (room 9) as references to bag items, the script check and the requests.
// Main thread only.
#pragma once

#include <cstdint>

struct KUiObjectDesc;
namespace plat {
class ByteReader;
}

class KPlayerForge {
public:
    int IsBusy() const { return m_nWorking; }
    int IsWaiting() const { return m_nWaiting; }
    int GetType() const { return m_nType; }
    void Reset();

    int CheckUsable(int type) const;
    int RequestOpen(int type);
    int RequestOp4(int type) { return RequestSimple(4, type); }
    int RequestOp5(int type) { return RequestSimple(5, type); }
    int RequestStart(int type);
    int PutItem(const KUiObjectDesc* object);
    int ReturnResultItem(int type);
    int CheckByScript(int type, int* first, int* second);
    // Server message 0xB4 (the reader stands after the length field).
    void OnForgePacket(plat::ByteReader& msg);

private:
    int RequestSimple(int op, int type);

    int m_nType = 0;
    int m_nWorking = 0;
    int m_nWaiting = 0;
};

extern KPlayerForge g_PlayerForge;
// The give-box request value the server's give-item request sets (0: the
// give box may not be sent).
extern uint32_t g_GiveBoxRequest;
