// The face table: shortcut texts that players type in chat and the inline
// pictures they stand for, read once from "\Ui\FaceDetail.ini".
#pragma once

#include <string>
#include <vector>

#include "platform/TextEncoding.h"

class IIniFile;

struct KChatFace {
    char text[32];
    char tip[32];
    unsigned short picture;  // the face's position in the table
};

// Replaces the table with the faces of the file (none without it).
void ChatFaces_Load(IIniFile* ini);
void ChatFaces_Free();
const std::vector<KChatFace>& ChatFaces();

// Copies a chat text, turning face shortcuts into "<pic=N>" tags, carriage
// returns into line feeds and dropping other control bytes; a double-byte
// character of GBK is copied whole, a letter of TCVN3 alone (a shortcut
// right after it is a face).  Stops before an item that does not fit in
// outSize bytes.  Gives the output length (not terminated).
int ChatFaces_Convert(char* out, int outSize, const char* text, int length, plat::CodePage cp);
