/*
 * Defines the shared output settings and two error-output functions that ignore their arguments
 * and return 1.
 */
#include "engine/KQzScript.h"

KQzScript::OutFun KQzScript::ms_pOutFun = nullptr;
const char* KQzScript::ms_szOutSplit = "";
const char* KQzScript::ms_szOutEnd = "";

void KQzScript::SetOutFormat(const char* split, const char* end) {
    // The pointers are stored, not copied, so both texts must outlive their use.
    ms_szOutSplit = split ? split : "";
    ms_szOutEnd = end ? end : "";
}

int KQzScript::OutPutErrMsgF(lua_State*, const char*, ...) { return 1; }

int KQzScript::OutPutErrMsgV(lua_State*, const char*, va_list) { return 1; }
