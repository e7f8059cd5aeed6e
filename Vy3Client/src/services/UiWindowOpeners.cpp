#include "services/UiWindowOpeners.h"

#include "context/KAppContext.h"

// The program's own table, all null until the windows fill it at start-up.
KUiWindowOpeners& KAppContext::WindowOpeners() const {
    static constinit KUiWindowOpeners openers{};
    return m_pWindowOpeners ? *m_pWindowOpeners : openers;
}
