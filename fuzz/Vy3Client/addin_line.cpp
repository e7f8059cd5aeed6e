// Bytes received from an add-in: cut into lines and run in the add-in
// environment.  Whatever arrives, the lines stay within the limit, the UI's
// command table is not reached, and a following line still runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/KAddinServer.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string pending(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    const bool ok = TakeAddinLines(pending, ADDIN_LINES_PER_POLL, &lines);
    if (lines.size() > static_cast<size_t>(ADDIN_LINES_PER_POLL)) std::abort();
    for (const std::string& line : lines) {
        if (line.empty() || line.size() > ADDIN_LINE_MAX) std::abort();
        if (line.find('\0') != std::string::npos || line.find('\n') != std::string::npos) std::abort();
    }
    if (ok && pending.find_first_of(std::string("\n\0", 2)) == std::string::npos && pending.size() > ADDIN_LINE_MAX)
        std::abort();
    Shortcut_ClearCommands();
    for (const std::string& line : lines) RunAddinLine(line.c_str(), 7);
    if (Shortcut_GetCount() != 0) std::abort();
    // The state still runs lines after whatever ran before.
    App().UiContext().ForgetConnection(7);
    RunAddinLine("RegisterEvent(\"fuzz\", 1)", 7);
    if (App().UiContext().GetEventConnection("fuzz") != 7) std::abort();
    App().UiContext().ForgetConnection(7);
    return 0;
}
