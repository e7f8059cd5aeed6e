#include "npc/KNpcResList.h"

#include "engine/KTabFile.h"

KNpcResList g_NpcResList;
const char* const NPC_PLAYER_RES_FOLDER = "\\settings\\player\\res";

KNpcResList::KNpcResList() = default;
KNpcResList::~KNpcResList() { CloseTables(); }
int KNpcResList::Init() { return 0; }
void KNpcResList::Release() {}
KNpcResNode* KNpcResList::GetNode(const char*) { return nullptr; }
KNpcResNode* KNpcResList::FindNode(const char*) const { return nullptr; }
ITabFile* KNpcResList::GetTable(int) { return nullptr; }
void KNpcResList::CloseTables() {}
