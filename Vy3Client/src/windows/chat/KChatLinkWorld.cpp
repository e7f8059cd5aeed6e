/*
 * Connects chat links to the world library, reached through the core shell that App() hands out.
 * KWorldChatLinkHost turns each question or click on a link into a core or window call, and
 * KEquipDataView wraps an item link's values in the interface those calls expect. LoadItemLink
 * goes the other way and fills a link from an item. The shell is fetched anew for each use and may
 * be null, in which case the core functions here do nothing or return 0 or false.
 */
#include "windows/chat/KChatLinkWorld.h"

#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/IInlineCtrlData.h"
#include "core/iCoreShell.h"
#include "services/UiWindowRegistry.h"
#include "ui/KChatLinks.h"

// Stops the build when the two separately declared moduli differ, so a check value worked out with
// one also holds under the other.
static_assert(KInlineEquipData::kCheckModulus == kLinkCheckModulus);

namespace {

// An item link's values as the world library reads and fills link data.
class KEquipDataView final : public IInlineCtrlData {
public:
    explicit KEquipDataView(KInlineEquipData& data) : m_Data(data) {}
    int Parse(const char* text, int length) override { return m_Data.Parse(text, length); }
    int ToTag(char* buffer, int size) override { return m_Data.ToTag(buffer, size); }
    int GetValue(int index) override { return m_Data.GetValue(index); }
    int SetValue(int index, int value) override { return m_Data.SetValue(index, value); }
    int ComputeCheck() override { return m_Data.ComputeCheck(); }
    int GetType() override { return m_Data.GetType(); }

private:
    // A reference, not a copy: values the world library sets land in the caller's link data, and
    // the view must not outlive that data.
    KInlineEquipData& m_Data;
};

class KWorldChatLinkHost final : public KUiChatLinkHost {
public:
    bool MapName(int map, char* name, size_t size) override {
        iCoreShell* shell = App().CoreOrNull();
        // MapName is not told the buffer's size, so buffers under 32 bytes are turned away here.
        if (!shell || !name || size < 32) return false;
        return CoreQuery::MapName(*shell, name, map) != 0;
    }

    int ItemLinkInfo(KInlineEquipData& data, char (&name)[64]) override {
        iCoreShell* shell = App().CoreOrNull();
        if (!shell) return 0;
        struct {
            char name[64];
            int32_t color;
        } info{};
        // The world library gets this record as a bare pointer, so its layout, 64 name bytes and a
        // 4-byte colour, is pinned.
        static_assert(sizeof(info) == 68);
        KEquipDataView view(data);
        CoreQuery::ItemLinkInfo(*shell, &view, &info);
        // The record starts zeroed, so a call that fills in nothing yields an empty name and
        // colour 0.
        std::memcpy(name, info.name, sizeof(name));
        return info.color;
    }

    void GoTo(int map, int x, int y) override {
        iCoreShell* shell = App().CoreOrNull();
        if (!shell) return;
        // The map record begins with the map's name and its id; room to spare
        // for the fields after them.
        struct {
            char name[64];
            int32_t mapId;
            int32_t more[15];
        } info{};
        CoreScene::MapInfo(*shell, &info, 0);
        // Path-finding to a link position; (0, 0) makes the world library say
        // that no path can be found.
        if (info.mapId == map) CoreScene::AutoPathFail(*shell, x, y);
        else CoreScene::AutoPathFail(*shell, 0, 0);
    }

    void ShowItem(KInlineEquipData& data, int) override {
        KEquipDataView view(data);
        UiCall<UIOP(KUiItemInfo, ShowLinkedItem)>(&view);
    }

    void ViewEquipment(const char* name, uint32_t id) override {
        iCoreShell* shell = App().CoreOrNull();
        if (!shell || !name) return;
        if (CoreQuery::IsState1(*shell, -1, 0) || CoreQuery::IsState2(*shell, -1, 0)) return;
        KUiPlayerRef ref{};
        // At most size - 1 bytes are copied into the zeroed record, which keeps the name
        // terminated.
        std::memcpy(ref.szName, name, strnlen(name, sizeof(ref.szName) - 1));
        ref.uId = 0;
        ref.uOwnerId = id;
        ref.nIndex = -1;
        CoreAction::ViewEquip(*shell, &ref, 0);
    }
};

}  // namespace

KUiChatLinkHost* WorldChatLinkHost() {
    // One host without state serves everyone and lives until the program ends; callers must not
    // delete it.
    static KWorldChatLinkHost host;
    return &host;
}

int LoadItemLink(KItemLinkData& link, const KUiObjectDesc& item) {
    iCoreShell* shell = App().CoreOrNull();
    if (!shell) return 0;
    // Emptied first, so an item the library does not name is recognised by the still empty name
    // below.
    link.name[0] = 0;
    CoreQuery::ItemName(*shell, &item, link.name);
    link.name[sizeof(link.name) - 1] = 0;
    if (!link.name[0]) return 0;
    KEquipDataView view(link.data);
    CoreQuery::ItemFields(*shell, &item, &view);
    return 1;
}
