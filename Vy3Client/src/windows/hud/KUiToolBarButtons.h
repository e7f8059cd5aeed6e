// The buttons that tool bars create by class name from their scheme (the
// "ClassType" of a "Button%d" section): the player's name, life, mana,
// stamina, experience, level and ranking, the partner's name, life and level,
// the command buttons that open windows or run a command-script line, and
// the clock.  Each refreshes itself from the world library whenever its bar
// refreshes (every tick), may name the hot key of its command in its tip,
// and acts when clicked.
#pragma once

// The tool-bar button classes of the game, in registration order.
extern const char* const g_GameToolBarClasses[28];

class KWndToolBar;

// Registers the classes with the window-class registry (a class registered
// already is left as it is).
void RegisterToolBarButtonClasses();

// Refreshes the buttons of a bar (its UpdateData); the world records that
// several of them show (the player's vitals and basics, the partner) are
// asked once for all of them.
void ToolBarButtons_Refresh(KWndToolBar& bar);

// The program-wide show-number switches of the life, mana, stamina and
// experience buttons ("Switch([[showplayernumber]])" inverts them).
void ToolBarButtons_ToggleShowNumbers();
bool ToolBarButtons_ShowNumbers();
