// The world library's numbered texts, "\settings\StringResource.txt": the
// row whose first cell is the id in decimal, column "STRING".
#pragma once

constexpr const char* STRING_RESOURCE_FILE = "\\settings\\StringResource.txt";

// (Re)opens the table; it stays open until the process ends or the world is
// reset.
void g_OpenStringResource();
