// The game's side of chat links: the world library names the maps and items
// behind links and runs their clicks, and an item link is filled from an
// item of the player's.  Main thread only.
#pragma once

struct KItemLinkData;
struct KUiObjectDesc;
class KUiChatLinkHost;

// The chat-link host that asks the world library (installed at start-up).
KUiChatLinkHost* WorldChatLinkHost();

// Fills the link with the item's name and values; 0 when the world library
// is missing or names no such item.
int LoadItemLink(KItemLinkData& link, const KUiObjectDesc& item);
