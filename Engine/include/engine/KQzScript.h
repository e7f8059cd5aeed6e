// A placeholder script object kept for callers that name it: it holds a state
// pointer and writes nothing.
#pragma once

#include <cstdarg>

struct lua_State;

class KQzScript {
public:
    typedef int (*OutFun)(const char* format, ...);

    int Init(int /*stackSize*/) { return 1; }
    void Exit() {}
    lua_State* GetLuaState() const { return m_pLuaState; }

    static void SetOutFun(OutFun fun) { ms_pOutFun = fun; }
    static void SetOutFormat(const char* split, const char* end);
    static int OutPutErrMsgF(lua_State* state, const char* format, ...);
    static int OutPutErrMsgV(lua_State* state, const char* format, va_list args);
    static int ReleaseAllFreeMemory() { return 1; }
    static void* _Alloc_Fun(void*, void*, unsigned long, unsigned long) { return nullptr; }

    static OutFun ms_pOutFun;
    static const char* ms_szOutSplit;
    static const char* ms_szOutEnd;

private:
    lua_State* m_pLuaState = nullptr;
};
