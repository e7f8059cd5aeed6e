// Indexes arbitrary table text and reads cells by number, text and letters.
#include <cstdint>
#include <cstdlib>

#include "engine/KTabFile.h"

// Loads the bytes into a fresh table, then reads cells from row and column 0 to one past the
// reported height and width, capped at 64 each way, so positions just outside the table are asked
// for too. The release at the end pairs with the create.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ITabFile* base = g_CreateTabFile();
    auto* table = static_cast<KTabFileImpl*>(base);
    if (!table->LoadBuffer(data, size)) std::abort();
    int width = table->GetWidth();
    int height = table->GetHeight();
    if (width < 0 || height < 0) std::abort();
    char cell[32];
    char heading[32];
    for (int r = 0; r <= height + 1 && r < 64; ++r) {
        for (int c = 0; c <= width + 1 && c < 64; ++c) {
            int i;
            float f;
            table->GetString(r, c, "", cell, sizeof cell);
            table->GetInteger(r, c, 0, &i);
            table->GetFloat(r, c, 0, &f);
        }
        if (table->GetString(r, 1, "", cell, sizeof cell) && table->GetString(1, 1, "", heading, sizeof heading)) {
            int found = table->FindRow(cell);
            // Only the range is checked, not found == r, because two rows may start with the same
            // text.
            if (found != -1 && (found < 1 || found > height)) std::abort();
            table->GetString(cell, heading, "", cell, sizeof cell);
        }
    }
    int i;
    table->GetInteger(1, "az", 0, &i, 0);
    base->Release();
    return 0;
}
