// A scripted world for the character windows' tests: the heads-up windows'
// world shell, answering also the pet, partner, title, guild and extended
// status queries from values the test sets, and recording the title and
// class-script requests.  With `follow` set it takes each partner request
// (sub-id, value) as the new value of that player attribute, as the world
// does once the server agrees.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ui/UiServices.h"
#include "support/hud_world_shell.h"
#include "windows/status/KUiPetWindows.h"
#include "core/CoreStatusRecords.h"

// Tests write the public fields directly and each query reads them at the moment of the call, so a
// change shows at the next query without any notification.
class StatusWorldShell : public HudWorldShell {
public:
    struct Script {
        std::string className, function;
        int a, b;
    };

    int QueryData(int id, intptr_t a, intptr_t b) override {
        // The base runs for each id, also those answered below. Its result is returned only for
        // the base info and for ids not listed here; clearing basicsAnswer changes the return
        // value after the base has already run.
        const int base = HudWorldShell::QueryData(id, a, b);
        switch (id) {
            case QRY_PLAYER_BASE_INFO: return basicsAnswer ? base : 0;
            case QRY_PLAYER_FIELD_85: return pet;
            case QRY_PLAYER_ATTR: {
                // An attribute that was never set reads as 0, and find keeps the query from adding
                // an entry to attrs.
                const auto it = attrs.find(static_cast<int>(a));
                return it == attrs.end() ? 0 : it->second;
            }
            case QRY_PARTNER_NAME: return partnerName.szName[0] ? Copy(a, partnerName) : 0;
            case QRY_PARTNER_LEVEL:
                if (!partnerLevelAnswer) return 0;
                // Writes two 32-bit values, 8 bytes, with no null test, so the caller must supply
                // a real buffer.
                std::memcpy(reinterpret_cast<void*>(a), partnerLevel.data(), sizeof(int32_t) * 2);
                return 1;
            case QRY_PARTNER_TEXTS: return pet ? Copy(a, petTexts) : 0;
            case QRY_PARTNER_COPY: {
                if (!pet) return 0;
                // Assigned through its type and not copied as bytes, so the caller must pass a
                // constructed map.
                auto& out = *reinterpret_cast<KUiPetPrefixMap*>(a);
                out = prefixes;
                return 1;
            }
            case QRY_EXSTATUS_ATTACK: {
                // A negative page becomes a huge size_t here and is refused by the test for page >
                // 2.
                const auto page = static_cast<size_t>(b);
                if (page > 2 || !exAnswer[page]) return 0;
                // The pages copy 56 bytes, 32 bytes and one KUiExStatusOther. Each source array
                // holds 64 bytes, so that record must not be larger.
                const size_t sizes[3] = {14 * 4, 8 * 4, sizeof(KUiExStatusOther)};
                std::memcpy(reinterpret_cast<void*>(a), exPages[page].data(), sizes[page]);
                return 1;
            }
            case QRY_TITLE_LIST:
                // A null buffer asks for the count alone. Otherwise the whole list is copied, so
                // the buffer must have room for that many records.
                if (a) std::memcpy(reinterpret_cast<void*>(a), titles.data(), titles.size() * sizeof(KUiTitleRecord));
                return static_cast<int>(titles.size());
            case QRY_CURRENT_TITLE:
                // Covers -1 for no title and also an index left past the end after a test shortens
                // the list.
                if (current < 0 || current >= static_cast<int>(titles.size())) return 0;
                return Copy(a, titles[static_cast<size_t>(current)]);
            default: return base;
        }
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        if (id == ACT_CALL_CLASS_SCRIPT && a) {
            const auto* r = reinterpret_cast<const KClassScriptRequest*>(a);
            // The names are kept as strings, so they outlast the caller's record. A script request
            // returns here without reaching the base; one with a null record goes on to it.
            scripts.push_back({r->className, r->function, r->a, r->b});
            return 1;
        }
        HudWorldShell::DoAction(id, a, b);
        // For sub-id 6 a non-zero b is the address of an object record, so it is copied into feeds
        // and kept out of attrs. For other sub-ids b is the value: request (3, 40) makes the next
        // attribute query for 3 answer 40.
        if (id == ACT_PARTNER && a == 6 && b) feeds.push_back(*reinterpret_cast<const KUiObjectDesc*>(b));
        else if (id == ACT_PARTNER && follow) attrs[static_cast<int>(a)] = static_cast<int>(b);
        return 1;
    }
    int GuildAction(int id, intptr_t record, intptr_t) override {
        if (id != GACT_INFO || !guild.szGuild[0]) return 0;
        return Copy(record, guild);
    }
    int SetTitle(int titleId, int value) override {
        // The request is only recorded. The current title stays as it was until the test changes
        // current itself.
        titleRequests.push_back({titleId, value});
        return 1;
    }

    static KUiTitleRecord Title(const char* name, int id, int value, uint32_t end = 0, const char* image = "") {
        // Zeroing the record and copying at most size - 1 bytes leaves each string terminated even
        // when it is cut short.
        KUiTitleRecord t{};
        std::strncpy(t.szName, name, sizeof(t.szName) - 1);
        t.nId = id;
        t.nValue = value;
        t.uEndTime = end;
        std::strncpy(t.szDesc, (std::string("about ") + name).c_str(), sizeof(t.szDesc) - 1);
        std::strncpy(t.szImage, image, sizeof(t.szImage) - 1);
        return t;
    }

    bool basicsAnswer = true;
    // Besides being an answer itself, 0 makes the queries for the pet's texts and prefixes fail.
    int pet = 0;  // QRY_PLAYER_FIELD_85
    std::map<int, int> attrs;
    bool follow = true;
    KUiPartnerName partnerName{};
    std::array<int32_t, 2> partnerLevel{};
    bool partnerLevelAnswer = true;
    KUiPetTexts petTexts{};
    KUiPetPrefixMap prefixes;
    std::array<std::array<uint8_t, 64>, 3> exPages{};
    std::array<bool, 3> exAnswer{true, true, true};
    std::vector<KUiTitleRecord> titles;
    int current = -1;  // index of the current title, -1 none
    KUiGuildInfo guild{};

    std::vector<std::pair<int, int>> titleRequests;
    std::vector<KUiObjectDesc> feeds;
    std::vector<Script> scripts;

private:
    template <class R>
    static int Copy(intptr_t out, const R& record) {
        // A null buffer still answers 1, so a caller can ask whether the record exists without
        // receiving it.
        if (out) std::memcpy(reinterpret_cast<void*>(out), &record, sizeof(R));
        return 1;
    }
};
