// The unit of effect of skills, items and states: an attribute id and three
// values.  The characters carry lists of them; the skills read and apply
// them (skill/KMagicAttrib.h names the ids).
#pragma once

#include <cstdint>

struct KMagicAttrib {
    int32_t nAttribType = 0;  // the attribute id, 0 none
    int32_t nValue[3] = {0, 0, 0};
};
static_assert(sizeof(KMagicAttrib) == 16);
