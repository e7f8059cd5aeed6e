// The old tag functions and the old call and line hooks.
//
// Tags are metatables: newtag makes a tag with a metatable of its own, settag
// gives a table that metatable, and settagmethod stores the method in the
// metatable field of its event.  They are script code, so every call of them
// and of the methods is counted like any other script instruction.
//
// setcallhook and setlinehook put their function on the state's debug hook
// beside the hook that the host may have set (the host's work budget counts
// instructions there).  The hook function runs in a thread of its own, so the
// host's instruction count keeps running inside it (a hook of the thread that
// raised the event runs with hooks off); each call of it is also charged as
// native work to the state's work meter.  While a hook function runs, no
// further call or line hook is called.
#include <cstring>
#include <new>

#include "Internal.h"

using namespace scriptrun::detail;

namespace {

const char kTagCode[] = R"LUA(
local setmetatable, getmetatable, type, error, pairs, tostring, rawequal =
  setmetatable, getmetatable, type, error, pairs, tostring, rawequal
local TABLE_TAG = 4
local typeTags = { userdata = 0, ["nil"] = 1, number = 2, string = 3, table = 4, ["function"] = 5, thread = 0 }
local fields = {
  index = "__index", gettable = "__index", settable = "__newindex", add = "__add", sub = "__sub",
  mul = "__mul", div = "__div", pow = "__pow", unm = "__unm", lt = "__lt", concat = "__concat",
  ["function"] = "__call",
}
-- Events whose methods the runtime could not call when the old one did.
local refused = { gc = true, getglobal = true, setglobal = true }
local tags, tagOfMeta, lastTag = {}, setmetatable({}, { __mode = "k" }), 5

local function checkevent(event, level)
  if refused[event] then error("`" .. event .. "' tag methods are not supported", level + 1) end
  if not fields[event] then error("`" .. tostring(event) .. "' is not a valid event name", level + 1) end
  return fields[event]
end

local function usertag(t, level)
  local entry = type(t) == "number" and tags[t]
  if not entry then error("invalid tag " .. tostring(t), level + 1) end
  return entry
end

-- The metatable field of an event: "index" and "gettable" share one; the
-- one set last wins, and clearing it gives the other back.
local function refresh(entry, field)
  local m = entry.methods
  if field == "__index" then
    entry.meta.__index = m.gettable or m.index
  elseif field == "__unm" then
    local f = m.unm
    entry.meta.__unm = f and function(a) return f(a, nil) end
  else
    for event, name in pairs(fields) do
      if name == field then entry.meta[field] = m[event] end
    end
  end
end

function newtag()
  lastTag = lastTag + 1
  local entry = { methods = {}, meta = {} }
  tags[lastTag] = entry
  tagOfMeta[entry.meta] = lastTag
  return lastTag
end

function tag(v)
  if type(v) == "table" then
    local mt = getmetatable(v)
    if mt ~= nil and tagOfMeta[mt] then return tagOfMeta[mt] end
  end
  if type(v) == "boolean" then return v and typeTags.number or typeTags["nil"] end
  return typeTags[type(v)]
end

function settag(t, newTag)
  if type(t) ~= "table" then error("table expected", 2) end
  if rawequal(newTag, TABLE_TAG) then
    setmetatable(t, nil)
  else
    setmetatable(t, usertag(newTag, 2).meta)
  end
  return t
end

function settagmethod(tagNumber, event, method)
  local entry = usertag(tagNumber, 2)
  local field = checkevent(event, 2)
  if method ~= nil and type(method) ~= "function" then error("function or nil expected", 2) end
  local old = entry.methods[event]
  entry.methods[event] = method
  refresh(entry, field)
  return old
end

function gettagmethod(tagNumber, event)
  local entry = usertag(tagNumber, 2)
  checkevent(event, 2)
  return entry.methods[event]
end

function copytagmethods(to, from)
  local target, source = usertag(to, 2), usertag(from, 2)
  for event in pairs(fields) do
    target.methods[event] = source.methods[event]
  end
  for _, field in pairs(fields) do refresh(target, field) end
  return to
end
)LUA";

// ---- hooks -------------------------------------------------------------------

char g_stateKey;
char g_callKey;
char g_lineKey;
char g_threadKey;

// Per state: the host's hook (its function and events) and what the script set.
struct HookState {
    lua_Hook host = nullptr;
    int hostMask = 0;
    bool call = false;
    bool line = false;
    bool running = false;  // a script hook function is running
};

HookState* FindHookState(lua_State* L) {
    lua_pushlightuserdata(L, &g_stateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* hs = static_cast<HookState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return hs;
}

void Dispatch(lua_State* L, lua_Debug* ar);

// Puts the dispatcher on the thread for the host's events and the script's,
// keeping the instruction count the host asked for.  Without script hooks the
// host's hook goes back as it was.
void Install(lua_State* L, const HookState& hs, int count) {
    const int mask = hs.hostMask | (hs.call ? LUA_MASKCALL | LUA_MASKRET : 0) | (hs.line ? LUA_MASKLINE : 0);
    if (!hs.call && !hs.line)
        lua_sethook(L, hs.host, hs.hostMask, count);
    else
        lua_sethook(L, Dispatch, mask, count);
}

// When the host has put its own hook on the thread since, that becomes the
// host's hook and the dispatcher goes back on top of it.
void Rewrap(lua_State* L, HookState& hs) {
    lua_Hook current = lua_gethook(L);
    if (current == Dispatch) return;
    hs.host = current;
    hs.hostMask = current ? lua_gethookmask(L) : 0;
    Install(L, hs, lua_gethookcount(L));
}

// The thread the hook functions run in, kept for the next call after one
// that returned; a new one after an error or a yield.
lua_State* PushHookThread(lua_State* L) {
    lua_pushlightuserdata(L, &g_threadKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TTHREAD) return lua_tothread(L, -1);
    lua_pop(L, 1);
    lua_State* co = lua_newthread(L);
    lua_pushlightuserdata(L, &g_threadKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return co;
}

// Runs the script's hook function with one argument (at the top of L's
// stack) in the hook thread; an error there is raised again here.
void RunHookFunction(lua_State* L, HookState& hs, const char* key) {
    lua_State* co = PushHookThread(L);
    lua_sethook(co, Dispatch, lua_gethookmask(L), lua_gethookcount(L));
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -3);  // the argument
    lua_xmove(L, co, 2);
    hs.running = true;
    int status;
    {
        RunningScope running(co);
        status = lua_resume(co, 1);
    }
    hs.running = false;
    if (status != 0) {
        lua_pushlightuserdata(L, &g_threadKey);
        lua_pushnil(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
        if (status != LUA_YIELD) {
            lua_xmove(co, L, 1);
            lua_error(L);
        }
    }
    lua_settop(co, 0);
    lua_pop(L, 2);  // the thread and the argument
}

void Dispatch(lua_State* L, lua_Debug* ar) {
    HookState* hs = FindHookState(L);
    if (!hs) return;
    const int eventMask = ar->event == LUA_HOOKCOUNT  ? LUA_MASKCOUNT
                          : ar->event == LUA_HOOKLINE ? LUA_MASKLINE
                          : ar->event == LUA_HOOKCALL ? LUA_MASKCALL
                                                      : LUA_MASKRET;
    if (hs->host && (hs->hostMask & eventMask)) {
        hs->host(L, ar);
        Rewrap(L, *hs);
    }
    if (eventMask == LUA_MASKCOUNT || hs->running) return;
    const char* key = nullptr;
    if (eventMask == LUA_MASKLINE && hs->line) {
        key = &g_lineKey;
        lua_pushinteger(L, ar->currentline);
    } else if (eventMask != LUA_MASKLINE && hs->call) {
        key = &g_callKey;
        lua_pushstring(L, eventMask == LUA_MASKCALL ? "call" : "return");
    }
    if (!key) return;
    if (!ChargeWork(L, 1)) {
        PushSilentError(L);
        lua_error(L);
    }
    RunHookFunction(L, *hs, key);
}

// setcallhook(f) / setlinehook(f): f, or nil to remove; gives the old one.
int SetHook(lua_State* L, char* key, bool HookState::*flag) {
    lua_settop(L, 1);
    if (!lua_isnil(L, 1) && !lua_isfunction(L, 1)) return luaL_argerror(L, 1, "function expected");
    HookState* hs = FindHookState(L);
    if (!hs) {
        lua_pushlightuserdata(L, &g_stateKey);
        void* block = lua_newuserdata(L, sizeof(HookState));
        hs = new (block) HookState;
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);  // the old function, the result
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    Rewrap(L, *hs);
    hs->*flag = lua_isfunction(L, 1);
    Install(L, *hs, lua_gethookcount(L));
    return 1;
}

int SetCallHook(lua_State* L) { return SetHook(L, &g_callKey, &HookState::call); }
int SetLineHook(lua_State* L) { return SetHook(L, &g_lineKey, &HookState::line); }

}  // namespace

namespace scriptrun::detail {

void OpenTagsAndHooks(lua_State* L) {
    if (luaL_loadbuffer(L, kTagCode, std::strlen(kTagCode), "=tags") != 0) lua_error(L);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, SetCallHook);
    lua_setglobal(L, "setcallhook");
    lua_pushcfunction(L, SetLineHook);
    lua_setglobal(L, "setlinehook");
}

void KeepScriptHooks(lua_State* L) {
    if (!lua_checkstack(L, 1)) return;
    if (HookState* hs = FindHookState(L)) Rewrap(L, *hs);
}

}  // namespace scriptrun::detail
