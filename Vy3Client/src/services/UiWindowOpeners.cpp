#include "services/UiWindowOpeners.h"

constinit KUiWindowOpeners g_UiWindowOpeners{};
