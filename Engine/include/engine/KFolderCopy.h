// Keeping one folder's files in step with another.  Folder names are engine
// paths ending with a backslash; only the files directly inside the folders
// are handled, and symbolic links are never followed.
#pragma once

// Copies the files of the source folder into the target folder when the
// target lacks them or has them with another modification time.
void g_UpdateFiles(const char* sourceFolder, const char* targetFolder);
// Deletes the files of the folder that have no namesake in the reference
// folder.
void g_DeleteFiles(const char* folder, const char* referenceFolder);
