// korvenctl phonebook list|add|delete: the card's phonebooks through the
// phonebook component, as the information window uses it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/PhonebookStorages.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressLine.h"
#include "cli/console/VisibleText.h"
#include "contracts/StorageLocation.h"
#include "components/bookwell/PhonebookComponent.h"
#include "grouplex/wire/ContactRecord.h"
#include "grouplex/wire/MmiCodec.h"
#include "link/MmiHandshake.h"
#include "platform/CodePage.h"
#include "resources/rows/cliArgsIds.h"
#include "resources/CliStringIds.h"

namespace korven::cli {
namespace {

// Lists, adds and deletes phonebook entries on a connected card. Each command goes through
// withCard, which opens a CardSession and runs one operation on the session's IPhonebook; the int
// that operation returns becomes the exit code. The component works on a selected storage, so
// selectStorage and read come before entries are looked at, added or deleted. An entry to add is
// built and checked from the options before the card is contacted, then checked again against the
// storage's own fill and limits. Refusals go through fail, which reports them as JSON or plain
// text.
constexpr unsigned kTextPhonebook = 61651;  // "电话簿"

// Unescaped UTF-8, as the JSON output needs it; lines for a terminal use shown instead.
template <std::size_t N>
std::string field(const char16_t (&f)[N]) { return platform::toUtf8(mmi::fieldText(f)); }
// The same for a terminal: control characters shown, never obeyed.
template <std::size_t N>
std::string shown(const char16_t (&f)[N]) { return visibleText(field(f)); }

nlohmann::json entryJson(const StorageName& s, const PhonebookEntry& e) {
    return {{"storage", s.name},     {"index", bookwell::slotOf(e).index}, {"name", field(e.name)},
            {"mobile", field(e.mobile)}, {"office", field(e.office)},     {"home", field(e.home)},
            {"fax", field(e.fax)},       {"email", field(e.email)},       {"group", e.groupId}};
}

// Ends the progress line first so that the message does not run into it. Returns the code it was
// given, so a caller can report and leave in one statement; in entryOf that int becomes the
// refused side of the variant.
int fail(const Invocation& inv, const std::string& why, int code = kExitFailed) {
    endProgressBeforeResult();
    if (inv.json)
        printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else
        std::fprintf(stderr, "korvenctl phonebook: %s\n", visibleText(why).c_str());
    return code;
}

// Reads one storage with its entries; false when selecting or reading failed.
bool readStorage(IPhonebook& pb, const StorageName& s, std::vector<PhonebookEntry>& out, int& capacity) {
    int used = 0;
    // read takes no storage argument and works on the one just selected, so the order matters.
    // add, which needs only the two counts, passes 0 as the last argument.
    if (!pb.selectStorage(s.location) || !pb.read(&used, &capacity, 1)) return false;
    // Entries are copied out, so they do not depend on what the component holds once the next
    // storage is read. Null entries are skipped, so out can end up with fewer than used.
    for (int i = 0; i < used; ++i)
        if (const PhonebookEntry* e = pb.entryAt(i)) out.push_back(*e);
    return true;
}

int list(const Invocation& inv, CardSession& session) {
    std::vector<const StorageName*> storages;
    if (const std::string* storage = inv.value("--storage")) {
        // findStorage must know the name, because the loop below dereferences the result. Unlike
        // the branch for all storages, this one does not ask whether the SIM is available.
        storages.push_back(findStorage(*storage));
    } else {
        // Taken by reference on purpose: the addresses kept here must point into kStorages, not at
        // a loop copy. Storages with a SIM slot are left out when that SIM is not available.
        for (const auto& s : kStorages)
            if (s.simSlot == 0 || session.simAvailable(s.simSlot)) storages.push_back(&s);
    }
    IPhonebook& pb = *session.core().phonebook();
    // Results are collected for all storages before anything is printed, so output starts only
    // after the progress line has ended.
    struct Read {
        const StorageName* storage;
        bool ok;
        int capacity;
        std::vector<PhonebookEntry> entries;
    };
    std::vector<Read> reads;
    bool allRead = true;
    for (const StorageName* s : storages) {
        // The component reads a storage whole: the line shows it is being
        // read, then how many entries it held.
        const std::string label = text(kTextPhonebook) + " " + text(s->title);
        progressLine().start(label, 0);
        Read r{s, false, 0, {}};
        r.ok = readStorage(pb, *s, r.entries, r.capacity);
        progressLine().start(label, static_cast<long>(r.entries.size()));
        progressLine().step(static_cast<long>(r.entries.size()));
        progressLine().end();
        // A storage that fails does not stop the others; it only turns the exit code into 1 at the
        // end.
        allRead = allRead && r.ok;
        reads.push_back(std::move(r));
    }
    endProgressBeforeResult();
    if (inv.json) {
        nlohmann::json report = nlohmann::json::array();
        for (const Read& r : reads) {
            nlohmann::json rows = nlohmann::json::array();
            for (const auto& e : r.entries) rows.push_back(entryJson(*r.storage, e));
            report.push_back({{"storage", r.storage->name}, {"ok", r.ok}, {"capacity", r.capacity}, {"entries", rows}});
        }
        printJson(report);
        return allRead ? 0 : 1;
    }
    for (const Read& r : reads) {
        if (!r.ok) {
            std::printf("%s: read failed\n", r.storage->name);
            continue;
        }
        // The first number is the entries actually copied, not the count the component reported.
        std::printf("%s: %zu of %d\n", r.storage->name, r.entries.size(), r.capacity);
        for (const auto& e : r.entries) {
            std::printf("  %4d  %s  %s", bookwell::slotOf(e).index, shown(e.name).c_str(), shown(e.mobile).c_str());
            const std::pair<const char*, std::string> extra[] = {
                {"office", shown(e.office)}, {"home", shown(e.home)}, {"fax", shown(e.fax)}, {"email", shown(e.email)}};
            for (const auto& [label, value] : extra)
                if (!value.empty()) std::printf("  %s=%s", label, value.c_str());
            // The group of a SIM entry follows from its slot, as entryOf sets it, so it is printed
            // only for other storages.
            if (r.storage->simSlot == 0) std::printf("  group=%u", e.groupId);
            std::printf("\n");
        }
    }
    return allRead ? 0 : 1;
}

// Whether the card still answers after an operation failed: a card that went
// away did not refuse anything.
bool cardAnswers(CardSession& session) {
    // A missing or closed port settles it without a handshake. An open port is not enough: the
    // card has to answer on it.
    IPort* port = session.core().mainPort();
    if (!port || !port->isOpen()) return false;
    link::CMmiHandshake handshake;
    handshake.setPort(port);
    return handshake.checkReady() != 0;
}

// The entry the options describe, or the exit code of a refused one.
std::variant<PhonebookEntry, int> entryOf(const Invocation& inv, const StorageName* s) {
    // The zeroed entry makes options not given into empty fields and supplies the terminator for
    // each text copied below.
    PhonebookEntry e{};
    e.location = static_cast<std::uint16_t>(s->location);
    // Every text is stored whole or refused: nothing is cut or replaced.
    struct Field {
        const char* option;
        char16_t* target;
        std::size_t size;
        bool number;
    };
    const Field fields[] = {{"--name", e.name, std::size(e.name), false},    {"--mobile", e.mobile, std::size(e.mobile), true},
                            {"--office", e.office, std::size(e.office), true}, {"--home", e.home, std::size(e.home), true},
                            {"--fax", e.fax, std::size(e.fax), true},          {"--email", e.email, std::size(e.email), false}};
    for (const Field& f : fields) {
        const std::string* given = inv.value(f.option);
        if (!given) continue;
        if (!isValidUtf8(*given)) return fail(inv, textWith(resources::kCliNotUtf8, {f.option}));
        const std::u16string value = platform::fromUtf8(*given);
        // Sizes are in UTF-16 units, and one must stay free for the terminator: an array of 10
        // takes at most 9.
        if (value.size() >= f.size) return fail(inv, text(resources::kCliFieldTooLong) + " (" + f.option + ")");
        if (f.number && !mmi::isDialString(value))
            return fail(inv, textWith(resources::kCliNumberNotDialable, {*given}));
        std::copy(value.begin(), value.end(), f.target);
    }
    // For a SIM storage the slot decides the group and --group is not looked at.
    if (s->simSlot) {
        e.groupId = simGroupId(s->simSlot);
    } else {
        e.groupId = static_cast<std::uint32_t>(inv.number("--group", 0));
    }
    // As the program does before writing to the card.
    if (e.mobile[0] == 0 && e.home[0] == 0 && e.office[0] == 0) e.mobile[0] = u'0';
    // An entry with only a name, fax or email therefore leaves here with "0" as its mobile number.
    return e;
}

int add(const Invocation& inv, CardSession& session, const StorageName* s, PhonebookEntry e) {
    IPhonebook& pb = *session.core().phonebook();
    int used = 0, capacity = 0;
    if (!pb.selectStorage(s->location) || !pb.read(&used, &capacity, 0))
        return fail(inv, text(resources::kCliStorageNotRead));
    if (used >= capacity) return fail(inv, textWith(resources::kCliStorageFull, {s->name}));
    // The storage's own limits: a longer text would be cut by the card.
    int limits[3] = {0, 0, 0};
    // limits[0] bounds the name and limits[1] each phone number, in UTF-16 units; zero means no
    // check. With limits[1] at 20, a number of 21 is refused. If the limits cannot be had, the
    // entry goes to the card without this check.
    if (pb.limits(0, limits)) {
        const std::string where = text(s->title);
        const std::size_t nameLength = mmi::fieldText(e.name).size();
        if (limits[0] > 0 && nameLength > static_cast<std::size_t>(limits[0]))
            return fail(inv, textWith(resources::kCliTextTooLong,
                                      {text(resources::kCliTheName), where, std::to_string(limits[0])}));
        for (std::u16string_view number : {mmi::fieldText(e.mobile), mmi::fieldText(e.office), mmi::fieldText(e.home),
                                           mmi::fieldText(e.fax)}) {
            if (limits[1] > 0 && number.size() > static_cast<std::size_t>(limits[1]))
                return fail(inv, textWith(resources::kCliNumberTooLong,
                                          {std::to_string(number.size()), where, std::to_string(limits[1])}));
        }
    }
    // The card is asked only after a failure, to tell a refusal from a lost connection.
    if (!pb.addEntry(&e))
        return fail(inv, text(cardAnswers(session) ? resources::kCliCardRefusedEntry : resources::kCliCardGone));
    // The index comes from e after addEntry was given its address, so a slot number written there
    // by the component is the one shown.
    if (inv.json)
        printJson(nlohmann::json({{"ok", true}, {"entry", entryJson(*s, e)}}));
    else
        std::printf("added to %s at %d\n", s->name, bookwell::slotOf(e).index);
    return 0;
}

int remove(const Invocation& inv, CardSession& session) {
    const StorageName* s = findStorage(*inv.value("--storage"));
    const long index = std::strtol(inv.args[0].c_str(), nullptr, 10);
    IPhonebook& pb = *session.core().phonebook();
    std::vector<PhonebookEntry> entries;
    int capacity = 0;
    if (!readStorage(pb, *s, entries, capacity)) return fail(inv, text(resources::kCliStorageNotRead));
    // deleteEntry wants the entry itself, so the whole storage is read and searched. The match is
    // on the slot index that list prints, not on the position in entries.
    for (auto& e : entries) {
        if (bookwell::slotOf(e).index != index) continue;
        if (!pb.deleteEntry(&e)) return fail(inv, text(resources::kCliDeleteRefused));
        if (inv.json)
            printJson(nlohmann::json({{"ok", true}, {"deleted", entryJson(*s, e)}}));
        else
            std::printf("deleted %s %ld (%s)\n", s->name, index, shown(e.name).c_str());
        return 0;
    }
    return fail(inv, textWith(resources::kCliNoEntryAt, {s->name, inv.args[0]}));
}

// The connected card's phonebook, else the failure said.
template <typename Use>
int withCard(const Invocation& inv, Use use) {
    // The session lives until use has returned, so nothing that refers to it may be kept beyond
    // that.
    CardSession session;
    if (!session.connect()) return fail(inv, session.error());
    return use(session);
}

} // namespace

int runPhonebookList(const Invocation& inv) {
    return withCard(inv, [&](CardSession& session) { return list(inv, session); });
}

int runPhonebookAdd(const Invocation& inv) {
    const StorageName* s = findStorage(*inv.value("--storage"));
    std::variant<PhonebookEntry, int> entry = entryOf(inv, s);
    // entryOf has already reported the reason, so only the code is passed on. Past this line the
    // variant holds an entry, which std::get below relies on.
    if (const int* refused = std::get_if<int>(&entry)) return *refused;
    return withCard(inv, [&](CardSession& session) { return add(inv, session, s, std::get<PhonebookEntry>(entry)); });
}

int runPhonebookDelete(const Invocation& inv) {
    return withCard(inv, [&](CardSession& session) { return remove(inv, session); });
}

} // namespace korven::cli
