// Player stalls: the client player's own price list and stall name, the
// goods of the one stall it is looking at, the stall requests, and the
// world manager "Stall" that takes the server's stall messages.  The stall
// state (0 none, 1 own stall open, 2 looking at a stall) is the player's.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/IKManager.h"

struct KStallPrice {
    int32_t count = 0;
    int32_t price = 0;
    int32_t mark = 0;
};

// One entry of the offer list (16 bytes on the wire).
struct KStallOffer {
    uint8_t x = 0, y = 0;
    uint32_t serverId = 0;
    uint32_t price = 0;
    uint16_t count = 0;
};

struct KStallGoods {
    uint8_t record[100] = {};
    int item = 0;
    int x = 0, y = 0;
    uint32_t price = 0;
};

class KStallGoodsList {
public:
    void Clear();
    void Put(uint32_t serverId, const KStallGoods& goods);
    const KStallGoods* Find(uint32_t serverId) const;
    void Erase(uint32_t serverId);
    void CopyTo(std::vector<KStallGoods>& out) const;
    const std::map<uint32_t, KStallGoods>& Goods() const { return m_Goods; }

    uint32_t m_OwnerId = 0;
    char m_OwnerName[32] = {};

private:
    std::map<uint32_t, KStallGoods> m_Goods;
};

class KPlayerStall {
public:
    int Clear();
    void SetName(const char* text);
    const char* GetName() const { return m_Name; }
    int SetItemPrice(int item, int price);
    int RequestToggle() { return Toggle() ? 1 : 0; }
    int ClearPricesOfMark(int mark);
    int BuyFromStall(int item, int count);
    void Close();
    const KStallPrice* FindPrice(uint32_t serverId) const;
    int PutPrice(int item, int price, int count, int mark);
    int RemovePrice(int item);
    int BuildOfferList(std::vector<KStallOffer>& list, int mode);
    void ShowResult(int number);
    int Toggle();
    // A priced item that went on: its price leaves the list silently.
    void ErasePrice(uint32_t serverId) { m_Prices.erase(serverId); }
    // The viewed stall's copy of an item the player now holds is freed.
    void ForgetViewedCopy(uint32_t serverId);
    int State() const;
    const std::map<uint32_t, KStallPrice>& Prices() const { return m_Prices; }
    KStallGoodsList& Viewed() { return m_Viewed; }

private:
    char m_Name[32] = {};
    std::map<uint32_t, KStallPrice> m_Prices;
    KStallGoodsList m_Viewed;
};

extern KPlayerStall g_PlayerStall;

class KStallMgr final : public IKManager {
public:
    const char* GetName() override { return "Stall"; }
    int Init() override { return 1; }
    int Release() override { return 1; }
    // A whole 0x96 message; 1 when its type was handled.
    int ProcessMessage(void* packet, int length) override;

private:
    void OnStallOpened(const uint8_t* packet, uint32_t length);
    void OnStallGoods(const uint8_t* packet, uint32_t length);
    void OnOwnStallPrices(const uint8_t* packet, uint32_t length);
};

extern KStallMgr g_StallMgr;
