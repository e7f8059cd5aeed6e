// The abstract script: the Lua script object and the C-script engine derive
// it.  Every operation has a harmless base behaviour.
#pragma once

class KScript {
public:
    KScript() = default;
    virtual ~KScript() = default;
    virtual int Init() { return 1; }
    virtual void Exit() {}
    // Loads nothing by default.
    virtual int Load(const char* /*name*/) { return 1; }
    virtual int Compile(const char* /*text*/) { return 1; }
    virtual int Execute() { return 1; }
    virtual int CallFunction(const char* /*name*/, int /*results*/, const char* /*format*/, ...) { return 1; }
    virtual int RegisterFunction(const char* /*name*/, void* /*function*/) { return 1; }
};
