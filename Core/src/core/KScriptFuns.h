// The client script functions every world script receives (the table is
// g_GameClientScriptFuns, in assembly/KScriptFunsTable.cpp) and the conventions they
// share: arguments by position, numbers truncated to 32 bits (absent: 0),
// absent strings null; the player is the one of the script global
// PlayerIndex, valid only when it is 1 and its character is bound; an item
// comes from the first argument when a function is given more arguments
// than the ones it lists after the optional item, else from ItemIndex.  No
// function raises a script error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/KLuaScript.h"

class KPlayer;
class KNpc;

namespace scriptfn {

constexpr int kFunctionCount = 111;

// Arguments.
int Count(lua_State* L);
bool IsNumber(lua_State* L, int i);
bool IsString(lua_State* L, int i);  // a string proper (numbers are not)
bool IsTable(lua_State* L, int i);
// The number truncated to 32 bits (wrapping like an unsigned conversion);
// 0 when absent or not a number.
int32_t Int(lua_State* L, int i);
// The string (numbers converted), null when neither; `out` cut to `limit`
// bytes.
const char* Str(lua_State* L, int i);
std::string Text(lua_State* L, int i, size_t limit);

// Results.
int PushNumber(lua_State* L, double value);
template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
int Push(lua_State* L, T value) {
    return PushNumber(L, static_cast<double>(value));
}
int Push(lua_State* L, const char* text);
int PushNil(lua_State* L);

// The script globals of the call's context.
int GlobalInt(lua_State* L, const char* name, int nilValue);

// The valid player of the call, else null; `npc` receives its character.
KPlayer* Player(lua_State* L, KNpc** npc = nullptr);
// The item of the call (1..3999), or -1; `shift` becomes 1 when the item
// was taken from argument 1 (the listed arguments then start at 2).
int Item(lua_State* L, int listed, int* shift);

// Stores the script id of the call (ScriptID) in the player's character as
// the script that receives the answers.
void StoreScriptId(lua_State* L, KNpc& npc);

// The functions, by family (assembly/KScriptFunsUi.cpp, KScriptFunsPlayer.cpp,
// KScriptFunsItem.cpp; core/KScriptFunsFiles.cpp).
int Say(lua_State* L);
int Say2(lua_State* L);
int Say3(lua_State* L);
int AskString(lua_State* L);
int AskNumber(lua_State* L);
int Talk(lua_State* L);
int GetTaskTemp(lua_State* L);
int SetTaskTemp(lua_State* L);
int Message(lua_State* L);
int GetBit(lua_State* L);
int SetBit(lua_State* L);
int GetTaskBit(lua_State* L);
int GetByte(lua_State* L);
int SetByte(lua_State* L);
int GetTaskByte(lua_State* L);
int Include(lua_State* L);
int PutMessage(lua_State* L);
int AddNews(lua_State* L);
int AddNewsEx(lua_State* L);
int AddTimeNews(lua_State* L);
int AddTimeNewsEx(lua_State* L);
int AddCountNews(lua_State* L);
int AddCountNewsEx(lua_State* L);
int Msg2Player(lua_State* L);
int SetItemBaseMaxValue(lua_State* L);
int SetItemExtTip(lua_State* L);
int AddTaskNote(lua_State* L);
int UiCallServerScript(lua_State* L);
int UiScriptCallBack(lua_State* L);
int Nothing(lua_State* L);
int ExitGame(lua_State* L);
int GetTime(lua_State* L);
int GetTimeDesc(lua_State* L);
int GetSubWorldTime(lua_State* L);
int TabFile_Load(lua_State* L);
int TabFile_UnLoad(lua_State* L);
int TabFile_GetColumCount(lua_State* L);
int TabFile_GetRowCount(lua_State* L);
int TabFile_GetCell(lua_State* L);
int IniFile_Load(lua_State* L);
int IniFile_UnLoad(lua_State* L);
int IniFile_GetData(lua_State* L);
int IniFile_SetData(lua_State* L);
int IniFile_SaveFile(lua_State* L);
int GetWorldPos(lua_State* L);
int GetNpcWorldPos(lua_State* L);
int GetWorldName(lua_State* L);
int GetSex(lua_State* L);
int GetPlayerLevel(lua_State* L);
int GetExp(lua_State* L);
int GetCurCamp(lua_State* L);
int GetFactionId(lua_State* L);
int GetLife(lua_State* L);
int SetLife(lua_State* L);
int GetMana(lua_State* L);
int IsDead(lua_State* L);
int GetFightState(lua_State* L);
int GetCash(lua_State* L);
int GetExtBagState(lua_State* L);
int GetExtRepState(lua_State* L);
int GetTask(lua_State* L);
int GetPK(lua_State* L);
int GetPKState(lua_State* L);
int IsCanAddSkill(lua_State* L);
int HaveSkill(lua_State* L);
int GetSkillState(lua_State* L);
int ClearCDTime(lua_State* L);
int GuildGetId(lua_State* L);
int GetCurPartner(lua_State* L);
int GetItemID(lua_State* L);
int GetItemName(lua_State* L);
int CountFreeBagCell(lua_State* L);
int GetItemCountInBags(lua_State* L);
int GetItemCountInReps(lua_State* L);
int GetItemInBags(lua_State* L);
int GetItemProp(lua_State* L);
int GetItemOrgValue(lua_State* L);
int GetItemValue(lua_State* L);
int GetItemStackCount(lua_State* L);
int GetItemCurDur(lua_State* L);
int IsBindItem(lua_State* L);
int IsBindByBindType(lua_State* L);
int GetItemTimeOut(lua_State* L);
int GetItemLockState(lua_State* L);
int GetItemEnhParam(lua_State* L);
int GetItemEnhTimes(lua_State* L);
int GetItemVersion(lua_State* L);
int GetItemRandSeed(lua_State* L);
int GetItemGenInfo(lua_State* L);
int GetItemRandomMA(lua_State* L);
int GetItemRandomBase(lua_State* L);
int GetItemReqAttrib(lua_State* L);
int GetItemBaseAttrib(lua_State* L);
int GetItemRandMASS(lua_State* L);
int GetItemExtParam(lua_State* L);
int GetMagicValue(lua_State* L);
int MagicName2Id(lua_State* L);
int ReloadScript(lua_State* L);
int PlayMusic(lua_State* L);
int OpenURL(lua_State* L);

// A relative path inside the game folder: no drive, no parent, dot or empty
// part, no forward slash, no control byte, at most 259 bytes.
bool IsSafeGamePath(const std::string& path);

// Forgets the tab and ini files that scripts loaded (the world's reset).
void ClearScriptFiles();

}  // namespace scriptfn

extern const TLua_Funcs g_GameClientScriptFuns[scriptfn::kFunctionCount];
