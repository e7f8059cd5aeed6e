// The one entry through which the game program's own code hands the system
// message centre a message (through the window registry).
#include "services/KUiSysMsg.h"

#include <algorithm>
#include <cstdio>

#include "services/UiWindowRegistry.h"

bool UiShowSystemMessage(const char* text, int group, int kind, int priority, const void* extra,
                         size_t extraLength) {
    KSysMsgLine line{};
    std::snprintf(line.text, sizeof line.text, "%s", text ? text : "");
    line.group = static_cast<uint8_t>(group);
    line.kind = static_cast<uint8_t>(kind);
    line.priority = static_cast<uint8_t>(priority);
    line.extraLength = static_cast<uint8_t>(extra ? std::min<size_t>(extraLength, 255) : 0);
    return UiCall<UIOP(KUiSysMsgCentre, AddSystemMessage)>(&line, line.extraLength ? extra : nullptr) != 0;
}
