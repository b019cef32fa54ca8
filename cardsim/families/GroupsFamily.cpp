/*
 * Keeps the phonebook groups in a map by id and serves them as hex text. handle splits the line
 * with parseMmiCommand, and the operation digit picks list, read, delete, add or modify. Add and
 * modify decode a record from hex, while list and read build one from the map, all with the byte
 * order in bigEndian_. Changes ask for the state to be saved before the reply is returned. Good
 * replies go through mmiOk, which frames them and packs them where the handshake version calls for
 * it.
 */
#include "cardsim/families/GroupsFamily.h"

#include <algorithm>

#include "cardsim/families/MmiCommand.h"
#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {
namespace {

constexpr std::size_t kMaxListed = 20;
constexpr std::size_t kMaxCommand = 4096;

// Packing runs over the finished reply, frame and OK included, not over the payload alone.
std::string mmiOk(const CardContext& card, const std::string& payload) {
    const std::string reply = "\r\nMMI" + payload + "\r\n" + replyOk();
    return card.mmiVersion == 1 ? reply : wire::packZeroRuns(reply);
}

} // namespace

// The list has 20 id slots whatever the number of groups: with 3 groups, 3 ids are written and (20
// - 3) * 2 = 34 bytes are filled. The map gives ids in ascending order, so with more than 20
// groups the lowest 20 are sent, and the count is the number listed, not the total.
std::string GroupsFamily::listReply() const {
    wire::ByteWriter w(bigEndian_);
    w.word(46).word(2).word(static_cast<unsigned>(capacity_));  // 2: the card-memory group list
    const std::size_t listed = std::min(groups_.size(), kMaxListed);
    w.word(static_cast<unsigned>(listed));
    std::size_t n = 0;
    for (auto it = groups_.begin(); n < listed; ++it, ++n) w.word(static_cast<unsigned>(it->first));
    w.fill((kMaxListed - listed) * 2);
    return wire::toHex(w.bytes());
}

// The reply is the record's length followed by the record, both in the card's byte order; nullopt
// means no group has that id.
std::optional<std::string> GroupsFamily::recordReply(int id) const {
    auto it = groups_.find(id);
    if (it == groups_.end()) return std::nullopt;
    wire::ByteWriter length(bigEndian_);
    length.word(wire::kGroupRecordSize);
    return wire::toHex(length.bytes()) + wire::toHex(wire::encodeGroupRecord(it->second, bigEndian_));
}

std::optional<std::string> GroupsFamily::handle(std::string_view line, CardContext& card, CardOutput& out) {
    MmiCommand command = parseMmiCommand(line, "AT##MMI6", '4', kMaxCommand);
    if (command.parse == MmiCommand::Parse::NotOurs) return std::nullopt;
    if (command.parse == MmiCommand::Parse::Malformed) return replyError();
    const char op = command.op;
    const std::string args = std::move(command.args);

    switch (op) {
    case '0':
        if (!args.empty()) return replyError();
        return mmiOk(card, listReply());
    case '4': {
        auto id = wire::parseInt(args);
        auto reply = id ? recordReply(*id) : std::nullopt;
        return reply ? mmiOk(card, *reply) : replyError();
    }
    case '2': {
        auto id = wire::parseInt(args);
        // erase returns how many entries it removed, so an unknown id gives 0 and an error, and
        // nothing is saved.
        if (!id || !groups_.erase(*id)) return replyError();
        out.saveState();
        return mmiOk(card, "");
    }
    case '1':
    case '3': {
        auto bytes = wire::fromHex(args);
        auto group = bytes ? wire::decodeGroupRecord(*bytes, bigEndian_) : std::nullopt;
        if (!group) return replyError();
        const bool exists = groups_.count(group->id) > 0;
        // Add needs an unused id and free room; modify needs an id that exists. With 20 groups at
        // capacity 20, an add is refused but a modify still works.
        if (op == '1' && (exists || static_cast<int>(groups_.size()) >= capacity_)) return replyError();
        if (op == '3' && !exists) return replyError();
        groups_[group->id] = std::move(*group);
        out.saveState();
        return mmiOk(card, "");
    }
    }
    return replyError();
}

void GroupsFamily::load(const nlohmann::json& state, CardContext&) {
    auto it = state.find("groups");
    if (it == state.end() || !it->is_object()) return;
    const auto& section = *it;
    if (auto b = section.find("bigEndian"); b != section.end() && b->is_boolean()) bigEndian_ = b->get<bool>();
    if (auto c = section.find("capacity"); c != section.end() && c->is_number_integer())
        capacity_ = std::clamp(c->get<int>(), 0, 0xFFFF);
    // Reached just when the state has a "groups" object: without one the present groups stay,
    // while a section without entries leaves the list empty.
    groups_.clear();
    auto entries = section.find("entries");
    if (entries == section.end() || !entries->is_array()) return;
    for (const auto& e : *entries) {
        if (!e.is_object()) continue;
        wire::CardGroup g;
        // A missing or non-integer field reads as 0; for the id, that makes the entry fail the
        // range check below.
        auto number = [&](const char* key) {
            auto v = e.find(key);
            return v != e.end() && v->is_number_integer() ? v->get<int>() : 0;
        };
        g.id = number("id");
        g.attribute = number("attribute");
        g.members = number("members");
        if (auto n = e.find("name"); n != e.end() && n->is_string()) g.name = wire::fromUtf8(n->get<std::string>());
        // Ids must lie in 1..65535, and of two entries with the same id the first one wins.
        if (g.id >= 1 && g.id <= 0xFFFF && !groups_.count(g.id)) groups_[g.id] = std::move(g);
    }
}

// Names are stored as UTF-8, which load turns back with fromUtf8.
void GroupsFamily::save(nlohmann::json& state) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [id, g] : groups_)
        entries.push_back({{"id", g.id}, {"attribute", g.attribute}, {"members", g.members},
                           {"name", wire::toUtf8(g.name)}});
    state["groups"] = {{"bigEndian", bigEndian_}, {"capacity", capacity_}, {"entries", entries}};
}

} // namespace korven::cardsim
