// Character drawing resources.
#include "npc/KNpcRes.h"

#include "npc/KNpc.h"
#include "npc/KNpcResList.h"

KNpcRes::KNpcRes(KNpc* owner) : m_pOwner(owner) { Reset(); }

void KNpcRes::Reset() {}
int KNpcRes::Init(const char*, KNpcResList&) { return 0; }
int KNpcRes::ChangeType(const char*, int, int, int, int, int) { return 0; }
int KNpcRes::SetPart(int, int, int, int, int) { return 0; }
int KNpcRes::SetAction(int) { return 0; }
int KNpcRes::SetRide(int) { return 0; }
int KNpcRes::ResolveAction(int) { return 0; }
void KNpcRes::SetActionFlag(int) {}
void KNpcRes::UpdatePosition(int, int, int, int, int) {}
void KNpcRes::RemoveFromScene(int) {}
void KNpcRes::SyncEffects(const std::map<int, int>&) {}
int KNpcRes::SetMenuStateAndText(int, const char*, int) { return 0; }
void KNpcRes::SetMenuState(int) {}
void KNpcRes::SetMenuStateFlag(int) {}
void KNpcRes::SetHeadText(const char*) {}
void KNpcRes::PlaySpecial(const char*, int, int, int, int) {}
void KNpcRes::MakeAfterimages(int, int, int, int, int, int) {}
int KNpcRes::GetDirection64(int) const { return 0; }
void KNpcRes::Draw(const KNpcDrawArgs&) {}
void KNpcRes::DrawSelection(int, int, int) {}
void KNpcRes::DrawMenuStateSprite(int, int, int) {}
void KNpcRes::DrawAfterimageSlot(int) {}
void KNpcRes::PlaySound(int, int) {}
void KNpcRes::StopSound() {}
int KNpcRes::GetHeight() const { return 0; }
