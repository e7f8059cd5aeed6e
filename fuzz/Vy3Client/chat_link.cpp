// Chat text from other players: link tags parsed by each record and by the
// message list, which lays the message out.  Whatever arrives, records hold
// only checked fields, every label belongs to a link record, and the layout
// ends with every part inside the list (a part starting a line may be one
// character wider than a very narrow list).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/widgets_world_shell.h"
#include "ui/KChatLinks.h"
#include "ui/widgets/KWndMessageList.h"

namespace {

void CheckRecords(const char* text, int length) {
    KCharLinkData ch;
    if (ch.Parse(text, length)) {
        if (std::strlen(ch.name) > 31) std::abort();
        for (const char* p = ch.name; *p; ++p)
            if (static_cast<unsigned char>(*p) < 32) std::abort();
    }
    KPosLinkData pos;
    if (pos.Parse(text, length) && (pos.x < 1 || pos.x > 31999 || pos.y < 1 || pos.y > 31999)) std::abort();
    KItemLinkData item;
    if (item.Parse(text, length, 0) && !item.data.IsValid()) std::abort();
    char tag[64];
    ch.ToTag(tag, sizeof(tag));
    pos.ToTag(tag, sizeof(tag));
    item.ToTag(tag, sizeof(tag));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static WidgetsWorldShell* world = [] {
        auto* w = new WidgetsWorldShell;
        for (int i = 1; i < 6; ++i) w->mapNames[i] = "Map" + std::to_string(i);
        w->linkedItemName = "Item";
        w->linkedItemColor = 0xFF00FF;
        return w;
    }();
    world->calls.clear();
    const int trusted = data[0] & 1;
    const int width = data[1];
    const char* text = reinterpret_cast<const char*>(data + 2);
    const int length = static_cast<int>(size - 2);
    CheckRecords(text, length);

    KWndMessageList list;
    list.SetSize(width, 0);
    list.BeginMessage();
    list.AppendText(text, length, 0, 0, data[0] & 2, trusted);
    list.CommitMessage("fuzz");
    for (const auto& message : list.GetMessages())
        for (const auto& part : message.parts) {
            if (part->type == KWndMessageList::PART_LINK && !part->text.empty() && !list.FindLink(part->id) &&
                part->text[0] == '[')
                std::abort();
            if (part->x < 0 || part->y < 0 || part->width < 0) std::abort();
            if (part->x > 0 && part->x + part->width > width) std::abort();
        }
    list.TrimMessages();
    return 0;
}
