-- Default key bindings of the interface.  Context 1: in the world; 4: the
-- login screens.
AddCommand("LButton", "MouseAction", "Mouse_Action()", 1)
AddCommand("RButton", "MouseForce", "Mouse_Force0()", 1)
AddCommand("Shift+LButton", "MouseMove", "Mouse_MoveTo(0)", 1)
AddCommand("Ctrl+RButton", "MouseMenu", "Mouse_Menu()", 1)
-- F1 is the help index; the window the name "help" opens is the guild's.
AddCommand("F1", "Help", "Open(\"helpindex\")", 1)
AddCommand("F2", "Guild", "Open(\"help\")", 1)
AddCommand("F8", "ChatStatus", "Open(\"chatstatus\")", 1)
AddCommand("F9", "BattleReport", "Open(\"battlereport\")", 1)
AddCommand("F3", "Status", "Open(\"status\")", 1)
AddCommand("F4", "Items", "Open(\"Items\")", 1)
AddCommand("F5", "Skills", "Open(\"skills\")", 1)
AddCommand("Tab", "Map", "Open(\"map\")", 1)
AddCommand("Ctrl+R", "Run", "Switch(\"run\")", 1)
AddCommand("Ctrl+S", "Sit", "Switch(\"sit\")", 1)
RegisterFunctionAlias("sit", "Switch", 1, "sit")
RegisterFunctionAlias("run", "Switch", 1, "run")
AddCommand("F6", "LeftSkills", "Open(\"leftskill\")", 1)
AddCommand("F7", "RightSkills", "Open(\"rightskill\")", 1)
AddCommand("Alt+1", "QuickItem1", "ShortcutUseItem(0)", 1)
AddCommand("Alt+2", "QuickItem2", "ShortcutUseItem(1)", 1)
AddCommand("Alt+3", "QuickItem3", "ShortcutUseItem(2)", 1)
AddCommand("Alt+4", "QuickItem4", "ShortcutUseItem(3)", 1)
AddCommand("Ctrl+1", "SkillSlot1", "ShortcutSkill(0)", 1)
AddCommand("Ctrl+2", "SkillSlot2", "ShortcutSkill(1)", 1)
AddCommand("Ctrl+3", "SkillSlot3", "ShortcutSkill(2)", 1)
AddCommand("Ctrl+4", "SkillSlot4", "DirectShortcutSkill(3)", 1)
AddCommand("Ctrl+5", "SkillSlot5", "DirectShortcutSkill(4)", 1)
AddCommand("Ctrl+6", "SkillSlot6", "DirectShortcutSkill(5)", 1)
AddCommand("Enter", "Chat", "Focus(\"commandline\")", 1)
-- Esc closes the topmost window the player can close, then opens the
-- escape menu.
AddCommand("Escape", "Escape", "Open(\"escape\")", 1)
-- F12 hides the game to the desktop's notification area (where the desktop
-- has none, it is minimised); a click on its icon brings the game back.
AddCommand("F12", "HideGame", "HideGame()", 5)
