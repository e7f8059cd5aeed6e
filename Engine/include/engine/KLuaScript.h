// The engine's script object: one script-runtime state per object, with typed
// stack access, calls of script functions by name with a format of argument
// letters, registration of native functions, loading of script files from
// disk or packages, and uniform error reports:
//   "_ScriptError %d. (%s) \n"      standard error and the debug log
//   "_ScriptError %d:[%d] (%s) \n"  standard error only
// No operation raises an error into its caller.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "engine/KScript.h"
#include "scriptrun/Scriptrun.h"

// One entry of a deliverable's table of script functions.
struct TLua_Funcs {
    const char* name;
    lua_CFunction func;
};

// Argument letters of the call operations:
//   d int, n double, s const char*, f lua_CFunction, p void* (light user data),
//   v int stack index (a copy of that value), N nil; other letters are skipped.
class KLuaScript : public KScript {
public:
    // Types as GetType reports them.  Booleans read as the runtime's old
    // interface reads them (true a number, false nil) and light user data as
    // user data, so 1 and 2 are never produced.
    enum KE_DATA_TYPE {
        DATATYPE_NONE = -1,
        DATATYPE_NIL = 0,
        DATATYPE_NUMBER = 3,
        DATATYPE_STRING = 4,
        DATATYPE_TABLE = 5,
        DATATYPE_FUNCTION = 6,
        DATATYPE_USER = 7,
    };

    // Opens a state (without libraries); the argument is not used.
    KLuaScript();
    explicit KLuaScript(int stackSize);
    ~KLuaScript() override;
    // One state has one owner: a script is not copyable.
    KLuaScript(const KLuaScript&) = delete;
    KLuaScript& operator=(const KLuaScript&) = delete;

    // Opens a state when there is none, then the base, io, string and math
    // libraries.  0 only when no state could be opened.
    int Init() override;
    // Closes the state.
    void Exit() override;
    // Calls the script's global function "main".
    int Execute() override;
    int CallFunction(const char* name, int results, const char* format, ...) override;
    // `function` is a lua_CFunction.
    int RegisterFunction(const char* name, void* function) override;
    virtual void SetScriptName(const char* name);

    int RegisterFunction(const char* name, lua_CFunction function);
    int RegisterFunctions(const TLua_Funcs* table, int count);
    template <size_t N>
    int RegisterFunctions(const TLua_Funcs (&table)[N]) {
        return RegisterFunctions(table, static_cast<int>(N));
    }

    int Stop();
    int Resume();
    void Clear() {}
    int IsRunning() const { return m_bRunning; }
    lua_State* GetLuaState() const { return m_LuaState; }
    // Pointers travel as light user data: there is no user tag (always 0).
    int GetUserTag() const { return m_UserTag; }
    const char* GetScriptName() const { return m_szScriptName; }

    // Compiles the buffer and leaves the chunk on the stack; 0 on failure.
    int LoadBuffer(const void* buffer, size_t size);
    // Runs the chunk on the stack top.
    int ExecuteCode();
    // Loads and runs a script file: from the packages only when packageOnly,
    // else the loose file first.  The stack top is restored.
    int DoFile(const char* path, int packageOnly = 0);
    // Compiles and runs a file in any state; the stack top is restored.
    static int IncludeFile(lua_State* state, const char* path, int packageOnly);
    int Activate() {
        Execute();
        return 1;
    }

    int CallGlobalFunction(const char* name, int results, const char* format, ...);
    int CallGlobalFunctionV(const char* name, int results, const char* format, va_list args);
    // The table name is not used: the function is the global of that name.
    int CallTableFunction(const char* table, const char* name, int results, const char* format, ...);
    int CallTableFunctionV(const char* table, const char* name, int results, const char* format, va_list args);
    // Calls the function below `arguments` values, keeping `results` results.
    int DoCall(int results, int arguments);

    int GetTopIndex() const;
    int SetTopIndex(int index);
    // Removes n values.
    void PopStack(int n);
    void SafeCallBegin(int* top);
    void SafeCallEnd(int top);

    int GetType(int index) const;
    bool IsNil(int i) const { return GetType(i) == DATATYPE_NIL; }
    bool IsNumber(int i) const { return GetType(i) == DATATYPE_NUMBER; }
    bool IsString(int i) const { return GetType(i) == DATATYPE_STRING; }
    bool IsTable(int i) const { return GetType(i) == DATATYPE_TABLE; }
    bool IsFunction(int i) const { return GetType(i) == DATATYPE_FUNCTION; }
    bool IsUser(int i) const { return GetType(i) == DATATYPE_USER; }
    bool IsNone(int i) const { return GetType(i) == DATATYPE_NONE; }
    // The number at index truncated to int (saturated at the int range);
    // report 10 and 0 when it is not a number.
    int GetInt(int index);
    int GetBool(int index) { return GetInt(index); }
    double GetNum(int index);
    // The string at index (numbers are converted); report 11 and null when it
    // is neither.
    const char* GetStr(int index);
    // Reads the last strlen(format) values: d int*, n double*, s const char**.
    int GetValuesFromStack(const char* format, ...);

    int PushNumber(double value);
    int PushString(const char* text);
    int PushBool(int value);
    int PushTable();
    int CreateTable();
    int ModifyTable(const char* name);
    int GetGlobal(const char* name);
    void SetGlobalName(const char* name);
    // Pushes table[i] (raw); nil and 0 when the index holds no table.
    int GetTableIndex(int table, int i);
    // Pops the top value into table[i] (raw) of the table just below it; the
    // value is popped and 0 given when there is no table there.
    int SetTableIndex(int i);
    int SetTableField(int table, const char* name, double value);
    void SetTableMember(int table, int key, int value);
    void SetTableMember(int table, int key, double value);
    void SetTableMember(int table, int key, lua_CFunction value);
    void SetTableMember(int table, int key, const char* value);
    void SetTableMember(int table, const char* key, int value);
    void SetTableMember(int table, const char* key, double value);
    void SetTableMember(int table, const char* key, lua_CFunction value);
    void SetTableMember(int table, const char* key, const char* value);

    // The report lines.
    void ScriptError(int code);
    void ScriptError(int code, int status);

private:
    int PushArguments(const char* format, va_list args);
    int AbsIndex(int index) const;

    int m_bRunning = 0;
    char m_szScriptName[100] = {};
    int m_UserTag = 0;
    lua_State* m_LuaState = nullptr;
};

// Restores the stack top of a script when it goes out of scope.
class KScriptSafeCall {
public:
    explicit KScriptSafeCall(KLuaScript* script);
    explicit KScriptSafeCall(KLuaScript& script) : KScriptSafeCall(&script) {}
    ~KScriptSafeCall();
    KScriptSafeCall(const KScriptSafeCall&) = delete;
    KScriptSafeCall& operator=(const KScriptSafeCall&) = delete;
    int GetBeginTopIndex() const { return m_nBeginTopIndex; }
    // Restores now (once).
    void Restore();

private:
    KLuaScript* m_pScript;
    int m_nBeginTopIndex;
};
