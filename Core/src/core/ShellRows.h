// The shell rows of each file that answers multiplexed shell operations
// (core/ShellIdHandlers.h), registered by the plug of the file's module.
#pragma once

void RegisterActionShellRows();  // shell/KShellActions.cpp (PlugPlayer)
void RegisterPlayerShellRows();  // player/KPlayerShell.cpp (PlugPlayer)
void RegisterPkShellRows();      // player/KPlayerPK.cpp (PlugPlayer)
void RegisterDialogShellRows();  // player/KPlayerDialogHandlers.cpp (PlugPlayer)
void RegisterQueryShellRows();     // shell/KShellQueries.cpp (PlugPlayer)
void RegisterTipShellRows();       // shell/KShellTips.cpp (PlugPlayer)
void RegisterExStatusShellRows();  // shell/KShellExStatus.cpp (PlugPlayer)
void RegisterTitleShellRows();     // player/KPlayerTitle.cpp (PlugPlayer)
void RegisterLevelUpShellRows();   // player/KPlayerAttribHandlers.cpp (PlugPlayer)
void RegisterItemShellRows();      // shell/KShellItems.cpp (PlugItems)
void RegisterItemTextShellRows();  // item/KItemPlug.cpp (PlugItems)
void RegisterChatShellRows();      // shell/KShellChat.cpp (PlugChat)
void RegisterPartnerShellRows();   // shell/KShellPartner.cpp (PlugPartners)
void RegisterWorldShellRows();     // shell/KShellWorldOps.cpp (PlugMapAndScene)
void RegisterOptionShellRows();    // scene/KSceneOptions.cpp (PlugMapAndScene)
void RegisterSceneShellRows();     // scene/KSceneOps.cpp (PlugMapAndScene)
void RegisterObjectShellRows();    // object/KObjPlug.cpp (PlugObjects)
void RegisterAutoPathShellRows();  // player/KAutoPathPlug.cpp (PlugAutoPath)
