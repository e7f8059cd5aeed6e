// The plug-in's one export.
#include <new>

#include "KRepresentShell2.h"

extern "C" __attribute__((visibility("default"))) iRepresentShell* CreateRepresentShell() {
    return new (std::nothrow) KRepresentShell2();
}
