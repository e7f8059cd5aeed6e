// The operations the program asks of the message pad: the channel table,
// lines from the server and from scripts, colours and placement.
#include <cstring>
#include <string>

#include "windows/KUiGameSpace.h"
#include "services/KChatRecords.h"
#include "windows/chat/KChatSend.h"
#include "windows/chat/KUiMsgPad.h"
#include "windows/hud/KUiHudShared.h"

namespace {

using P = intptr_t;

const char* TextOf(P p) { return p ? reinterpret_cast<const char*>(p) : ""; }

// Runs f on the pad when it exists; 0 (or none) without it.
template <class F>
int WithPad(F f, int none = 0) {
    KUiMsgPad* pad = KUiMsgPad::Existing();
    return pad ? f(*pad) : none;
}

// A script's line on a channel: the chat bar's check, encoded, the channel
// opened and the line queued.
int ChatToChannelIndex(KUiMsgPad& pad, int index, const char* text) {
    KChatChannels& channels = pad.Channels();
    const int id = channels.GetChannelId(index);
    const char* name = channels.GetChannelName(index);
    if (id == -1 || !name) return 0;
    const int length = static_cast<int>(strnlen(text, kChatMessageMax));
    KChatSend check{text, length, name, id};
    if (UiWindowExists(UiWindowId::KUiChatBar) &&
        UiCall<UIOP(KUiChatBar, SendChatEvent)>(&check) == 0)
        return 0;
    const std::string encoded = ChatEncodeScriptText(text, length);
    channels.SetChannelOpen(index, 1);
    channels.SendChannelMessage(id, encoded.data(), static_cast<int>(encoded.size()));
    return 1;
}

}  // namespace

const KUiOperationTable KUiMsgPad::kOperations = {
    {UIOP(KUiMsgPad, GetChannelCount), [](P, P) { return WithPad([](KUiMsgPad& p) { return p.Channels().GetChannelCount(); }); }},
    {UIOP(KUiMsgPad, GetChannelId),
     [](P i, P) { return WithPad([i](KUiMsgPad& p) { return p.Channels().GetChannelId(static_cast<int>(i)); }, -1); }},
    {UIOP(KUiMsgPad, GetChannelIndexById),
     [](P id, P) {
         return WithPad([id](KUiMsgPad& p) { return p.Channels().GetChannelIndexById(static_cast<int>(id)); }, -1);
     }},
    {UIOP(KUiMsgPad, GetChannelIndexByName),
     [](P name, P) { return WithPad([name](KUiMsgPad& p) { return p.Channels().GetChannelIndexByName(TextOf(name)); }, -1); }},
    {UIOP(KUiMsgPad, IsChannelOpen),
     [](P i, P) { return WithPad([i](KUiMsgPad& p) { return p.Channels().IsChannelOpen(static_cast<int>(i)); }); }},
    // (index, kind)
    {UIOP(KUiMsgPad, IsChannelOfKind),
     [](P i, P kind) {
         return WithPad([i, kind](KUiMsgPad& p) {
             return p.Channels().IsChannelOfKind(static_cast<int>(i), static_cast<int>(kind));
         });
     }},
    // (id, kind)
    {UIOP(KUiMsgPad, IsChannelIdOfKind),
     [](P id, P kind) {
         return WithPad([id, kind](KUiMsgPad& p) {
             KChatChannels& c = p.Channels();
             return c.IsChannelOfKind(c.GetChannelIndexById(static_cast<int>(id)), static_cast<int>(kind));
         });
     }},
    {UIOP(KUiMsgPad, RemoveChannelOfKind),
     [](P kind, P) {
         return WithPad([kind](KUiMsgPad& p) {
             p.Channels().RemoveChannelOfKind(static_cast<int>(kind));
             return 1;
         });
     }},
    {UIOP(KUiMsgPad, SubscribeAllChannels),
     [](P, P) {
         return WithPad([](KUiMsgPad& p) {
             p.Channels().SubscribeAllChannels();
             return 1;
         });
     }},
    {UIOP(KUiMsgPad, ClearChannels),
     [](P, P) {
         return WithPad([](KUiMsgPad& p) {
             p.Channels().ClearChannels();
             return 1;
         });
     }},
    // (KChatBindingRecord*)
    {UIOP(KUiMsgPad, AddChannel),
     [](P record, P) {
         const auto* r = reinterpret_cast<const KChatBindingRecord*>(record);
         return r ? WithPad([r](KUiMsgPad& p) {
             p.Channels().AddChannel(r->name, r->id, r->costKind);
             return 1;
         })
                  : 0;
     }},
    // (channel id, KChatLineRecord*)
    {UIOP(KUiMsgPad, AddChannelMessage),
     [](P id, P record) {
         const auto* r = reinterpret_cast<const KChatLineRecord*>(record);
         return r ? WithPad([id, r](KUiMsgPad& p) {
             return p.AddChannelMessage(static_cast<int>(id), r->sender, r->text, r->length);
         }, -1)
                  : -1;
     }},
    // (KChatPrivateRecord*)
    {UIOP(KUiMsgPad, ShowPlayerMessage),
     [](P record, P) {
         const auto* r = reinterpret_cast<const KChatPrivateRecord*>(record);
         return r ? WithPad([r](KUiMsgPad& p) {
             p.ShowPlayerMessage(r->sender, r->receiver, r->text, r->length);
             return 1;
         })
                  : 0;
     }},
    // (KUiTextArgs* {sender, text}, length)
    {UIOP(KUiMsgPad, ShowSomeoneMessage),
     [](P args, P length) {
         const auto* a = reinterpret_cast<const KUiTextArgs*>(args);
         if (!a || !a->a[0] || !a->a[1]) return 0;
         return WithPad([a, length](KUiMsgPad& p) {
             const std::string encoded = ChatEncodeScriptText(a->a[1], static_cast<int>(length));
             p.ShowSomeoneMessage(a->a[0], encoded.c_str(), static_cast<int>(encoded.size()));
             return 1;
         });
     }},
    // (text, length)
    {UIOP(KUiMsgPad, ShowSystemText),
     [](P text, P length) {
         return text ? WithPad([text, length](KUiMsgPad& p) {
             p.ShowSystemText(TextOf(text), static_cast<int>(length));
             return 1;
         })
                     : 0;
     }},
    // (KUiTextArgs* {definition, colour, border})
    {UIOP(KUiMsgPad, SetChannelTextColor),
     [](P args, P) {
         const auto* a = reinterpret_cast<const KUiTextArgs*>(args);
         return a ? WithPad([a](KUiMsgPad& p) { return p.SetChannelTextColor(a->a[0], a->a[1], a->a[2]); }, -1) : -1;
     }},
    // (kind, KUiTextArgs* {colour, border})
    {UIOP(KUiMsgPad, SetTextColor),
     [](P kind, P args) {
         const auto* a = reinterpret_cast<const KUiTextArgs*>(args);
         return a ? WithPad([kind, a](KUiMsgPad& p) {
             p.SetTextColor(static_cast<int>(kind), a->a[0], a->a[1]);
             return 1;
         })
                  : 0;
     }},
    // (KChatSend*): a line already checked and encoded.
    {UIOP(KUiMsgPad, SendChannelMessage),
     [](P record, P) {
         const auto* s = reinterpret_cast<const KChatSend*>(record);
         return s ? WithPad([s](KUiMsgPad& p) {
             p.Channels().SendChannelMessage(s->channelId, s->text, s->length);
             return 1;
         })
                  : 0;
     }},
    // (channel name, text): the script function Chat.
    {UIOP(KUiMsgPad, ChatToChannel),
     [](P name, P text) {
         return WithPad([name, text](KUiMsgPad& p) {
             return ChatToChannelIndex(p, p.Channels().GetChannelIndexByName(TextOf(name)), TextOf(text));
         });
     }},
    // (kind, text): a phrase said on the channel of that kind.
    {UIOP(KUiMsgPad, ChatToChannelOfKind),
     [](P kind, P text) {
         return WithPad([kind, text](KUiMsgPad& p) {
             KChatChannels& c = p.Channels();
             for (int i = 0; i < c.GetChannelCount(); ++i)
                 if (c.IsChannelOfKind(i, static_cast<int>(kind))) return ChatToChannelIndex(p, i, TextOf(text));
             return 0;
         });
     }},
    HUD_PLACEMENT_OPERATIONS(KUiMsgPad),
};

UI_DEFINE_WINDOW(KUiMsgPad)
