// The scenario's reactions to the client's requests and the actions they
// (and the scenario's `do` steps) run.
#include <algorithm>

#include "ClientMessages.h"
#include "SocialMessages.h"
#include "World.h"
#include "WorldMessages.h"
#include "platform/ByteReader.h"

namespace ts {

namespace {
std::string Num(int64_t v) { return std::to_string(v); }
}  // namespace

void World::React(const uint8_t* data, size_t size, std::vector<Message>& out) {
    if (!data || size == 0) return;
    const ClientMessageInfo* info = FindClientMessage(data[0]);
    if (!info || size < info->minSize) return;
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t word = r.u32();  // the NPC talked to, or the answer's index
    // The NPC a message is about: the one talked to, the player a trade
    // invitation names, or else the one last talked to.
    uint32_t npc = talkedTo_;
    if (data[0] == 0x68) npc = word;
    if (data[0] == 0x67) npc = size >= 9 && data[3] == 2 ? plat::LoadLE32(data + 4) : 0;
    // A trade invitation names its kind: 1 a trade, 2 a wager.
    inviteKind_ = data[0] == 0x67 && size >= 9 && data[3] == 2 ? data[8] : 1;
    auto died = [&](int64_t id) { return std::find(killed_.begin(), killed_.end(), uint32_t(id)) != killed_.end(); };
    matched_.resize(s_.reactions.size(), 0);
    for (size_t k = 0; k < s_.reactions.size(); ++k) {
        const Reaction& re = s_.reactions[k];
        if (re.trigger != data[0]) continue;
        if (re.npc >= 0 && uint32_t(re.npc) != npc) continue;
        if (re.choice >= 0 && (data[0] != 0x5D || int32_t(word) != re.choice)) continue;
        if ((re.killed >= 0 && !died(re.killed)) || (re.unkilled >= 0 && died(re.unkilled))) continue;
        if (matched_[k] < UINT32_MAX) ++matched_[k];
        if ((re.once && matched_[k] > 1) || (re.again && matched_[k] == 1)) continue;
        log_("scenario: line " + Num(re.line) + ": reacts to " + info->name);
        out_ = &out;
        RunAction(re.action, out);
        out_ = nullptr;
    }
    chatFrom_ = -2;
    inviteKind_ = 1;
}

void World::RunAction(const Action& a, std::vector<Message>& out) {
    std::vector<Message>* saved = out_;
    out_ = &out;
    const NpcSpec* npc = s_.FindNpc(a.value);
    switch (a.kind) {
        case Action::Kind::Send:
            out.push_back(a.message);
            break;
        case Action::Kind::Shop:
            if (const ShopSpec* shop = s_.FindShop(a.value)) {
                shop_ = shop->id;
                out.push_back(testkit::OpenShop(int32_t(shop->id), int32_t(shop->percent), 1, 0));
                log_("game: shop " + Num(shop->id) + " opens");
            }
            break;
        case Action::Kind::Chat:
            // The answer goes where the line came from: its channel, back
            // privately, or said nearby.
            if (!npc || chatFrom_ == -3) break;
            if (chatFrom_ >= 0) out.push_back(testkit::ChannelLine(npc->name, int32_t(chatFrom_), a.text));
            else if (chatFrom_ == -1) out.push_back(testkit::PrivateLine(npc->name, a.text));
            else out.push_back(testkit::ChatLine(a.chatKind, npc->id, npc->name, {}, a.text));
            log_("game: npc " + Num(npc->id) + " says a line");
            break;
        case Action::Kind::Invite:
            if (npc) {
                out.push_back(testkit::TeamPlayer(15, npc->playerId ? npc->playerId : npc->id, npc->name));
                log_("game: npc " + Num(npc->id) + " invites the player to a team");
            }
            break;
        case Action::Kind::Trade:
            if (npc) OpenTrade(npc->id, a.money, a.item);
            break;
        case Action::Kind::Give:
            if (a.item && GiveItem(a.item, 1) == 0) log_("game: no room in the bag for item " + Num(a.item));
            if (a.money) {
                AddMoney(a.money);
                SendMoney();
            }
            break;
        case Action::Kind::Dialog: {
            // A list dialogue: the question, then the answers, '|' between.
            testkit::UiMessageFields f;
            f.count = uint8_t(std::count(a.text.begin(), a.text.end(), '|'));
            f.answer = f.count ? 1 : 0;
            f.data = a.text + '\0';
            out.push_back(testkit::UiMessage(f));
            break;
        }
    }
    out_ = saved;
}

}  // namespace ts
