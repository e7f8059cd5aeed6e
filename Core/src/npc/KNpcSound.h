// Sound effects of the characters, from one cache of sounds by path.
#pragma once

// Plays the sound at path once (pan and volume in the device's units)
// unless it is already playing; 0 when there is no such sound.
int g_NpcPlaySound(const char* path, int pan, int volume);
void g_NpcStopSound(const char* path);
