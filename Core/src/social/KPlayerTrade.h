// A trade or a wager with another player: the player's invitations, answers,
// offers and confirmation (client packet 0x67), and the server's trade
// messages (0x7C).  The own box (room 7) names items that stay in the bag;
// the other side's box (room 8) holds temporary copies of its offer.  Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/CoreRecords.h"

class KPlayerTrade {
public:
    enum { KIND_NONE = 0, KIND_TRADE = 1, KIND_WAGER = 2 };
    static constexpr int BOX_WIDTH = 5, BOX_HEIGHT = 3;
    // The fixed addend of the confirmation's check value, shared with the server.
    static constexpr uint32_t CHECK_ADDEND = 0x5A3C96E1u;

    // Ends the exchange: its words and both boxes.
    void Reset();
    // The exchange's words only (kind, money, code, partner).
    void Forget();
    bool IsTrading() const;

    // --- requests
    int Invite(const KUiPlayerRef* target, int kind);
    int Reply(const KUiPlayerRef* inviter, int kind, int answer);
    int PutItem(const KUiObjectDesc* object);
    int SendMoney(int amount);
    int SendOffer(int ownMoney);
    int SendConfirm(int otherMoneyShown, int hand);
    int SendCancel();
    uint32_t CheckValue(int otherMoneyShown) const;

    // --- the server's trade message (the whole message)
    void OnPacket(const uint8_t* message, uint32_t size);

    // The exchange code in base 36, least significant digit first.
    static std::string CodeText(uint32_t code);

    int m_nKind = KIND_NONE;
    int m_nOtherMoney = 0;
    uint32_t m_dwCode = 0;
    uint32_t m_dwPartner = 0;

private:
    void OnInvited(uint32_t npcId, int kind);
    void OnRefused(int kind, uint32_t npcId);
    void OnAccepted(uint32_t npcId, int kind);
    void OnItemChanged(const uint8_t* record, int x, int y, int side);
    void OnMoneyChanged(int amount, int side);
    void OnOfferLocked(uint32_t code, const uint8_t* entries, int count);
    void OnResult(int kind, int result);
    void OnCancelled(int kind, int completed);
    void DropOtherItems();
    void TakeOutOther(int item, int x, int y);
    int PlaceOther(const uint8_t* record, int x, int y);
    void SendCancelRequest();
};

KPlayerTrade& g_PlayerTrade();
