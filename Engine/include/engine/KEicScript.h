// The C-script engine: runs a script written in C through an optional
// interpreter library, "eiclib", looked for beside the program on first use.
// When the library is missing only this class is affected: Init gives 0 and
// the other operations do nothing.
#pragma once

#include "engine/KScript.h"

class KEicScript : public KScript {
public:
    KEicScript() = default;
    ~KEicScript() override = default;

    // Loads the library (once for the whole module) and starts the
    // interpreter; 1, or 0 without the library.
    int Init() override;
    // Unloads the library (for every object) when it is loaded.
    void Exit() override;
    // Keeps the script name (79 bytes); 0 without the library.
    int Load(const char* name) override;
    // 1 when the library is loaded, else 0; nothing is compiled.
    int Compile(const char* text) override;
    // 1 when the library is loaded, else 0; nothing is registered.
    int RegisterFunction(const char* name, void* function) override;
    using KScript::Execute;
    // Runs the loaded script with its name as the only argument (argc and
    // argv are not used); 0 without the library.
    int Execute(int argc, char** argv);

    const char* GetScriptName() const { return m_szScriptName; }
    // 1 when the library is loaded.
    static int IsLibraryLoaded();

private:
    char m_szScriptName[80] = {};
};
