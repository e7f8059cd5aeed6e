// The game program's context: the one object that holds what the whole
// program shares (the world library's shell, the presentation, the music,
// the client states, the hooks into the user interface, the chat filter and
// the running application).  It exists for the whole run and is never null;
// what it hands out is never null either: where nothing is installed yet (or
// any more), an idle stand-in answers; for example before the world library
// is loaded and after it is released, Core() is a shell that does nothing and
// answers 0.  The lower layers declare here what they ask of the program;
// app/ implements it and installs it.
//
// The parts whose types belong to the layers above the context (the gateway
// login and the network agent of net/, the UI context and the window
// openers' table of services/) are named here by a forward declaration
// only.  Each such accessor is defined in its type's own source file
// (Login() in net/KLogin.cpp, NetAgent() in net/KNetConnectAgent.cpp,
// UiContext() in services/KUiContext.cpp, WindowOpeners() in
// services/UiWindowOpeners.cpp), beside the object the program uses for its
// whole run; so they are never null and the context includes nothing above
// it.  Main thread only.
#pragma once

#include "context/KState.h"

class iCoreShell;
class iRepresentShell;
class KMusic;
class KUiHooks;
class KLogin;
class KNetConnectAgent;
class KUiContext;
struct KUiWindowOpeners;

// Checks the texts the player types for others.
class KTextCheck {
public:
    // 1 when the text may be sent, 0 when it holds a forbidden expression
    // (or no filter exists).
    virtual int CheckText(const char* text) = 0;

protected:
    ~KTextCheck() = default;
};

// What the lower layers ask of the running application: its interface
// configuration and its main window.  Without an application, the defaults.
class KAppProgram {
public:
    // The interface version and UiMode letter ("\ui\<version><mode>").
    virtual int GetUiVersion() const { return 1; }
    virtual char GetUiModeLetter() const { return 'a'; }
    virtual int GetFullScreen() const { return 0; }
    // The size of the current UiMode; false when there is none.
    virtual bool GetModeSize(int* /*width*/, int* /*height*/) const { return false; }
    // Hides the main window, showing the title given where it is hidden to.
    virtual void HideMainWindow(const char* /*title*/) {}

protected:
    ~KAppProgram() = default;
};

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

    // The client states and the walk between them.
    KStateMachine& States() { return m_States; }

    // What the program asks of the user interface: until the game's hooks
    // are installed, an object whose every operation is harmless.
    KUiHooks& Hooks() const { return *m_pHooks; }
    bool HasHooks() const;
    // Installs hooks (not owned); null puts back the harmless ones.
    void SetHooks(KUiHooks* hooks);

    // The chat filter; until one is installed, a check that lets no text
    // through (as a filter that could not be made).
    KTextCheck& ChatFilter() const { return *m_pChatFilter; }
    // True while a filter is installed.
    bool HasChatFilter() const;
    // Installs the filter (not owned); null puts back the idle check.
    void SetChatFilter(KTextCheck* filter);

    // The running application; outside its life, one that answers the
    // defaults and has no window.
    KAppProgram& Program() const { return *m_pProgram; }
    // Installs the application (not owned); null puts back the idle one.
    void SetProgram(KAppProgram* program);

    // The gateway login (net/KLogin.h).
    KLogin& Login() const;
    // The network agent: the connections to the gateway and the game server
    // (net/KNetConnectAgent.h).
    KNetConnectAgent& NetAgent() const;
    // The UI context: theme, per-user folders and settings, operation modes,
    // add-in registrations (services/KUiContext.h).
    KUiContext& UiContext() const;
    // The table through which the services reach the windows' own openers
    // (services/UiWindowOpeners.h): the program's own, filled by the windows
    // at start-up, unless another is installed.
    KUiWindowOpeners& WindowOpeners() const;
    // Installs another openers' table (not owned; tests); null puts back the
    // program's own.
    void SetWindowOpeners(KUiWindowOpeners* openers) { m_pWindowOpeners = openers; }

private:
    iCoreShell* m_pCore;
    iRepresentShell* m_pRepresent;
    KMusic* m_pMusic;
    KStateMachine m_States;
    KUiHooks* m_pHooks;
    KTextCheck* m_pChatFilter;
    KAppProgram* m_pProgram;
    KUiWindowOpeners* m_pWindowOpeners = nullptr;
};

// The program's one context.
KAppContext& App();
