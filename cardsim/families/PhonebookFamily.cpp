/*
 * Answers phonebook commands from five in-memory storages, one for the card and four for SIMs,
 * which load and save move to and from JSON. handle matches the prefix and gives the remaining
 * text to one handler. The +CPB handlers ask selected() for their storage on each call, so they
 * follow both the +CPBS choice and the active SIM, while the two MMI handlers work on the card
 * memory whatever is selected. A write is checked completely before an entry is touched, then
 * saveState is called. Stored indexes start at 1, which leaves 0 free to mean "pick one" in a
 * write and "none left" from firstFree.
 */
#include "cardsim/families/PhonebookFamily.h"

#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {
namespace {

// 27.007 error codes the phonebook commands answer with.
constexpr int kCmeNotAllowed = 3;
constexpr int kCmeNotSupported = 4;
constexpr int kCmeSimNotInserted = 10;
constexpr int kCmeMemoryFull = 20;
constexpr int kCmeInvalidIndex = 21;
constexpr int kCmeNotFound = 22;
constexpr int kCmeTextTooLong = 24;
constexpr int kCmeInvalidText = 25;
constexpr int kCmeDialStringTooLong = 26;
constexpr int kCmeInvalidDialString = 27;

constexpr int kTypeInternational = 145;
constexpr int kTypeUnknown = 129;
constexpr std::size_t kMaxCommand = 64 * 1024;
constexpr std::size_t kMaxEmail = 79;

// A value of another type counts as missing: the string "5" or the float 5.0 gives the fallback,
// not 5.
int intValue(const nlohmann::json& obj, const char* key, int fallback) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string textValue(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The one number a standard client sees of a card-memory entry.
const std::string& primaryNumber(const wire::CardContact& c) {
    // The first filled field wins, in this order, so an entry with only home and fax numbers shows
    // the home number. With none filled the result refers to the empty mobile field, and like the
    // others it lives only as long as the entry.
    for (const std::string* n : {&c.mobile, &c.office, &c.home, &c.fax})
        if (!n->empty()) return *n;
    return c.mobile;
}

std::string nameForCharset(const std::u16string& name, const CardContext& card) {
    // Outside UCS2, a character that is not printable ASCII becomes a question mark. The double
    // quote is replaced too, because it would end the quoted name field of the reply early.
    if (card.charset == "UCS2") return wire::ucs2Hex(name);
    std::string out;
    for (char16_t c : name) out.push_back(c >= 0x20 && c < 0x7F && c != u'"' ? static_cast<char>(c) : '?');
    return out;
}

std::optional<std::u16string> nameFromCharset(const std::string& text, const CardContext& card) {
    // Only this branch can fail; without UCS2 each byte becomes one character.
    if (card.charset == "UCS2") return wire::fromUcs2Hex(text);
    return std::u16string(text.begin(), text.end());
}

std::string cpbrLine(const wire::CardContact& c, const CardContext& card) {
    const std::string& number = primaryNumber(c);
    // The type follows from the plus sign alone: "+4912" is sent with 145, "0123" and an empty
    // number with 129.
    const int type = !number.empty() && number.front() == '+' ? kTypeInternational : kTypeUnknown;
    return "+CPBR: " + std::to_string(c.index) + ",\"" + number + "\"," + std::to_string(type) + ",\"" +
           nameForCharset(c.name, card) + "\"";
}

// The MMI extension's replies are zero-run packed for every handshake
// version but 1, as the group commands are.
std::string mmiReply(const CardContext& card, const std::string& reply) {
    // Handlers pass the complete reply here, final OK included, so the result code goes through
    // the packing as well.
    return card.mmiVersion == 1 ? reply : wire::packZeroRuns(reply);
}

std::string rangeText(int capacity) { return "(1-" + std::to_string(capacity) + ")"; }

wire::CardContact contactFromJson(const nlohmann::json& e, bool sim) {
    wire::CardContact c;
    c.index = intValue(e, "index", 0);
    c.name = wire::fromUtf8(textValue(e, "name"));
    // A SIM entry has a single number. It is kept in mobile, where primaryNumber looks first and
    // +CPBW writes, so both kinds of storage share the same code.
    if (sim) {
        c.mobile = textValue(e, "number");
        return c;
    }
    c.group = intValue(e, "group", 0);
    c.mobile = textValue(e, "mobile");
    c.office = textValue(e, "office");
    c.home = textValue(e, "home");
    c.fax = textValue(e, "fax");
    c.email = wire::fromUtf8(textValue(e, "email"));
    return c;
}

nlohmann::json contactToJson(const wire::CardContact& c, bool sim) {
    // The keys have to match those contactFromJson reads, or a field is lost at the next load.
    if (sim) return {{"index", c.index}, {"name", wire::toUtf8(c.name)}, {"number", c.mobile}};
    return {{"index", c.index}, {"name", wire::toUtf8(c.name)}, {"mobile", c.mobile},
            {"office", c.office}, {"home", c.home}, {"fax", c.fax},
            {"email", wire::toUtf8(c.email)}, {"group", c.group}};
}

// Without a section for this key the storage keeps its defaults. A section that is there replaces
// the entries, even when it has no entries array, so the storage then ends up empty.
void loadStorage(const nlohmann::json& section, const char* key, PhonebookStorage& storage, bool sim) {
    auto it = section.find(key);
    if (it == section.end() || !it->is_object()) return;
    // A capacity of 0 is allowed and makes a storage that takes no entries; the two lengths are
    // held at 1 or more.
    storage.capacity = std::max(0, intValue(*it, "capacity", storage.capacity));
    storage.nameLength = std::max(1, intValue(*it, "nameLength", storage.nameLength));
    storage.numberLength = std::max(1, intValue(*it, "numberLength", storage.numberLength));
    storage.entries.clear();
    auto entries = it->find("entries");
    if (entries == it->end() || !entries->is_array()) return;
    for (const auto& e : *entries) {
        if (!e.is_object()) continue;
        wire::CardContact c = contactFromJson(e, sim);
        // Index 0 asks for the lowest free slot at this point of the array, so order matters: with
        // indexes 0 and then 1, the first entry takes slot 1 and the second is dropped as a
        // duplicate. When the storage is full, firstFree gives 0 and the range test below drops
        // the entry.
        if (c.index == 0) c.index = storage.firstFree();
        if (c.index < 1 || c.index > storage.capacity || storage.entries.count(c.index)) continue;
        storage.entries[c.index] = std::move(c);
    }
}

nlohmann::json saveStorage(const PhonebookStorage& storage, bool sim) {
    nlohmann::json entries = nlohmann::json::array();
    // The map is ordered by index, so entries are written in ascending order.
    for (const auto& [index, c] : storage.entries) entries.push_back(contactToJson(c, sim));
    return {{"capacity", storage.capacity}, {"nameLength", storage.nameLength},
            {"numberLength", storage.numberLength}, {"entries", entries}};
}

// 0 when the number may be stored, else the CME error to answer.
int checkNumber(const std::string& number, const PhonebookStorage& storage) {
    // The characters are checked before the length, so a number wrong in both ways is answered
    // with 27, not 26.
    if (!wire::isDialString(number)) return kCmeInvalidDialString;
    if (static_cast<int>(number.size()) > storage.numberLength) return kCmeDialStringTooLong;
    return 0;
}

} // namespace

// Searches upward for the lowest gap: with 1, 2 and 4 in use the result is 3. A result of 0 means
// full, and callers must test for it before using it as an index.
int PhonebookStorage::firstFree() const {
    for (int i = 1; i <= capacity; ++i)
        if (!entries.count(i)) return i;
    return 0;
}

bool simPresent(const CardContext& card, int slot) {
    if (slot < 1 || slot > 4) return false;
    if (slot == 1 && card.simMask == 0) return true;
    // Mask 5 is binary 101, so slots 1 and 3 are present and slots 2 and 4 are not.
    return (card.simMask >> (slot - 1)) & 1;
}

PhonebookFamily::PhonebookFamily() {
    // The order is capacity, name length, number length: 500 entries with names up to 30 and
    // numbers up to 40 here, and 250, 14 and 20 for each SIM. They hold until load finds other
    // values.
    memory_ = {500, 30, 40, {}};
    for (auto& sim : sims_) sim = {250, 14, 20, {}};
}

PhonebookStorage* PhonebookFamily::selected(const CardContext& card, int& error) {
    if (selectedMemory_) return &memory_;
    // activeSim counts from 0 while simPresent counts slots from 1, hence the shift here and back
    // again for the array. error is written only when the result is null, so callers read it only
    // then.
    const int slot = card.activeSim + 1;
    if (!simPresent(card, slot)) {
        error = kCmeSimNotInserted;
        return nullptr;
    }
    return &sims_[slot - 1];
}

// Tries the prefixes one after another on the same view, which relies on consumePrefix leaving it
// alone when the prefix does not match. An empty optional means that the line belongs to another
// family.
std::optional<std::string> PhonebookFamily::handle(std::string_view line, CardContext& card, CardOutput& out) {
    std::string_view rest = line;
    if (wire::consumePrefix(rest, "AT+SSYS")) {
        if (rest == "?") return replyWithOk("+SSYS: " + std::to_string(card.activeSim));
        if (rest == "=?") return replyWithOk("+SSYS: (0-3)");
        if (!wire::consumePrefix(rest, "=")) return replyError();
        auto index = wire::parseInt(rest);
        if (!index || *index < 0 || *index > 3) return replyCme(card, kCmeNotSupported);
        // The new SIM is checked before activeSim changes, so a refused command leaves the old one
        // active. Index 2, for example, needs slot 3.
        if (!simPresent(card, *index + 1)) return replyCme(card, kCmeSimNotInserted);
        card.activeSim = *index;
        return replyOk();
    }
    if (wire::consumePrefix(rest, "AT+CPBS")) return handleSelect(rest, card);
    if (wire::consumePrefix(rest, "AT+CPBR")) return handleRead(rest, card);
    if (wire::consumePrefix(rest, "AT+CPBW")) return handleWrite(rest, card, out);

    // After a match rest holds the arguments alone, and the short circuit below keeps the second
    // prefix from being tried on them.
    const bool memoryRead = wire::consumePrefix(rest, "AT##MMI70");
    if (!memoryRead && !wire::consumePrefix(rest, "AT##MMI71")) return std::nullopt;
    std::string args(rest);
    // Arguments are unpacked only when they contain "xx"; others go on just as they came, whatever
    // the handshake version.
    if (args.find("xx") != std::string::npos) {
        auto unpacked = wire::unpackZeroRuns(args, kMaxCommand);
        if (!unpacked) return replyError();
        args = std::move(*unpacked);
    }
    return memoryRead ? handleMemoryRead(args, card) : handleMemoryWrite(args, card, out);
}

std::optional<std::string> PhonebookFamily::handleSelect(std::string_view args, CardContext& card) {
    if (args == "=?") return replyWithOk("+CPBS: (\"ME\",\"SM\")");
    // The query reports the storage in use now, so it answers an error when the active SIM is no
    // longer there.
    if (args == "?") {
        int error = 0;
        const PhonebookStorage* storage = selected(card, error);
        if (!storage) return replyCme(card, error);
        return replyWithOk("+CPBS: \"" + selectedName() + "\"," + std::to_string(storage->entries.size()) + "," +
                           std::to_string(storage->capacity));
    }
    if (!wire::consumePrefix(args, "=")) return replyError();
    auto parts = wire::splitArgs(args);
    if (!parts || parts->size() != 1) return replyCme(card, kCmeNotSupported);
    std::string_view name = (*parts)[0].text;
    if (wire::consumePrefix(name, "ME") && name.empty()) {
        selectedMemory_ = true;
        return replyOk();
    }
    // The test for ME may have removed those two letters from a longer name such as "MEX", so the
    // comparison with SM starts again from the full text.
    name = (*parts)[0].text;
    if (wire::consumePrefix(name, "SM") && name.empty()) {
        // Checked before the switch, so that a refused selection keeps the previous storage.
        if (!simPresent(card, card.activeSim + 1)) return replyCme(card, kCmeSimNotInserted);
        selectedMemory_ = false;
        return replyOk();
    }
    return replyCme(card, kCmeNotAllowed);
}

std::optional<std::string> PhonebookFamily::handleRead(std::string_view args, CardContext& card) {
    int error = 0;
    // The storage is looked up first, but a missing SIM is reported only after the syntax test, so
    // a malformed command gets the plain ERROR even without a SIM.
    const PhonebookStorage* storage = selected(card, error);
    if (args == "=?") {
        if (!storage) return replyCme(card, error);
        return replyWithOk("+CPBR: " + rangeText(storage->capacity) + "," + std::to_string(storage->numberLength) +
                           "," + std::to_string(storage->nameLength));
    }
    if (!wire::consumePrefix(args, "=")) return replyError();
    if (!storage) return replyCme(card, error);
    auto parts = wire::splitArgs(args);
    if (!parts || parts->empty() || parts->size() > 2) return replyCme(card, kCmeNotSupported);
    auto first = wire::parseInt((*parts)[0].text);
    // One index is treated as a range of one, which lets a single test cover both forms. With a
    // capacity of 500, "1,500" passes while "1,501" and "5,3" are answered with error 21.
    auto last = parts->size() == 2 ? wire::parseInt((*parts)[1].text) : first;
    if (!first || !last || *first < 1 || *last > storage->capacity || *first > *last)
        return replyCme(card, kCmeInvalidIndex);
    // An unused index is an error when asked for alone, but a range that holds no entries is
    // answered with a plain OK.
    if (parts->size() == 1) {
        auto it = storage->entries.find(*first);
        if (it == storage->entries.end()) return replyCme(card, kCmeNotFound);
        return replyWithOk(cpbrLine(it->second, card));
    }
    std::string reply;
    // lower_bound starts at the first used index within the range, so gaps cost nothing.
    for (auto it = storage->entries.lower_bound(*first); it != storage->entries.end() && it->first <= *last; ++it)
        reply += "\r\n" + cpbrLine(it->second, card);
    return reply.empty() ? replyOk() : reply + "\r\n" + replyOk();
}

std::optional<std::string> PhonebookFamily::handleWrite(std::string_view args, CardContext& card, CardOutput& out) {
    int error = 0;
    PhonebookStorage* storage = selected(card, error);
    if (args == "=?") {
        if (!storage) return replyCme(card, error);
        return replyWithOk("+CPBW: " + rangeText(storage->capacity) + "," + std::to_string(storage->numberLength) +
                           ",(129,145)," + std::to_string(storage->nameLength));
    }
    if (!wire::consumePrefix(args, "=")) return replyError();
    if (!storage) return replyCme(card, error);
    auto parts = wire::splitArgs(args);
    if (!parts || parts->size() > 4) return replyCme(card, kCmeNotSupported);
    const std::string& indexText = (*parts)[0].text;
    // A blank index stands for 0, which asks the card to choose the slot. It needs a number field
    // behind it: a lone blank index is refused below, since there would be nothing to delete.
    auto index = indexText.empty() ? std::optional<int>(0) : wire::parseInt(indexText);
    if (!index || *index < 0 || *index > storage->capacity || (indexText.empty() && parts->size() == 1))
        return replyCme(card, kCmeInvalidIndex);

    if (parts->size() == 1) {  // AT+CPBW=<index>: delete
        // Deleting an index that is not in use is answered with OK as well.
        storage->entries.erase(*index);
        out.saveState();
        return replyOk();
    }
    std::string number = (*parts)[1].text;
    // A missing or blank type counts as 129. Text that is not a number becomes -1 and is refused
    // by the next test.
    const int type = parts->size() > 2 && !(*parts)[2].text.empty() ? wire::parseInt((*parts)[2].text).value_or(-1)
                                                                     : kTypeUnknown;
    if (type != kTypeUnknown && type != kTypeInternational) return replyCme(card, kCmeNotSupported);
    // Type 145 with "4912" is stored as "+4912". The plus is added before checkNumber so that it
    // counts towards the length limit.
    if (type == kTypeInternational && (number.empty() || number.front() != '+')) number = "+" + number;
    if (int e = checkNumber(number, *storage)) return replyCme(card, e);
    auto name = nameFromCharset(parts->size() > 3 ? (*parts)[3].text : std::string(), card);
    if (!name) return replyCme(card, kCmeInvalidText);
    if (static_cast<int>(name->size()) > storage->nameLength) return replyCme(card, kCmeTextTooLong);

    const bool chosen = *index == 0;
    // The slot is picked after the other checks, and the entry is created last, so a refused write
    // leaves the storage unchanged.
    if (chosen) {
        *index = storage->firstFree();
        if (*index == 0) return replyCme(card, kCmeMemoryFull);
    }
    // A standard write sets the name and the number; the card-memory fields
    // it cannot carry stay as they were.
    wire::CardContact& entry = storage->entries[*index];
    entry.index = *index;
    entry.name = std::move(*name);
    entry.mobile = number;
    out.saveState();
    // The index is reported only when the card chose it; otherwise the client knows it already.
    return chosen ? replyWithOk("+CPBW: " + std::to_string(*index)) : replyOk();
}

std::string PhonebookFamily::handleMemoryRead(std::string_view args, CardContext& card) {
    if (!wire::consumePrefix(args, "=")) return replyError();
    auto parts = wire::splitArgs(args);
    // Both bounds are required here, unlike +CPBR, which also takes a single index.
    if (!parts || parts->size() != 2) return replyError();
    auto first = wire::parseInt((*parts)[0].text);
    auto last = wire::parseInt((*parts)[1].text);
    if (!first || !last || *first < 1 || *last > memory_.capacity || *first > *last)
        return replyCme(card, kCmeInvalidIndex);
    std::string reply;
    for (auto it = memory_.entries.lower_bound(*first); it != memory_.entries.end() && it->first <= *last; ++it) {
        // An entry that encodeContact gives no bytes for is left out, and the rest of the range is
        // still sent.
        if (auto bytes = wire::encodeContact(it->second)) reply += "\r\nMMI" + wire::toHex(*bytes);
    }
    return mmiReply(card, reply.empty() ? replyOk() : reply + "\r\n" + replyOk());
}

std::string PhonebookFamily::handleMemoryWrite(std::string_view hex, CardContext& card, CardOutput& out) {
    auto bytes = wire::fromHex(hex);
    auto contact = bytes ? wire::decodeContact(*bytes) : std::nullopt;
    if (!contact) return replyError();
    // All four numbers have to pass the card-memory limits; the first that fails decides the error
    // code.
    for (const std::string* number : {&contact->mobile, &contact->office, &contact->home, &contact->fax})
        if (int e = checkNumber(*number, memory_)) return replyCme(card, e);
    if (static_cast<int>(contact->name.size()) > memory_.nameLength || contact->email.size() > kMaxEmail)
        return replyCme(card, kCmeTextTooLong);
    // Index 0 asks for the lowest free slot, as in +CPBW.
    if (contact->index == 0) {
        contact->index = memory_.firstFree();
        if (contact->index == 0) return replyCme(card, kCmeMemoryFull);
    } else if (contact->index > memory_.capacity) {
        return replyCme(card, kCmeInvalidIndex);
    }
    // Copied first because the contact is moved into the map. The record replaces the complete old
    // entry, whereas +CPBW keeps the fields it cannot carry.
    const int index = contact->index;
    memory_.entries[index] = std::move(*contact);
    out.saveState();
    // The reply carries the index as one word, so the client learns which slot was used.
    wire::ByteWriter w;
    w.word(static_cast<unsigned>(index));
    return mmiReply(card, "\r\nMMI" + wire::toHex(w.bytes()) + "\r\n" + replyOk());
}

// Restores the five storages only. The +CPBS choice is not part of the state and stays as it is.
void PhonebookFamily::load(const nlohmann::json& state, CardContext&) {
    auto it = state.find("phonebook");
    if (it == state.end() || !it->is_object()) return;
    loadStorage(*it, "me", memory_, false);
    const char* keys[] = {"sim1", "sim2", "sim3", "sim4"};
    for (int i = 0; i < 4; ++i) loadStorage(*it, keys[i], sims_[i], true);
}

void PhonebookFamily::save(nlohmann::json& state) const {
    // Writes the layout that load reads, so the keys here and there must change together.
    nlohmann::json section = {{"me", saveStorage(memory_, false)}};
    const char* keys[] = {"sim1", "sim2", "sim3", "sim4"};
    for (int i = 0; i < 4; ++i) section[keys[i]] = saveStorage(sims_[i], true);
    state["phonebook"] = section;
}

} // namespace korven::cardsim
