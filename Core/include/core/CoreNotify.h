// The notifications that the world library sends to the game program,
// generated from CoreNotifyList.inc: their ids, the interface the game
// program implements (one function a notification, with the payload's
// types), and the dispatcher that turns the boundary's integer form
// (IClientCallback::OnCoreNotify) back into the typed call.  A parameter
// that points to a record points to the sender's memory, valid only during
// the call.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/CoreWord.h"

struct KUiObjectDesc;
struct KUiTeamInfo;
struct KUiChatRecord;
struct KUiPlayerEntry;
struct KUiPrivateLine;
struct KUiValuePair;
struct KRankRecord;
struct KUiTerritoryPlayer;
struct KUiTerritoryData;
struct KUiTerritoryListHead;
struct KUiTerritoryMember;
struct KBattleReportRow;
struct KBattleReportHeader;

enum CORE_NOTIFY_ID {
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) ID = NUMBER,
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY
};

// One function a notification; each answers what OnCoreNotify answers.
class ICoreNotify {
public:
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) virtual int On##NAME(A, B) = 0;
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY

protected:
    ~ICoreNotify() = default;
};

// Payloads become words of the boundary and back where the shell's do.
namespace ntf {
using core_word::FromWord;
using core_word::ToWord;
}  // namespace ntf

// Calls the function of notification `id` on `to` with the two words turned
// back into its types and sets `answer` to its result; false (and `answer`
// untouched) for an id the list does not have.
bool DispatchCoreNotify(ICoreNotify& to, int id, intptr_t param1, intptr_t param2, int& answer);
