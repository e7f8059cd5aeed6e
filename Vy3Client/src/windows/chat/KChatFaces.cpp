/*
 * Keeps the table of chat faces and turns typed shortcuts into picture tags. ChatFaces_Load fills
 * the one shared table, which ChatFaces_Convert searches as it copies, so a text converted before
 * the load comes out without pictures.
 */
#include "windows/chat/KChatFaces.h"

#include <cstdio>
#include <cstring>

#include "engine/KIniFile.h"

namespace {
std::vector<KChatFace> g_Faces;
}

void ChatFaces_Load(IIniFile* ini) {
    g_Faces.clear();
    if (!ini) return;
    int count = 0;
    ini->GetInteger("List", "Count", 0, &count);
    if (count < 0) count = 0;
    // Keeps n - 1 within the unsigned short of picture; Face1 becomes picture 0.
    if (count > 65535) count = 65535;
    for (int n = 1; n <= count; ++n) {
        char section[32];
        std::snprintf(section, sizeof(section), "Face%d", n);
        KChatFace face{};
        ini->GetString(section, "Text", "", face.text, sizeof(face.text));
        ini->GetString(section, "Tip", "", face.tip, sizeof(face.tip));
        face.text[sizeof(face.text) - 1] = '\0';
        face.tip[sizeof(face.tip) - 1] = '\0';
        face.picture = static_cast<unsigned short>(n - 1);
        g_Faces.push_back(face);
    }
}

void ChatFaces_Free() { g_Faces.clear(); }

const std::vector<KChatFace>& ChatFaces() { return g_Faces; }

int ChatFaces_Convert(char* out, int outSize, const char* text, int length, plat::CodePage cp) {
    int o = 0;
    // Writes an item whole or not at all, so a tag or a character pair is never split at the end
    // of out.
    auto put = [&](const char* bytes, int n) {
        if (o + n > outSize) return false;
        std::memcpy(out + o, bytes, static_cast<size_t>(n));
        o += n;
        return true;
    };
    for (int i = 0; i < length;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c > 128 && cp == plat::CodePage::Gbk) {
            // A lead byte at the very end of the text is given a space as its second byte.
            const char pair[2] = {text[i], i + 1 < length ? text[i + 1] : ' '};
            if (!put(pair, 2)) break;
            i += 2;
            continue;
        }
        if (c == '\r') {
            c = '\n';
            if (i + 1 < length && text[i + 1] == '\n') ++i;
        }
        if ((c >= 32 && c <= 126) || c == '\n') {
            bool matched = false;
            // The first match in table order wins, not the longest: with ":" listed before ":)",
            // typing ":)" gives a tag and then ")".
            for (const KChatFace& face : g_Faces) {
                const int n = static_cast<int>(std::strlen(face.text));
                if (n == 0 || n > length - i || std::memcmp(text + i, face.text, static_cast<size_t>(n)) != 0)
                    continue;
                char tag[16];
                const int t = std::snprintf(tag, sizeof(tag), "<pic=%d>", face.picture);
                if (!put(tag, t)) return o;
                i += n;
                matched = true;
                break;
            }
            if (matched) continue;
            const char byte = static_cast<char>(c);
            if (!put(&byte, 1)) break;
            ++i;
            continue;
        }
        if (c < 32) {
            ++i;
            continue;
        }
        // Left for here are 127, 128 and, outside GBK, the letters above 128, each copied as one
        // byte.
        if (!put(text + i, 1)) break;
        ++i;
    }
    return o;
}

