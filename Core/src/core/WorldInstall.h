// Start-up's one list of what plugs into the world: InstallWorld calls each
// subsystem's plug, which puts its module objects into the table (see
// core/WorldModules.h).  A new subsystem adds its plug here and a call in
// InstallWorld (assembly/KWorldAssembly.cpp).
#pragma once

#include "core/WorldModules.h"

// Puts every subsystem's module into g_Modules (slots of subsystems not built
// keep their defaults); calling it again re-installs.  ResetWorldState calls
// it, so a world in tests is wired as the program's is.
void InstallWorld();
// InstallWorld unless it ran already (CoreGetShell: the program's start-up).
void EnsureWorldInstalled();

// Registrations refused because their place was taken by another: a second
// handler of a server message id, a second answer of a shell id, a second
// manager of a slot.  The first is kept, the refusal logged and counted here
// (the wiring test expects none).
void NoteRefusedRegistration();
int RefusedRegistrations();

// The subsystems' plugs, in InstallWorld's order.
void PlugMapAndScene(KWorldModules& modules);  // scene/KMapPlug.cpp: map, scene
void PlugMapView(KWorldModules& modules);      // scene/KMapNpcLink.cpp: mapView
void PlugNpcs(KWorldModules& modules);         // npc/KNpcPlug.cpp: npcs
void PlugPlayer(KWorldModules& modules);       // player/KPlayerPlug.cpp: player
void PlugInput(KWorldModules& modules);        // pick/KPickInput.cpp: input
void PlugSkills(KWorldModules& modules);       // skill/KSkillPlug.cpp: skills
void PlugMusic(KWorldModules& modules);        // sound/KMapMusicPlug.cpp: music
void PlugObjects(KWorldModules& modules);      // object/KObjPlug.cpp: objects
void PlugItems(KWorldModules& modules);       // item/KItemPlug.cpp: items
void PlugMissiles(KWorldModules& modules);     // missile/KMissileManager.cpp: missiles
void PlugAutoPath(KWorldModules& modules);     // player/KAutoPathPlug.cpp: autoPlay (its path finding)
void PlugTeam(KWorldModules& modules);         // social/KTeamPlug.cpp: team
void PlugChat(KWorldModules& modules);         // social/KChatPlug.cpp: chat
void PlugRepute(KWorldModules& modules);       // social/KPlayerRepute.cpp: repute
void PlugGuild(KWorldModules& modules);        // social/KGuildPlug.cpp: guild
void PlugTrade(KWorldModules& modules);        // social/KTradePlug.cpp: trade
void PlugPartners(KWorldModules& modules);     // player/KPlayerPartnerCtrl.cpp: partners
