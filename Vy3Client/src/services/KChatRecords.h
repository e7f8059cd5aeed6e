// The records the client callback hands to the message pad through the
// window registry (UiCall), valid during the call only:
//   KUiMsgPad "AddChannelMessage" (channel id, KChatLineRecord*);
//   KUiMsgPad "ShowPlayerMessage" (KChatPrivateRecord*);
//   KUiMsgPad "AddChannel" (KChatBindingRecord*).
#pragma once

struct KChatLineRecord {
    const char* sender;
    const char* text;
    int length;
};
struct KChatPrivateRecord {
    const char* sender;
    const char* receiver;
    const char* text;
    int length;
};
struct KChatBindingRecord {
    const char* name;
    int id;
    int costKind;
};
