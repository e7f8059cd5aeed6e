// The item property tables and item links on arbitrary text.  Input that
// starts with "<itemex=" is an item link: it is parsed in its exact form and
// the item it names is built and described.  Any other input is a property
// table: it is read as the melee weapon, gold-suite, potion, magic
// attribute, enhance and suite tables of a bank, whose derived indexes are
// built; then the first rows' kinds are built with and without luck and
// their tooltips, link texts and sprite names written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/WorldReset.h"
#include "engine/KTabFile.h"
#include "item/KItem.h"
#include "item/KItemLink.h"
#include "item/KItemSet.h"
#include "item/KItemTables.h"

namespace {

struct Scripts : IItemScripts {
    bool GetLevelRANum(int level, int, int* x, int* y) override {
        *x = level % 9, *y = 8 - level % 9;
        return true;
    }
    bool CalcLuckyDecide(int lucky, int, int* t) override {
        *t = lucky % 7;
        return true;
    }
    bool GetRandMATLevel(int level, int, int* x, int* y) override {
        *x = level, *y = level - 12;
        return true;
    }
    bool HasClassScript(uint32_t) override { return false; }
};

void Describe(int index) {
    if (index <= 0) return;
    const KItem& item = g_Item[index];
    std::string text;
    item.BuildTooltip(text, 1, "head", 1);
    item.AppendColoredName(text);
    item.AppendSellPrice(text);
    item.ToLinkText(text);
    int32_t values[kItemLinkValues];
    g_ParseItemLinkText(text.data(), text.size(), values);
    item.GetSpriteName(text, 1, 1);
    item.GetRepairCost(100, 10);
    g_ItemSet.Remove(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scripts scripts;
    static const bool once = [] {
        ResetWorldState();
        g_SetItemScripts(&scripts);
        return true;
    }();
    (void)once;
    const char* text = reinterpret_cast<const char*>(data);
    if (size >= 8 && std::memcmp(text, "<itemex=", 8) == 0) {
        int32_t values[kItemLinkValues];
        if (!g_ParseItemLinkText(text, size, values)) return 0;
        if (!g_ItemSet.GetPropertyBank(1)) return 0;  // no bank: nothing to build
        KItem item;
        const int index = g_BuildItemFromValues(values, &item);
        if (index > 0) g_ItemSet.Remove(index);
        std::string tip;
        item.BuildTooltip(tip, 0, nullptr, 0);
        return 0;
    }
    auto* table = static_cast<KTabFileImpl*>(g_CreateTabFile());
    if (!table) return 0;
    if (!table->LoadBuffer(data, size)) {
        table->Release();
        return 0;
    }
    g_ItemSet.RemoveAll();
    auto bank = std::make_unique<KItemPropertyBank>();
    bank->SetVersion(1);
    for (KBasicPropertyTable* t : {static_cast<KBasicPropertyTable*>(&bank->m_General[0]),
                                   static_cast<KBasicPropertyTable*>(&bank->m_GoldEquip),
                                   static_cast<KBasicPropertyTable*>(&bank->m_Medicine),
                                   static_cast<KBasicPropertyTable*>(&bank->m_MagicAttrib),
                                   static_cast<KBasicPropertyTable*>(&bank->m_Enhance),
                                   static_cast<KBasicPropertyTable*>(&bank->m_GoldInfo)})
        t->LoadFrom(table);
    table->Release();
    bank->BuildRandomLevelIndex();
    bank->BuildSuiteIndexes();
    KItemPropertyBank& b = *bank;
    if (!g_ItemSet.InitWith(std::move(bank))) return 0;
    int built = 0;
    for (int i = 0; i < b.m_General[0].RowCount() && built < 8; ++i, ++built) {
        const KBASICPROP_EQUIPMENT* row = b.m_General[0].RowAt(i);
        const int level = row->Level > 0 ? row->Level : 1;
        for (int lucky : {0, 5}) {
            const uint8_t rolls[6] = {static_cast<uint8_t>(i), 0, 0, 0, 0, 255};
            Describe(g_ItemSet.Add(row->Genre, row->DetailType, row->ParticularType, level, i % 6, i * 9, i, lucky,
                                   nullptr, lucky ? nullptr : rolls, 1, static_cast<uint32_t>(i) * 2654435761u, -2,
                                   nullptr));
        }
    }
    for (int i = 0; i < b.m_GoldEquip.RowCount() && i < 4; ++i) {
        const KBASICPROP_EQUIP_SUITE* row = b.m_GoldEquip.RowAt(i);
        Describe(g_ItemSet.Add(row->Genre, row->DetailType, row->ParticularType, row->Level, 0, 0x50, 0, 3, nullptr,
                               nullptr, 1, 7, 5, nullptr));
    }
    for (int i = 0; i < b.m_Medicine.RowCount() && i < 4; ++i) {
        const KBASICPROP_MEDICINE* row = b.m_Medicine.RowAt(i);
        Describe(g_ItemSet.Add(row->Genre, row->DetailType, row->ParticularType, row->Level, 0, 0, 0, 0, nullptr,
                               nullptr, 1, 7, -2, nullptr));
    }
    return 0;
}
