// The texts of skills: tooltips, state tips and coloured names, appended to
// the caller's buffer with bounded formatting (never past its size).
#pragma once

#include <cstdarg>
#include <cstddef>

#include "engine/KDebug.h"

// Appends formatted text to the zero-terminated text in a buffer of `size`
// bytes; what does not fit is cut.  The format is always the library's own.
void g_AppendText(char* text, size_t size, const char* format, ...) VY_PRINTF(3, 4);

// The tooltip of skill `skillId` at `level` (0: not learnt) for the viewer
// NPC, with the next level's block when showNext is set.
void g_GetSkillDescription(int skillId, int level, char* text, size_t size, int viewerNpc, int showNext);
// The tip of a skill state: title, description and (with the flag) the
// level's short description; a copy of the title for an unknown skill.
void g_GetSkillStateTip(char* text, size_t size, int skillId, int level, const char* title, int ignored,
                        int withAttribs);
// The coloured skill name; 0 for a null text or an unknown skill.
int g_GetSkillNameTip(char* text, size_t size, int skillId);
// Draws the skill's icon (and the disabled overlay) at (x, y).
void g_DrawSkillIcon(int skillId, int x, int y, int ignored, int centred);
// Plays the skill's cast sound placed at (x, y) against the listener.
void g_PlaySkillSound(int skillId, int female, int x, int y);
// The pan and volume (device units) of a sound at (x, y) heard at (lx, ly)
// with the volume setting 0..100.
void g_SkillSoundPlacement(int x, int y, int lx, int ly, int volumeSetting, int* pan, int* volume);
