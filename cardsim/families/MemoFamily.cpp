/*
 * Stores the card's memos in a map by index, from 1 up to the capacity, and answers four
 * operations: counts, full list, write and delete. Incoming memos arrive as hex, are decoded and
 * checked, and are then put in the slot they name or in the first free one. Write and delete ask
 * for the state to be saved before they reply. Replies pass through mmiReply, which packs them
 * unless the handshake version is 1. load applies the same slot rules to saved entries, so it must
 * know the capacity before it reads them.
 */
#include "cardsim/families/MemoFamily.h"

#include <algorithm>

#include "cardsim/families/MmiCommand.h"
#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {
namespace {

constexpr std::size_t kMaxCommand = 4096;
// These are the lowest and highest cycle a written memo may have; load also uses kCycleNone for an
// entry without a cycle.
constexpr int kCycleOnce = 1, kCycleNone = 6;

std::string mmiReply(const CardContext& card, const std::string& reply) {
    return card.mmiVersion == 1 ? reply : wire::packZeroRuns(reply);
}

// The five numbers have no keys, so their order must match the fields array in timeFromJson.
nlohmann::json timeToJson(const wire::CardDateTime& t) { return {t.year, t.month, t.day, t.hour, t.minute}; }

// Anything but an array of five gives a default time. Within such an array, an element that is not
// an integer leaves its own field at the default and the others are still read.
wire::CardDateTime timeFromJson(const nlohmann::json& obj, const char* key) {
    wire::CardDateTime t;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array() || it->size() != 5) return t;
    int* fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute};
    for (std::size_t i = 0; i < 5; ++i)
        if ((*it)[i].is_number_integer()) *fields[i] = (*it)[i].get<int>();
    return t;
}

} // namespace

// Gives the lowest unused index, so with 1, 2 and 4 taken it gives 3. A full list gives 0, which
// both callers turn away with their range check.
int MemoFamily::firstFree() const {
    for (int i = 1; i <= capacity_; ++i)
        if (!memos_.count(i)) return i;
    return 0;
}

std::optional<std::string> MemoFamily::handle(std::string_view line, CardContext& card, CardOutput& out) {
    MmiCommand command = parseMmiCommand(line, "AT##MMI8", '3', kMaxCommand);
    if (command.parse == MmiCommand::Parse::NotOurs) return std::nullopt;
    if (command.parse == MmiCommand::Parse::Malformed) return replyError();
    const char op = command.op;
    const std::string args = std::move(command.args);

    switch (op) {
    case '0': {
        if (!args.empty()) return replyError();
        wire::ByteWriter w;
        w.word(static_cast<unsigned>(memos_.size()));
        w.word(static_cast<unsigned>(capacity_));
        return mmiReply(card, "\r\nMMI" + wire::toHex(w.bytes()) + "\r\n" + replyOk());
    }
    case '1': {
        if (!args.empty()) return replyError();
        std::string reply;
        // Each memo gets its own MMI line, in index order. One that cannot be encoded is left out,
        // and if no line remains the reply is a bare OK.
        for (const auto& [index, memo] : memos_)
            if (auto bytes = wire::encodeMemo(memo)) reply += "\r\nMMI" + wire::toHex(*bytes);
        return mmiReply(card, reply.empty() ? replyOk() : reply + "\r\n" + replyOk());
    }
    case '2': {
        auto bytes = wire::fromHex(args);
        auto memo = bytes ? wire::decodeMemo(*bytes) : std::nullopt;
        if (!memo || memo->title.size() > wire::kMaxMemoTitle || memo->cycle < kCycleOnce || memo->cycle > kCycleNone)
            return replyError();
        // Index 0 asks for a free slot. Any other index within the capacity is written directly
        // and replaces a memo already there, so a full list still accepts changes to its entries.
        if (memo->index == 0) memo->index = firstFree();
        if (memo->index < 1 || memo->index > capacity_) return replyError();
        // Copied out before the memo is moved into the map, because the reply must tell the
        // program which slot was used.
        const int index = memo->index;
        memos_[index] = std::move(*memo);
        out.saveState();
        wire::ByteWriter w;
        w.word(static_cast<unsigned>(index));
        return mmiReply(card, "\r\nMMI" + wire::toHex(w.bytes()) + "\r\n" + replyOk());
    }
    case '3': {
        auto index = wire::parseInt(args);
        // An unreadable number and an index with no memo get the same error, and neither leads to
        // a save.
        if (!index || !memos_.erase(*index)) return replyError();
        out.saveState();
        return mmiReply(card, "\r\nMMI\r\n" + replyOk());
    }
    }
    return replyError();
}

void MemoFamily::load(const nlohmann::json& state, CardContext&) {
    auto it = state.find("memos");
    if (it == state.end() || !it->is_object()) return;
    // The capacity comes first because firstFree and the range check below depend on it. The clamp
    // turns 70000 into 65535.
    if (auto c = it->find("capacity"); c != it->end() && c->is_number_integer())
        capacity_ = std::clamp(c->get<int>(), 0, 0xFFFF);
    memos_.clear();
    auto entries = it->find("entries");
    if (entries == it->end() || !entries->is_array()) return;
    for (const auto& e : *entries) {
        if (!e.is_object()) continue;
        wire::CardMemo m;
        auto number = [&](const char* key, int fallback) {
            auto v = e.find(key);
            return v != e.end() && v->is_number_integer() ? v->get<int>() : fallback;
        };
        auto flag = [&](const char* key) {
            auto v = e.find(key);
            return v != e.end() && v->is_boolean() && v->get<bool>();
        };
        m.index = number("index", 0);
        m.cycle = number("cycle", kCycleNone);
        m.alarm = timeFromJson(e, "alarm");
        m.start = timeFromJson(e, "start");
        m.end = timeFromJson(e, "end");
        m.weekdays = number("weekdays", 0);
        m.fromEditor = flag("fromEditor");
        m.wideText = flag("wideText");
        if (auto t = e.find("title"); t != e.end() && t->is_string()) m.title = wire::fromUtf8(t->get<std::string>());
        // An entry without an index takes the lowest slot still free at that point, so the order
        // of entries matters: the first to claim a slot keeps it, and a later one with the same
        // index is dropped.
        if (m.index == 0) m.index = firstFree();
        if (m.index >= 1 && m.index <= capacity_ && !memos_.count(m.index)) memos_[m.index] = std::move(m);
    }
}

// The capacity is saved beside the entries, so a reload checks the indexes against the same limit.
void MemoFamily::save(nlohmann::json& state) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [index, m] : memos_)
        entries.push_back({{"index", m.index}, {"cycle", m.cycle}, {"alarm", timeToJson(m.alarm)},
                           {"start", timeToJson(m.start)}, {"end", timeToJson(m.end)}, {"weekdays", m.weekdays},
                           {"fromEditor", m.fromEditor}, {"wideText", m.wideText},
                           {"title", wire::toUtf8(m.title)}});
    state["memos"] = {{"capacity", capacity_}, {"entries", entries}};
}

} // namespace korven::cardsim
