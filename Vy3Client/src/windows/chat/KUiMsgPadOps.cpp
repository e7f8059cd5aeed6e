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

// Script callers may pass null; the strnlen in ChatToChannelIndex needs a real string, so null
// becomes "" before it gets there.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Runs f on the pad when it exists; 0 (or none) without it.
template <class F>
int WithPad(F f, int none = 0) {
    KUiMsgPad* pad = KUiMsgPad::Existing();
    // Entries that answer with an id or an index pass -1 as none, because 0 is a valid index and
    // would hide that there is no pad.
    return pad ? f(*pad) : none;
}

// A script's line on a channel: the chat bar's check, encoded, the channel
// opened and the line queued.
int ChatToChannelIndex(KUiMsgPad& pad, int index, const char* text) {
    KChatChannels& channels = pad.Channels();
    const int id = channels.GetChannelId(index);
    const char* name = channels.GetChannelName(index);
    // The index may come straight from a name lookup that found nothing. An id of -1 or a null
    // name ends the call with 0, before the chat bar is asked or a channel is opened.
    if (id == -1 || !name) return 0;
    // At most kChatMessageMax bytes are read and sent, so a longer text is cut here.
    const int length = static_cast<int>(strnlen(text, kChatMessageMax));
    KChatSend check{text, length, name, id};
    // The chat bar sees the raw text, before encoding, and its 0 refuses the line. Without a chat
    // bar window the line goes on unchecked. The record only borrows text and name and lives on
    // this stack frame, so it is good for the length of the call.
    if (UiWindowExists(UiWindowId::KUiChatBar) &&
        UiCall<UIOP(KUiChatBar, SendChatEvent)>(&check) == 0)
        return 0;
    // Encoding may change the length, so from here on the size of the encoded string counts and
    // not length.
    const std::string encoded = ChatEncodeScriptText(text, length);
    // Opening goes by table index, sending by channel id; the two numbers are not interchangeable.
    channels.SetChannelOpen(index, 1);
    channels.SendChannelMessage(id, encoded.data(), static_cast<int>(encoded.size()));
    return 1;
}

}  // namespace

// The lambdas written out here hold no pad pointer: they look the pad up at call time through
// WithPad, so an operation may be called before the pad is made or after it is gone. Where the
// pad's method has no result to pass on, 1 means the call reached the pad, and 0 that the pad or a
// needed argument was missing.
const KUiOperationTable KUiMsgPad::kOperations = {
    UiOpEntry<UIOP(KUiMsgPad, GetChannelCount)>(
        [] { return WithPad([](KUiMsgPad& p) { return p.Channels().GetChannelCount(); }); }),
    UiOpEntry<UIOP(KUiMsgPad, GetChannelId)>(
        [](int i) { return WithPad([i](KUiMsgPad& p) { return p.Channels().GetChannelId(i); }, -1); }),
    UiOpEntry<UIOP(KUiMsgPad, GetChannelIndexById)>(
        [](int id) { return WithPad([id](KUiMsgPad& p) { return p.Channels().GetChannelIndexById(id); }, -1); }),
    UiOpEntry<UIOP(KUiMsgPad, GetChannelIndexByName)>([](const char* name) {
        return WithPad([name](KUiMsgPad& p) { return p.Channels().GetChannelIndexByName(TextOrEmpty(name)); }, -1);
    }),
    UiOpEntry<UIOP(KUiMsgPad, IsChannelOpen)>(
        [](int i) { return WithPad([i](KUiMsgPad& p) { return p.Channels().IsChannelOpen(i); }); }),
    // (index, kind)
    UiOpEntry<UIOP(KUiMsgPad, IsChannelOfKind)>([](int i, int kind) {
        return WithPad([i, kind](KUiMsgPad& p) { return p.Channels().IsChannelOfKind(i, kind); });
    }),
    // (id, kind)
    UiOpEntry<UIOP(KUiMsgPad, IsChannelIdOfKind)>([](int id, int kind) {
        return WithPad([id, kind](KUiMsgPad& p) {
            // The kind test takes an index, so the id is turned into one first; an id without a
            // channel is left to IsChannelOfKind to answer.
            KChatChannels& c = p.Channels();
            return c.IsChannelOfKind(c.GetChannelIndexById(id), kind);
        });
    }),
    UiOpEntry<UIOP(KUiMsgPad, RemoveChannelOfKind)>([](int kind) {
        return WithPad([kind](KUiMsgPad& p) {
            // The 1 that follows says only that the pad was there, not that a channel of this kind
            // was found.
            p.Channels().RemoveChannelOfKind(kind);
            return 1;
        });
    }),
    UiOpEntry<UIOP(KUiMsgPad, SubscribeAllChannels)>([] {
        return WithPad([](KUiMsgPad& p) {
            p.Channels().SubscribeAllChannels();
            return 1;
        });
    }),
    UiOpEntry<UIOP(KUiMsgPad, ClearChannels)>([] {
        return WithPad([](KUiMsgPad& p) {
            p.Channels().ClearChannels();
            return 1;
        });
    }),
    UiOpEntry<UIOP(KUiMsgPad, AddChannel)>([](const KChatBindingRecord* r) {
        return r ? WithPad([r](KUiMsgPad& p) {
            p.Channels().AddChannel(r->name, r->id, r->costKind);
            return 1;
        })
                 : 0;
    }),
    // (channel id, line)
    UiOpEntry<UIOP(KUiMsgPad, AddChannelMessage)>([](int id, const KChatLineRecord* r) {
        // A null record and a missing pad both give -1; otherwise the pad's own result is handed
        // back.
        return r ? WithPad([id, r](KUiMsgPad& p) { return p.AddChannelMessage(id, r->sender, r->text, r->length); }, -1)
                 : -1;
    }),
    UiOpEntry<UIOP(KUiMsgPad, ShowPlayerMessage)>([](const KChatPrivateRecord* r) {
        return r ? WithPad([r](KUiMsgPad& p) {
            p.ShowPlayerMessage(r->sender, r->receiver, r->text, r->length);
            return 1;
        })
                 : 0;
    }),
    // ({sender, text}, length)
    UiOpEntry<UIOP(KUiMsgPad, ShowSomeoneMessage)>([](const KUiTextArgs* a, int length) {
        // Both strings are needed, the sender in a[0] and the text in a[1]; either one null gives
        // 0.
        if (!a || !a->a[0] || !a->a[1]) return 0;
        return WithPad([a, length](KUiMsgPad& p) {
            // The caller's length measures the raw text; the pad gets the encoded text with its
            // own size.
            const std::string encoded = ChatEncodeScriptText(a->a[1], length);
            p.ShowSomeoneMessage(a->a[0], encoded.c_str(), static_cast<int>(encoded.size()));
            return 1;
        });
    }),
    // (text, length)
    UiOpEntry<UIOP(KUiMsgPad, ShowSystemText)>([](const char* text, int length) {
        // Unlike ShowSomeoneMessage, this passes the text on as it came, without encoding, with
        // the caller's length.
        return text ? WithPad([text, length](KUiMsgPad& p) {
            p.ShowSystemText(text, length);
            return 1;
        })
                    : 0;
    }),
    // ({definition, colour, border})
    UiOpEntry<UIOP(KUiMsgPad, SetChannelTextColor)>([](const KUiTextArgs* a) {
        return a ? WithPad([a](KUiMsgPad& p) { return p.SetChannelTextColor(a->a[0], a->a[1], a->a[2]); }, -1) : -1;
    }),
    // (kind, {colour, border})
    UiOpEntry<UIOP(KUiMsgPad, SetTextColor)>([](int kind, const KUiTextArgs* a) {
        return a ? WithPad([kind, a](KUiMsgPad& p) {
            p.SetTextColor(kind, a->a[0], a->a[1]);
            return 1;
        })
                 : 0;
    }),
    // A line already checked and encoded.
    UiOpEntry<UIOP(KUiMsgPad, SendChannelMessage)>([](const KChatSend* s) {
        // Goes straight to the channel table, past the chat bar check and the encoding in
        // ChatToChannelIndex. Sending a raw script text this way would skip both.
        return s ? WithPad([s](KUiMsgPad& p) {
            p.Channels().SendChannelMessage(s->channelId, s->text, s->length);
            return 1;
        })
                 : 0;
    }),
    // (channel name, text): the script function Chat.
    UiOpEntry<UIOP(KUiMsgPad, ChatToChannel)>([](const char* name, const char* text) {
        return WithPad([name, text](KUiMsgPad& p) {
            return ChatToChannelIndex(p, p.Channels().GetChannelIndexByName(TextOrEmpty(name)), TextOrEmpty(text));
        });
    }),
    // (kind, text): a phrase said on the channel of that kind.
    UiOpEntry<UIOP(KUiMsgPad, ChatToChannelOfKind)>([](int kind, const char* text) {
        return WithPad([kind, text](KUiMsgPad& p) {
            KChatChannels& c = p.Channels();
            // The first channel of the kind in table order takes the line. If kinds match at
            // indexes 2 and 5, only 2 is tried, and a refusal there is the final answer.
            for (int i = 0; i < c.GetChannelCount(); ++i)
                if (c.IsChannelOfKind(i, kind)) return ChatToChannelIndex(p, i, TextOrEmpty(text));
            return 0;
        });
    }),
    HUD_PLACEMENT_OPERATIONS(KUiMsgPad),
};

UI_DEFINE_WINDOW(KUiMsgPad)
