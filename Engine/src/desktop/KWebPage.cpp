/*
 * Hands a web address to the platform's opener, logs a refused address and shows a message box
 * when no opener is found.
 */
#include "engine/KWebPage.h"

#include "engine/KDebug.h"
#include "platform/Desktop.h"

void g_OpenUrl(const char* address) {
    if (!address) return;
    switch (plat::OpenUrl(address)) {
    case plat::OpenUrlResult::Started:
        break;
    case plat::OpenUrlResult::Refused:
        g_DebugLog("g_OpenUrl: not a web address, not opened");
        break;
    case plat::OpenUrlResult::NoOpener:
        g_ShowMessageBox("System", "Can't Find WebBrower!!!");
        break;
    }
}
