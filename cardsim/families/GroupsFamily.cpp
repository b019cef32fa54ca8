#include "cardsim/families/GroupsFamily.h"

#include <algorithm>

#include "cardsim/families/MmiCommand.h"
#include "grouplex/wire/AtText.h"
#include "grouplex/wire/MmiCodec.h"
#include "grouplex/wire/Utf8.h"

namespace korven::cardsim {
namespace {

constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kMaxListed = 20;
constexpr std::size_t kMaxCommand = 4096;

std::string mmiOk(const CardContext& card, const std::string& payload) {
    const std::string reply = "\r\nMMI" + payload + "\r\n" + replyOk();
    return card.mmiVersion == 1 ? reply : mmi::packZeroRuns(reply);
}

} // namespace

std::string GroupsFamily::listReply() const {
    mmi::RecordWriter w(bigEndian_);
    w.u16(46);
    w.u16(2);  // the card-memory group list
    w.u16(static_cast<std::uint16_t>(capacity_));
    const std::size_t listed = std::min(groups_.size(), kMaxListed);
    w.u16(static_cast<std::uint16_t>(listed));
    std::size_t n = 0;
    for (auto it = groups_.begin(); n < listed; ++it, ++n) w.u16(static_cast<std::uint16_t>(it->first));
    w.zeros((kMaxListed - listed) * 2);
    return mmi::toHex(w.bytes());
}

std::optional<std::string> GroupsFamily::recordReply(int id) const {
    auto it = groups_.find(id);
    if (it == groups_.end()) return std::nullopt;
    const CardGroup& g = it->second;
    mmi::RecordWriter w(bigEndian_);
    w.u16(28);
    w.u16(static_cast<std::uint16_t>(g.id));
    w.u8(static_cast<std::uint8_t>(g.attribute));
    // Names the code page can carry as single bytes go as coding 0.
    bool narrow = true;
    for (char16_t c : g.name) narrow = narrow && c < 0x80;
    const std::size_t length = std::min(narrow ? g.name.size() : g.name.size() * 2, kNameBytes);
    w.u8(narrow ? 0 : 1);
    w.u16(static_cast<std::uint16_t>(length));
    if (narrow) {
        for (std::size_t i = 0; i < length; ++i) w.u8(static_cast<std::uint8_t>(g.name[i]));
    } else {
        for (std::size_t i = 0; i < length / 2; ++i) w.u16(g.name[i]);
    }
    w.zeros(kNameBytes - length);
    w.u16(static_cast<std::uint16_t>(g.members));
    return mmi::toHex(w.bytes());
}

std::optional<CardGroup> GroupsFamily::decodeWire(std::string_view hex) const {
    auto bytes = mmi::fromHex(hex);
    if (!bytes || bytes->size() != 28) return std::nullopt;
    mmi::RecordReader r(*bytes, bigEndian_);
    CardGroup g;
    g.id = r.u16();
    g.attribute = r.u8();
    const int coding = r.u8();
    const std::size_t length = r.u16();
    if (length > kNameBytes || (coding == 1 && length % 2) || coding > 1) return std::nullopt;
    if (coding == 1) {
        g.name = r.utf16(length / 2);
    } else {
        for (std::size_t i = 0; i < length; ++i) g.name.push_back(r.u8());  // Latin-1
    }
    r.skip(kNameBytes - length);
    g.members = r.u16();
    if (r.failed() || g.id < 1) return std::nullopt;
    return g;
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
        auto id = mmi::parseInt(args);
        auto reply = id ? recordReply(*id) : std::nullopt;
        return reply ? mmiOk(card, *reply) : replyError();
    }
    case '2': {
        auto id = mmi::parseInt(args);
        if (!id || !groups_.erase(*id)) return replyError();
        out.saveState();
        return mmiOk(card, "");
    }
    case '1':
    case '3': {
        auto group = decodeWire(args);
        if (!group) return replyError();
        const bool exists = groups_.count(group->id) > 0;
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
    groups_.clear();
    auto entries = section.find("entries");
    if (entries == section.end() || !entries->is_array()) return;
    for (const auto& e : *entries) {
        if (!e.is_object()) continue;
        CardGroup g;
        auto number = [&](const char* key) {
            auto v = e.find(key);
            return v != e.end() && v->is_number_integer() ? v->get<int>() : 0;
        };
        g.id = number("id");
        g.attribute = number("attribute");
        g.members = number("members");
        if (auto n = e.find("name"); n != e.end() && n->is_string()) g.name = mmi::utf16FromUtf8(n->get<std::string>());
        if (g.id >= 1 && g.id <= 0xFFFF && !groups_.count(g.id)) groups_[g.id] = std::move(g);
    }
}

void GroupsFamily::save(nlohmann::json& state) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [id, g] : groups_)
        entries.push_back({{"id", g.id}, {"attribute", g.attribute}, {"members", g.members},
                           {"name", mmi::utf8FromUtf16(g.name)}});
    state["groups"] = {{"bigEndian", bigEndian_}, {"capacity", capacity_}, {"entries", entries}};
}

} // namespace korven::cardsim
