#include "core/KMiscMgr.h"

KMiscMgr g_MiscMgr;

int KMiscMgr::Init() { return 1; }

int KMiscMgr::Release() { return 1; }
