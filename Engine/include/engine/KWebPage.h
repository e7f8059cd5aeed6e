// Opening a web page in the desktop's browser.
#pragma once

// Opens an http or https address; other addresses are refused.  Without a
// browser opener the message "Can't Find WebBrower!!!" is shown.
void g_OpenUrl(const char* address);
