// The game program's context: the one object that holds what the whole
// program shares (the world library's shell, the presentation, the music,
// the program's state and hooks).  It exists for the whole run and is never
// null; what it hands out is never null either: before the world library is
// loaded and after it is released, Core() is a shell that does nothing and
// answers 0.  Main thread only.
#pragma once

class iCoreShell;
class iRepresentShell;
class KMusic;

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
    // The installed shell, or null while none is (for those that must tell).
    iCoreShell* CoreOrNull() const { return HasCore() ? m_pCore : nullptr; }

    // The presentation (the drawing plug-in's shell); until it is loaded and
    // after it is released, one that draws nothing and answers 0.
    iRepresentShell& Represent() const { return *m_pRepresent; }
    bool HasRepresent() const;
    // Installs the presentation; null puts back the one that draws nothing.
    void SetRepresent(iRepresentShell* shell);
    // The presentation for those that take null as none (the world library).
    iRepresentShell* RepresentOrNull() const { return HasRepresent() ? m_pRepresent : nullptr; }

    // The streamed music of the title screens and the maps; outside the
    // program's run, one that plays nothing.
    KMusic& Music() const { return *m_pMusic; }
    bool HasMusic() const;
    // Installs the music; null puts back the one that plays nothing.
    void SetMusic(KMusic* music);

private:
    iCoreShell* m_pCore;
    iRepresentShell* m_pRepresent;
    KMusic* m_pMusic;
};

// The program's one context.
KAppContext& App();
