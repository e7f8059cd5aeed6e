// The instant effects table of the tests: effect n plays "\spr\isn.spr"
// with the values n and -n, so that a character's special animation tells
// which effect it played.
#pragma once

#include <string>

#include "npc/KNpc.h"
#include "support/TestGameFolder.h"

inline void WriteInstantSpecials(TestGameFolder& folder) {
    std::string table = "Id\tName\tImage\tA\tB\r\n";
    for (int i = 0; i < 20; ++i)
        table += std::to_string(i) + "\te\t\\spr\\is" + std::to_string(i) + ".spr\t" + std::to_string(i) + "\t" +
                 std::to_string(-i) + "\r\n";
    folder.Write("\\settings\\player\\res\\instant_special.txt", table);
}

// The effect file the character plays ("" when none).
inline std::string PlayingSpecial(const KNpc& npc) { return npc.m_Res.GetSpecial().m_szFile; }
