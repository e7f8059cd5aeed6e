// The shop tables on arbitrary text: the input up to its first NUL byte is
// the goods table, the rest the shops' goods lists.  Both are written into
// the target's own game folder (which holds the sample game folder's item
// tables when <build>/sample-game is there, so that goods find their items)
// and loaded as the shop manager loads them; then every shop is opened and
// each of its places' goods is looked up, made into its display item and
// found again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "engine/KFilePath.h"
#include "item/KBuySell.h"
#include "item/KItemSet.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

plat::ScratchFolder* g_Folder = nullptr;

void StartItems() {
    g_Folder = new plat::ScratchFolder("shop_tables");
    if (!g_Folder->IsValid()) std::abort();
    std::atexit([] { delete g_Folder; });
    const fs::path root = g_Folder->Path();
    fs::create_directories(root / "settings" / "shop");
    const fs::path sample = fs::canonical("/proc/self/exe").parent_path().parent_path() / "sample-game";
    std::error_code error;
    if (fs::exists(sample / "settings" / "item"))
        fs::copy(sample / "settings" / "item", root / "settings" / "item", fs::copy_options::recursive, error);
    g_SetRootPath(root.string().c_str());
    GetManager(MGR_ITEM)->Init();  // without the sample's tables goods find no item
}

void WriteFile(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(fs::path(g_Folder->Path()) / "settings" / "shop" / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        plat::SetBackend(plat::Backend::Null);
        ResetWorldState();
        StartItems();
        return true;
    }();
    (void)once;
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t goodsSize = split ? static_cast<size_t>(split - data) : size;
    WriteFile("goods.txt", data, goodsSize);
    WriteFile("buysell.txt", split ? split + 1 : data, split ? size - goodsSize - 1 : 0);

    g_BuySell.Release();
    if (!g_BuySell.Init()) return 0;
    // Shops are numbered from 1; a hostile table may name any.
    for (int shop = 0; shop <= 40; ++shop) {
        if (g_BuySell.GetShopGoodsId(shop, 0) < 0) continue;
        g_BuySell.OpenShop(shop, 100, 1, 0);
        for (int position = -1; position <= KBuySell::kShopSize; ++position) {
            const int id = g_BuySell.GetShopGoodsId(shop, position);
            if (const KShopGoods* goods = g_BuySell.FindGoods(id)) {
                for (const int percent : {0, 150, -2147483647 - 1, 2147483647}) g_ScalePrice(goods->MoneyPrice(), percent);
                g_BuySell.GetGoodsItem(id);
                g_BuySell.GoodsPosition(id);
            }
        }
        g_BuySell.ClearShopItems();
    }
    g_BuySell.Release();
    g_ItemSet.RemoveAll();
    return 0;
}
