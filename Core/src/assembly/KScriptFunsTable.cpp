// The table of the client script functions, in the order scripts receive
// them, and the helpers every function uses to read its arguments and
// context.
#include <cmath>
#include <cstring>

#include "core/KScriptFuns.h"
#include "core/KScriptMgr.h"
#include "npc/Npc.h"
#include "player/Player.h"

namespace scriptfn {

int Count(lua_State* L) { return lua_gettop(L); }
// This tests the value's own type, so the string "5" is not a number here. The comparison with the
// stack top makes a missing argument fail before its type is asked for; IsString and IsTable work
// the same way.
bool IsNumber(lua_State* L, int i) { return i <= lua_gettop(L) && lua4_type(L, i) == LUA4_TNUMBER; }
bool IsString(lua_State* L, int i) { return i <= lua_gettop(L) && lua4_type(L, i) == LUA4_TSTRING; }
bool IsTable(lua_State* L, int i) { return i <= lua_gettop(L) && lua4_type(L, i) == LUA4_TTABLE; }

int32_t Int(lua_State* L, int i) {
    // A missing, nil, string or table argument reads as 0, so callers that must tell it from a
    // real 0 have to test the type or the argument count themselves.
    if (!IsNumber(L, i)) return 0;
    const double v = lua4_tonumber(L, i);
    // NaN and infinity have no integer value, and converting them would be undefined.
    if (!std::isfinite(v)) return 0;
    // Truncated toward zero, then kept to its low 32 bits, so 4294967295
    // reads as -1 as scripts written for 32-bit words expect.
    const double t = std::trunc(v);
    // The limit lies just under 2^63, about 9.223e18, so the cast to int64_t below stays in range;
    // larger magnitudes read as 0.
    if (t >= 9.2e18 || t <= -9.2e18) return 0;
    // Going through unsigned types makes the wrap to 32 bits well defined: 4294967301 becomes 5,
    // and -1.7, already truncated, becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(t)));
}

// The text belongs to the Lua state and holds only while the value stays on the stack.
// lua_tostring turns a number into a string in place, so IsNumber no longer accepts that argument
// afterwards. Null means the argument is missing or is neither a string nor a number.
const char* Str(lua_State* L, int i) {
    if (i > lua_gettop(L)) return nullptr;
    const int type = lua4_type(L, i);
    if (type != LUA4_TSTRING && type != LUA4_TNUMBER) return nullptr;
    return lua_tostring(L, i);
}

// Returns a copy, so the text outlives the stack value, and gives an empty string where Str gives
// null.
std::string Text(lua_State* L, int i, size_t limit) {
    if (i > lua_gettop(L)) return {};
    const int type = lua4_type(L, i);
    if (type != LUA4_TSTRING && type != LUA4_TNUMBER) return {};
    size_t length = 0;
    const char* s = lua_tolstring(L, i, &length);
    if (!s) return {};
    // Up to the first zero byte, as the C strings the records hold.
    length = strnlen(s, length);
    // The limit counts bytes without a terminating zero: "abcdef" with a limit of 4 gives "abcd".
    return std::string(s, length < limit ? length : limit);
}

int PushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

int Push(lua_State* L, const char* text) {
    // Null becomes an empty string, so a script receives a string in either case.
    lua_pushstring(L, text ? text : "");
    return 1;
}

int PushNil(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

// Despite its name, nilValue is returned for any global that is not a number, a numeric string
// included.
int GlobalInt(lua_State* L, const char* name, int nilValue) {
    lua_getglobal(L, name);
    int value = nilValue;
    if (lua4_type(L, -1) == LUA4_TNUMBER) value = Int(L, lua_gettop(L));
    // Restores the stack height. Callers count and index their arguments after this call, so a
    // value left behind would look like an extra argument.
    lua_pop(L, 1);
    return value;
}

// Finds the player a script call acts for. The script's PlayerIndex global must be 1, the one slot
// used here, and that player must have a character index in 1..255 with a character behind it. On
// failure the result is null and npc is left untouched, so callers initialise it themselves.
KPlayer* Player(lua_State* L, KNpc** npc) {
    if (GlobalInt(L, "PlayerIndex", 0) != 1) return nullptr;
    KPlayer& player = g_Player[1];
    if (player.m_nIndex < 1 || player.m_nIndex > 255) return nullptr;
    KNpc* n = g_GetNpc(player.m_nIndex);
    if (!n) return nullptr;
    if (npc) *npc = n;
    return &player;
}

int Item(lua_State* L, int listed, int* shift) {
    int index;
    // The number of arguments alone decides. With more than listed, argument 1 is the item even
    // when it is not a number; it then reads as 0 and the result is -1, with no second try through
    // ItemIndex.
    if (Count(L) > listed) {
        index = Int(L, 1);
        if (shift) *shift = 1;
    } else {
        index = GlobalInt(L, "ItemIndex", -1);
        if (shift) *shift = 0;
    }
    // Slot 0 is never returned, so callers can test for an index above 0 and then use it directly
    // on g_Item.
    return index >= 1 && index <= 3999 ? index : -1;
}

// Copies the script's ScriptID global into the character, storing 0 when it is not a number. An id
// above 2147483647 survives the signed Int: 4294967295 reads as -1 and is cast back to 0xFFFFFFFF.
void StoreScriptId(lua_State* L, KNpc& npc) {
    lua_getglobal(L, "ScriptID");
    uint32_t id = 0;
    if (lua4_type(L, -1) == LUA4_TNUMBER) id = static_cast<uint32_t>(Int(L, lua_gettop(L)));
    lua_pop(L, 1);
    npc.m_dwActionScriptId = id;
}

}  // namespace scriptfn

using namespace scriptfn;

// Pairs each script name with its C function. Several names share one function: Require runs
// Include, and each Local news name runs the same code as its Global twin. Names bound to Nothing
// stay callable, so scripts that use them do not fail on an undefined function. The array has
// kFunctionCount entries: one too many stops the build, while one too few leaves an empty entry at
// the end, so the count must change together with the list.
const TLua_Funcs g_GameClientScriptFuns[kFunctionCount] = {
    {"Say", Say},
    {"Say2", Say2},
    {"Say3", Say3},
    {"AskString", AskString},
    {"AskNumber", AskNumber},
    {"Talk", Talk},
    {"GetTaskTemp", GetTaskTemp},
    {"SetTaskTemp", SetTaskTemp},
    {"Message", Message},
    {"GetBit", GetBit},
    {"SetBit", SetBit},
    {"GetTaskBit", GetTaskBit},
    {"GetByte", GetByte},
    {"SetByte", SetByte},
    {"GetTaskByte", GetTaskByte},
    {"Include", Include},
    {"Require", Include},
    {"PutMessage", PutMessage},
    {"AddGlobalNews", AddNews},
    {"AddGlobalNewsEx", AddNewsEx},
    {"AddGlobalTimeNews", AddTimeNews},
    {"AddGlobalTimeNewsEx", AddTimeNewsEx},
    {"AddGlobalCountNews", AddCountNews},
    {"AddGlobalCountNewsEx", AddCountNewsEx},
    {"AddLocalNews", AddNews},
    {"AddLocalNewsEx", AddNewsEx},
    {"AddLocalTimeNews", AddTimeNews},
    {"AddLocalTimeNewsEx", AddTimeNewsEx},
    {"AddLocalCountNews", AddCountNews},
    {"AddLocalCountNewsEx", AddCountNewsEx},
    {"Msg2Player", Msg2Player},
    {"SetItemBaseMaxValue", SetItemBaseMaxValue},
    {"SetItemExtTip", SetItemExtTip},
    {"AddTaskNote", AddTaskNote},
    {"UiCallServerScript", UiCallServerScript},
    {"UiScriptCallBack", UiScriptCallBack},
    {"PlaySound", Nothing},
    {"PlaySprMovie", Nothing},
    {"ExitGame", ExitGame},
    {"GetTime", GetTime},
    {"GetTimeDesc", GetTimeDesc},
    {"GetSubWorldTime", GetSubWorldTime},
    {"TabFile_Load", TabFile_Load},
    {"TabFile_UnLoad", TabFile_UnLoad},
    {"TabFile_GetColumCount", TabFile_GetColumCount},
    {"TabFile_GetRowCount", TabFile_GetRowCount},
    {"TabFile_GetCell", TabFile_GetCell},
    {"IniFile_Load", IniFile_Load},
    {"IniFile_UnLoad", IniFile_UnLoad},
    {"IniFile_GetData", IniFile_GetData},
    {"IniFile_SetData", IniFile_SetData},
    {"IniFile_SaveFile", IniFile_SaveFile},
    {"GetWorldPos", GetWorldPos},
    {"GetNpcWorldPos", GetNpcWorldPos},
    {"GetWorldName", GetWorldName},
    {"GetSex", GetSex},
    {"GetPlayerLevel", GetPlayerLevel},
    {"GetExp", GetExp},
    {"GetCurCamp", GetCurCamp},
    {"GetFactionId", GetFactionId},
    {"GetLife", GetLife},
    {"SetLife", SetLife},
    {"GetMana", GetMana},
    {"IsDead", IsDead},
    {"GetFightState", GetFightState},
    {"GetCash", GetCash},
    {"GetExtBagState", GetExtBagState},
    {"GetExtRepState", GetExtRepState},
    {"GetTask", GetTask},
    {"GetPK", GetPK},
    {"GetPKState", GetPKState},
    {"IsCanAddSkill", IsCanAddSkill},
    {"HaveSkill", HaveSkill},
    {"GetSkillState", GetSkillState},
    {"ClearCDTime", ClearCDTime},
    {"GuildGetId", GuildGetId},
    {"GetCurPartner", GetCurPartner},
    {"GetItemID", GetItemID},
    {"GetItemName", GetItemName},
    {"CountFreeBagCell", CountFreeBagCell},
    {"GetItemCountInBags", GetItemCountInBags},
    {"GetItemCountInReps", GetItemCountInReps},
    {"GetItemInBags", GetItemInBags},
    {"GetItemProp", GetItemProp},
    {"GetItemOrgValue", GetItemOrgValue},
    {"GetItemValue", GetItemValue},
    {"GetItemStackCount", GetItemStackCount},
    {"GetItemCurDur", GetItemCurDur},
    {"IsBindItem", IsBindItem},
    {"IsBindByBindType", IsBindByBindType},
    {"GetItemTimeOut", GetItemTimeOut},
    {"GetItemLockState", GetItemLockState},
    {"GetItemEnhParam", GetItemEnhParam},
    {"GetItemEnhTimes", GetItemEnhTimes},
    {"GetItemVersion", GetItemVersion},
    {"GetItemRandSeed", GetItemRandSeed},
    {"GetItemGenInfo", GetItemGenInfo},
    {"GetItemRandomMA", GetItemRandomMA},
    {"GetItemRandomBase", GetItemRandomBase},
    {"GetItemReqAttrib", GetItemReqAttrib},
    {"GetItemBaseAttrib", GetItemBaseAttrib},
    {"GetItemRandMASS", GetItemRandMASS},
    {"GetItemExtParam", GetItemExtParam},
    {"GetMagicValue", GetMagicValue},
    {"MagicName2Id", MagicName2Id},
    {"ReloadScript", ReloadScript},
    {"ReloadAllScript", Nothing},
    {"PlayMusic", PlayMusic},
    {"FadeInMusic", Nothing},
    {"FadeOutMusic", Nothing},
    {"OpenURL", OpenURL},
};

namespace {
// Built during static initialisation. It stands after the table in the same source file, so the
// table is initialised before its address is used here.
const ClientScriptFunctions kFuns(g_GameClientScriptFuns);
}  // namespace
