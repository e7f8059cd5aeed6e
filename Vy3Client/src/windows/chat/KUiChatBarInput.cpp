// The chat bar's answers to the player: keys of the input, the tabs, the
// channel and phrase menus, the face picker; and its operations.
#include <algorithm>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "engine/KEncodeText.h"
#include "services/UiScript.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "windows/KUiGameSpace.h"
#include "windows/chat/KChatChannels.h"
#include "windows/chat/KUiChatBar.h"
#include "windows/chat/KUiEmoteTable.h"
#include "windows/chat/KUiFaceSelector.h"
#include "windows/chat/KUiMsgPad.h"

namespace {

// Bit of the key modifier mask that OnEditKey reads as the control key.
constexpr int kControl = 2;

// Copies a text into an item of a menu record (encoded, at most 63 bytes).
void SetItemText(KPopupMenuItem& item, const std::string& text) {
    const size_t n = std::min(text.size(), sizeof(item.szText) - 1);
    std::memcpy(item.szText, text.data(), n);
    item.szText[n] = '\0';
    item.nTextLen = static_cast<int32_t>(n);
}

// Takes its own copy because the encoding works in place; the string is then resized to the
// encoded length.
std::string Encoded(std::string s) {
    s.resize(static_cast<size_t>(TEncodeText(s.data(), static_cast<int>(s.size()))));
    return s;
}

// The id of a default KChatPicture stands for no picture and gives an empty text; an id of 12
// gives "<pic=12>".
std::string Picture(uint16_t id) {
    return id == KChatPicture{}.id ? std::string() : "<pic=" + std::to_string(id) + ">";
}

}  // namespace

// --- messages ---------------------------------------------------------------------

int KUiChatBar::WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Keys of the input are sorted out ahead of the handler table. Only the six keys OnEditKey
    // knows are taken; the others return 0 at once and reach neither the table nor the base class.
    if (message == WND_NOTIFY_EDIT_KEY && WndFromParam(wParam) == &m_Input) {
        const auto key = static_cast<uint32_t>(lParam);
        if (key != VK_RETURN && key != VK_ESCAPE && key != VK_PRIOR && key != VK_NEXT && key != VK_UP &&
            key != VK_DOWN)
            return 0;
        OnEditKey(wParam, lParam);
        return 1;
    }
    if (RunHandlers(this, kHandlers, message, wParam, lParam)) return 1;
    return KWndWindow::WndProc(message, wParam, lParam);
}

void KUiChatBar::OnEditKey(WPARAM, LPARAM lParam) {
    const auto key = static_cast<uint32_t>(lParam);
    const bool control = (UiSystem()->KeyModifiers() & kControl) != 0;
    switch (key) {
        case VK_RETURN: {
            // The reference covers the case that the bar is destroyed while the line is sent;
            // m_Input may be touched only if it still holds.
            KWndRef self(this);
            SendInput(control);
            if (self && WndRoot_GetFocus() == &m_Input) WndRoot_SetFocus(nullptr, 0);
            return;
        }
        case VK_ESCAPE:
            if (WndRoot_GetFocus() == &m_Input) WndRoot_SetFocus(nullptr, 0);
            return;
        case VK_PRIOR:
        case VK_NEXT: {
            const int count = EntryCount();
            if (m_State.current < 0 || count <= 0) return;
            const int step = key == VK_PRIOR ? -1 : 1;
            // Adding count keeps the left side of the modulo from going negative. With 5 entries,
            // page up from entry 0 gives (0 - 1 + 5) % 5 = 4, and page down from entry 4 gives 5 +
            // 5 = 10, which wraps to 0.
            ActivateEntry((m_State.current + step + count) % count, true);
            return;
        }
        // WndProc lets no other keys through, so this branch sees just up and down. With control
        // they open the phrase menu, down starting at its first phrase and up at its last; without
        // it they walk the history.
        default: {
            if (control) {
                PopupPhraseMenu(key == VK_DOWN);
                return;
            }
            std::string line;
            // When the history has no further line in that direction the input keeps its present
            // text.
            if (key == VK_UP ? m_State.history.Older(&line) : m_State.history.Newer(&line)) SetInput(line);
            return;
        }
    }
}

void KUiChatBar::OnResult(WPARAM, LPARAM text) {
    const char* face = WndTextOf(text);
    // At most 32 bytes of the face's text are measured, and a null text is passed on with length
    // 0.
    InsertText(face, face ? static_cast<int>(strnlen(face, 32)) : 0);
}

void KUiChatBar::OnFace(WPARAM, LPARAM) {
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    KUiFaceSelector::Popup(this, 0, x, y);
}

void KUiChatBar::OnSystem(WPARAM, LPARAM) {
    int x = 0, y = 0;
    m_System.GetAbsolutePos(&x, &y);
    PopupChannelMenu(x, y);
}

// --- rooms ------------------------------------------------------------------------

void KUiChatBar::CheckRoomTab(int room) {
    // Rooms below 6 each have a tab and room 6 belongs to the filter button, so for room 6 this
    // loop clears all the tabs.
    for (int i = 0; i < kTabCount; ++i) m_Tabs[i].CheckButton(i == room && room < 6);
    m_Filter.CheckButton(room == 6);
}

// The button's own check state picks the room: checked asks for room 6, unchecked goes back to
// room 0. The buttons are changed to match only after the pad accepts the room.
void KUiChatBar::OnFilter(WPARAM, LPARAM) {
    KUiMsgPad* pad = KUiMsgPad::Existing();
    if (!pad) return;
    const int previous = pad->GetCurrentRoom();
    const int room = m_Filter.IsButtonChecked() ? 6 : 0;
    if (pad->SelectRoom(room)) {
        // Room 6 has no tab, so it must not be used as an index into m_Tabs here.
        if (previous < 6) m_Tabs[previous].CheckButton(false);
        m_Tabs[0].CheckButton(room == 0);
        m_Filter.CheckButton(room == 6);
    } else {
        // The pad stayed in its old room, so the filter button is put back to show that room.
        m_Filter.CheckButton(previous == 6);
    }
}

// One handler serves the six tabs; the sender is compared with each of them to find the room
// number. A sender that matches none, or a missing pad, leaves everything as it is.
void KUiChatBar::OnTab(WPARAM wParam, LPARAM) {
    KWndWindow* from = WndFromParam(wParam);
    int tab = -1;
    for (int i = 0; i < 6; ++i)
        if (from == &m_Tabs[i]) tab = i;
    KUiMsgPad* pad = KUiMsgPad::Existing();
    if (tab < 0 || !pad) return;
    const int previous = pad->GetCurrentRoom();
    if (pad->SelectRoom(tab)) {
        if (previous < 6) m_Tabs[previous].CheckButton(false);
        m_Filter.CheckButton(false);
    }
    // This has to come after the previous tab is cleared: a click on the tab of the current room
    // clears that same button above, and it is checked again here.
    m_Tabs[tab].CheckButton(true);
}

// --- menus ------------------------------------------------------------------------

void KUiChatBar::PopupChannelMenu(int x, int y) {
    KUiMsgPad* pad = KUiMsgPad::Existing();
    const KChatChannels* channels = Channels();
    const int count = EntryCount();
    if (!pad || !channels || count <= 0) return;
    KPopupMenuData* menu = PopupMenu_NewData(count);
    if (!menu) return;
    const int channelCount = channels->GetChannelCount();
    for (int i = 0; i < count; ++i) {
        KPopupMenuItem& item = menu->Items()[i];
        KChatMenuInfo info;
        std::string text;
        if (i < channelCount) {
            info = pad->GetChannelMenuInfo(i);
            // The tab character splits the item into its two columns; the second holds the picture
            // of the channel's check state. Partners have no second column.
            text = Picture(info.image.id) + info.text + "\t" + Picture(info.checkImage);
        } else {
            const std::string name = GetRecentPlayerName(i);
            info = pad->GetPartnerMenuInfo(name.c_str());
            text = Picture(info.image.id) + name;
        }
        SetItemText(item, Encoded(text));
        // Keeps the low 24 bits of the colour, so 0xFF336699 becomes 0x336699.
        item.uTextColor = info.textColor & 0xFFFFFFu;
        item.uBgColor = info.bkColor & 0xFFFFFFu;
        // The id returns in the low word of the choice, where OnMenuSelect and OnMenuCheck use it
        // as the entry index.
        item.nItemId = static_cast<int16_t>(i);
    }
    menu->nItemCount = static_cast<int16_t>(count);
    // Because the menu stays open after a choice, the handlers below have to cancel it themselves.
    // The free flag hands the record over to the menu, so it is not released here.
    menu->uFlags |= PM_F_TWO_COLUMNS | PM_F_STAY_OPEN | PM_F_FREE_RECORD;
    // A current entry beyond the list selects nothing.
    menu->nSelected = static_cast<int16_t>(m_State.current < count ? m_State.current : -1);
    menu->nX = static_cast<int16_t>(x);
    menu->nY = static_cast<int16_t>(y);
    // OnMenuCheck opens the menu again at this point.
    m_MenuX = x;
    m_MenuY = y;
    PopupMenu_Popup(menu, this, kChannelMenu, 0);
}

// Lists all the phrase slots, empty ones included, so that an item id is also the slot number
// GetPhrase expects.
void KUiChatBar::PopupPhraseMenu(bool fromTop) {
    const int count = KUiEmoteTable::GetPhraseCount();
    KPopupMenuData* menu = PopupMenu_NewData(count);
    if (!menu) return;
    for (int i = 0; i < count; ++i) {
        // One byte more than a phrase can hold, because GetPhrase writes a terminator behind up to
        // 64 bytes.
        char phrase[KUiEmoteTable::kPhraseSize + 1] = {};
        KUiEmoteTable::GetPhrase(i, phrase);
        // The item holds at most 63 bytes, but this is only what the menu shows; OnMenuSelect
        // reads the phrase from the table again.
        SetItemText(menu->Items()[i], Encoded(phrase));
        menu->Items()[i].nItemId = static_cast<int16_t>(i);
    }
    menu->nItemCount = static_cast<int16_t>(count);
    menu->uFlags |= PM_F_FREE_RECORD;
    menu->nSelected = static_cast<int16_t>(fromTop ? 0 : count - 1);
    int x = 0, y = 0, cx = 0, cy = 0;
    m_Input.GetAbsolutePos(&x, &y);
    m_Input.GetCaretPosition(&cx, &cy);
    // The caret offset is added to the input's absolute position, which places the menu at the
    // caret.
    menu->nX = static_cast<int16_t>(x + cx);
    menu->nY = static_cast<int16_t>(y + cy);
    PopupMenu_Popup(menu, this, kPhraseMenu, 0);
}

// The choice packs the menu id in its high word and the item in its low word: 0x00020005 is item 5
// of menu 2.
void KUiChatBar::OnMenuSelect(WPARAM, LPARAM choice) {
    const int menu = static_cast<int>((choice >> 16) & 0xFFFF);
    const int item = static_cast<int>(choice & 0xFFFF);
    if (item == POPUP_MENU_NO_ITEM) {
        // Only the channel menu was opened with the stay-open flag, so only it needs closing by
        // hand.
        if (menu == kChannelMenu) PopupMenu_Cancel();
        return;
    }
    if (menu == kChannelMenu) {
        // Guards against the bar being destroyed by the activation; the menu is cancelled from
        // here only while the bar still exists.
        KWndRef self(this);
        ActivateEntry(item, true);
        if (self) PopupMenu_Cancel();
    } else if (menu == kPhraseMenu) {
        char phrase[KUiEmoteTable::kPhraseSize + 1] = {};
        const int length = KUiEmoteTable::GetPhrase(item, phrase);
        InsertText(phrase, length);
    }
}

// Flips a channel between open and closed. No item, no channel list or a refused change closes the
// menu instead; the phrase menu is ignored.
void KUiChatBar::OnMenuCheck(WPARAM, LPARAM choice) {
    const int menu = static_cast<int>((choice >> 16) & 0xFFFF);
    const int item = static_cast<int>(choice & 0xFFFF);
    if (menu != kChannelMenu) return;
    KChatChannels* channels = Channels();
    if (item == POPUP_MENU_NO_ITEM || !channels ||
        !channels->SetChannelOpen(item, channels->IsChannelOpen(item) ? 0 : 1)) {
        PopupMenu_Cancel();
        return;
    }
    // The item texts were fixed when the menu was built, so it is built anew to show the changed
    // check picture.
    PopupChannelMenu(m_MenuX, m_MenuY);
    if (m_State.current == item) {
        // The button shows the channel's open or closed picture.
        const int current = m_State.current;
        // With no current entry, the call below counts as a change of entry although it ends on
        // the same index.
        m_State.current = -1;
        SelectChannel(current);
    }
}

// --- operations -------------------------------------------------------------------

namespace {

// Runs f on the existing bar. Without a bar f is not called and the caller gets none, so each
// operation picks the answer that suits a missing bar.
template <class F>
int WithBar(F f, int none = 0) {
    KUiChatBar* bar = KUiChatBar::Existing();
    return bar ? f(*bar) : none;
}

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Copies a text into the caller's buffer of `size` bytes.
int CopyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

// The bar's operations as callable entries, each going through WithBar. Without a bar
// GetCurrentChannel and AddRecentPlayer answer -1, SendChatEvent answers 1 and the others 0;
// output buffers are then left unwritten.
const KUiOperationTable KUiChatBar::kOperations = {
    UiOpEntry<UIOP(KUiChatBar, GetCurrentChannel)>(
        [] { return WithBar([](KUiChatBar& b) { return b.GetCurrentChannel(); }, -1); }),
    // (buffer, size): the current entry's channel name, "" for a partner.
    UiOpEntry<UIOP(KUiChatBar, GetCurrentChannelName)>([](char* buffer, int size) {
        return WithBar([buffer, size](KUiChatBar& b) {
            KUiMsgPad* pad = KUiMsgPad::Existing();
            // A partner entry, like a missing pad, ends as an empty name in the buffer.
            const char* name = pad ? pad->Channels().GetChannelName(b.GetCurrentChannel()) : nullptr;
            return CopyOut(name ? name : "", buffer, size);
        });
    }),
    // (buffer, size): the current entry's partner, "" for a channel.
    UiOpEntry<UIOP(KUiChatBar, GetRecentPlayerName)>([](char* buffer, int size) {
        return WithBar([buffer, size](KUiChatBar& b) {
            return CopyOut(b.GetRecentPlayerName(b.GetCurrentChannel()), buffer, size);
        });
    }),
    UiOpEntry<UIOP(KUiChatBar, AddRecentPlayer)>(
        [](const char* name) { return WithBar([name](KUiChatBar& b) { return b.AddRecentPlayer(TextOrEmpty(name)); }, -1); }),
    UiOpEntry<UIOP(KUiChatBar, SelectChannel)>([](int index) {
        return WithBar([index](KUiChatBar& b) {
            b.SelectChannel(index);
            return 1;
        });
    }),
    // (backwards)
    UiOpEntry<UIOP(KUiChatBar, SwitchChannel)>([](int backwards) {
        return WithBar([backwards](KUiChatBar& b) {
            b.SwitchChannel(backwards != 0);
            return 1;
        });
    }),
    // (name, focus): "" only gives the input the focus.
    UiOpEntry<UIOP(KUiChatBar, BeginWhisper)>([](const char* name, int focus) {
        return WithBar([name, focus](KUiChatBar& b) {
            b.BeginWhisper(false, TextOrEmpty(name), focus != 0);
            return 1;
        });
    }),
    UiOpEntry<UIOP(KUiChatBar, AdjustToScreen)>([] {
        return WithBar([](KUiChatBar& b) {
            // Each call flips the layout, so two calls in a row lead back to the first one.
            b.ToggleDock();
            return 1;
        });
    }),
    // (name, id)
    UiOpEntry<UIOP(KUiChatBar, InsertCharLink)>([](const char* name, uint32_t id) {
        return WithBar([name, id](KUiChatBar& b) { return b.InsertCharLink(TextOrEmpty(name), id); });
    }),
    UiOpEntry<UIOP(KUiChatBar, InsertItemLink)>([](const KUiObjectDesc* item) {
        return item ? WithBar([item](KUiChatBar& b) { return b.InsertItemLink(*item); }) : 0;
    }),
    // ({map id, x, y})
    UiOpEntry<UIOP(KUiChatBar, InsertPosLink)>([](const int32_t* v) {
        // The caller's array must hold at least three values; null gives 0.
        return v ? WithBar([v](KUiChatBar& b) { return b.InsertPosLink(v[0], v[1], v[2]); }) : 0;
    }),
    UiOpEntry<UIOP(KUiChatBar, LoadPrivateSetting)>([](IIniFile* ini) {
        return WithBar([ini](KUiChatBar& b) {
            b.LoadPrivateSetting(ini);
            return 1;
        });
    }),
    UiOpEntry<UIOP(KUiChatBar, SavePrivateSetting)>([](IIniFile* ini) {
        return WithBar([ini](KUiChatBar& b) {
            b.SavePrivateSetting(ini);
            return 1;
        });
    }),
    // 0 when the filter or an add-in refuses the line.
    UiOpEntry<UIOP(KUiChatBar, SendChatEvent)>([](const KChatSend* s) {
        if (!s) return 0;
        // With no bar the line counts as not refused, hence the 1; a null record has already
        // answered 0.
        return WithBar([s](KUiChatBar& b) { return ChatSendEvent(&b.State(), s->text, s->length, s->target, s->channelId); },
                       1);
    }),
    // A line already checked and encoded.
    UiOpEntry<UIOP(KUiChatBar, SendPrivatePacket)>([](const KChatSend* s) {
        // The bar itself is not used, but it must exist for the packet to be sent.
        return s ? WithBar([s](KUiChatBar&) {
            KChatChannels::SendPrivatePacket(s->target, s->text, s->length);
            return 1;
        })
                 : 0;
    }),
    // (name, text): the script function Say.
    UiOpEntry<UIOP(KUiChatBar, Whisper)>([](const char* name, const char* text) {
        // The order matters: an empty name or the player's own is turned away first, then
        // ChatSendEvent may refuse the plain line, and only an accepted line is encoded and sent.
        // The length is capped at kChatMessageMax. The result is 1 only after the packet has been
        // handed on.
        return WithBar([name, text](KUiChatBar& b) {
            const char* target = TextOrEmpty(name);
            const char* line = TextOrEmpty(text);
            const int length = static_cast<int>(strnlen(line, kChatMessageMax));
            if (!target[0] || IsSelfPlayerName(target) || ChatSendEvent(&b.State(), line, length, target, -1) == 0)
                return 0;
            const std::string encoded = ChatEncodeScriptText(line, length);
            KChatChannels::SendPrivatePacket(target, encoded.data(), static_cast<int>(encoded.size()));
            return 1;
        });
    }),
};

UI_DEFINE_WINDOW(KUiChatBar)
