// The game program's context: the one object that holds what the whole
// program shares (the world library's shell, the presentation, the music,
// the program's state and hooks).  It exists for the whole run and is never
// null; what it hands out is never null either: before the world library is
// loaded and after it is released, Core() is a shell that does nothing and
// answers 0.  Main thread only.
#pragma once

class iCoreShell;

class KAppContext {
public:
    KAppContext();
    KAppContext(const KAppContext&) = delete;
    KAppContext& operator=(const KAppContext&) = delete;

    // The world library's shell.
    iCoreShell& Core() const { return *m_pCore; }
    // True while a real shell is installed.
    bool HasCore() const;
    // Installs the world library's shell; null puts back the one that does
    // nothing.
    void SetCore(iCoreShell* shell);

private:
    iCoreShell* m_pCore;
};

// The program's one context.
KAppContext& App();
