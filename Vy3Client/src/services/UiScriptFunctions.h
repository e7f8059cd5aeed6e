// The native functions of the UI script state, and the subsets that the
// replay of saved bindings and the add-in lines may call.
#pragma once

#include <cstdint>

#include "engine/KLuaScript.h"

const TLua_Funcs* UiScriptFunctions();
int UiScriptFunctionCount();
// AddCommand, RegisterFunctionAlias, SetPhrase, AddBlackList.
const TLua_Funcs* UiReplayFunctions();
int UiReplayFunctionCount();
// RegisterEvent, UnregisterEvent, SendEvent, CreateAddinUnit, DeleteAddinUnit.
const TLua_Funcs* UiAddinFunctions();
int UiAddinFunctionCount();

// The connection whose add-in line is running (0: none).
intptr_t UiScript_CurrentAddinConnection();
// Charges work a host function does for the running line; when that spends
// the line's budget the function does not return (the line stops).
void UiScript_Charge(lua_State* L, int64_t units);
void UiScript_SetFreeHandRun(bool on);
bool UiScript_GetFreeHandRun();
