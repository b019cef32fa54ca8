// korvenctl phonebook export / import: the phonebook to and from vCard
// files. --storage pc is the computer's entries of a .msf file.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Handlers.h"
#include "cli/PhonebookStorages.h"
#include "cli/StoreSession.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressLine.h"
#include "cli/console/VisibleText.h"
#include "contracts/StorageLocation.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "resources/rows/cliArgsIds.h"
#include "resources/rows/VcardIds.h"
#include "store/AtomicFile.h"
#include "store/CardDownloads.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/TextFileStream.h"
#include "store/MessageStoreFile.h"
#include "store/VCard.h"
#include "store/VCardPhonebook.h"

namespace korven::cli {
namespace {

using namespace resources;

// A phonebook of a few hundred thousand cards; a larger file is no export.
constexpr std::uint64_t kVcfMaxBytes = std::uint64_t(64) << 20;

std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

// Returns the code, so callers can report and leave in one statement; the progress line is ended
// before anything is printed.
int fail(const Invocation& inv, const std::string& why, int code = kExitFailed) {
    endProgressBeforeResult();
    if (inv.json) printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else std::fprintf(stderr, "korvenctl phonebook: %s\n", visibleText(why).c_str());
    return code;
}

// These keys are fixed words for the JSON report, while the message beside them comes from the
// string resources. A new LeftOut value needs a case both here and in leftOutText.
const char* leftOutKey(store::LeftOut what) {
    switch (what) {
    case store::LeftOut::NameTooLong: return "nameTooLong";
    case store::LeftOut::NumberTooLong: return "numberTooLong";
    case store::LeftOut::NumberNotDialable: return "numberNotDialable";
    case store::LeftOut::ExtraNumber: return "extraNumber";
    case store::LeftOut::Email: return "email";
    case store::LeftOut::EmailTooLong: return "emailTooLong";
    case store::LeftOut::UnknownGroup: return "unknownGroup";
    case store::LeftOut::ExtraGroup: return "extraGroup";
    }
    return "";
}

// The capacity must be the one the entry was planned with, because the messages for a name or
// number that is too long quote its limit: with a nameLength of 14 the text gets "14".
std::string leftOutText(const std::string& name, const store::LeftOutItem& item, const store::EntryCapacity& capacity) {
    const std::string value = utf8(item.value);
    switch (item.what) {
    case store::LeftOut::NameTooLong: return textWith(kVcardNameTooLong, {name, std::to_string(capacity.nameLength)});
    case store::LeftOut::NumberTooLong:
        return textWith(kVcardNumberTooLong, {name, value, std::to_string(capacity.numberLength)});
    case store::LeftOut::NumberNotDialable: return textWith(kVcardNumberNotDialable, {name, value});
    case store::LeftOut::ExtraNumber: return textWith(kVcardExtraNumber, {name, value});
    case store::LeftOut::Email: return textWith(kVcardEmailLeftOut, {name, value});
    case store::LeftOut::EmailTooLong: return textWith(kVcardEmailTooLong, {name, value});
    case store::LeftOut::UnknownGroup: return textWith(kVcardUnknownGroup, {name, value});
    case store::LeftOut::ExtraGroup: return textWith(kVcardExtraGroup, {name, value});
    }
    return {};
}

// A refused card is identified by its position in the file, as there is no contact to take a name
// from.
std::string refusalText(const store::VCardRefusal& r) {
    const std::string position = std::to_string(r.card);
    switch (r.problem) {
    case store::VCardProblem::NoEnd: return textWith(kVcardCardNoEnd, {position});
    case store::VCardProblem::BadText: return textWith(kVcardCardBadText, {position});
    case store::VCardProblem::NoName: return textWith(kVcardCardNoName, {position});
    }
    return {};
}

// The fixed JSON counterpart of refusalText; the two switches must cover the same problems.
const char* refusalKey(store::VCardProblem p) {
    switch (p) {
    case store::VCardProblem::NoEnd: return "noEnd";
    case store::VCardProblem::BadText: return "badText";
    case store::VCardProblem::NoName: return "noName";
    }
    return "";
}

// The storage an option names: a card storage, or nullptr for "pc".
struct Target {
    // Null both for "pc" and when no storage was named; computer tells the two apart.
    const StorageName* card = nullptr;
    bool computer = false;
};

Target targetOf(const Invocation& inv) {
    const std::string* storage = inv.value("--storage");
    if (!storage) return Target{};
    if (*storage == "pc") return Target{nullptr, true};
    return Target{findStorage(*storage), false};
}

// An entry carries only the number of its group, so the group's name travels beside it to the
// vCard writer.
struct Exported {
    PhonebookEntry entry;
    std::u16string group;
};

// Entries off the card (with their group names), as the window downloads them.
std::optional<std::string> entriesOfCard(const Invocation& inv, const Target& target, std::vector<Exported>& out) {
    // On failure the reason is returned and nothing has been added to out; on success the result
    // is nullopt.
    StoreSession session(inv.json);
    if (std::string why = session.open(); !why.empty()) return why;
    store::CInfoStore infoStore;
    // The download fills infoStore, which must therefore be declared first and is read once the
    // work has run.
    store::CardDownloads downloads(infoStore, session.card(), session.ui(), session.modules());
    const store::DownloadResult r = work::runNow(downloads.downloadPhonebook());
    if (!r.ran) return text(kCliCardNotReady);
    // One failure refuses the whole export, even if other entries arrived, so that a partial
    // phonebook is not written out as if it were complete.
    if (r.cardLost || !r.failures.empty()) return textWith(kCliPhonebookNotRead, {utf8(r.failures)});
    for (int i = 0; i < infoStore.entryCount(); ++i) {
        const PhonebookEntry& e = *infoStore.entry(i);
        // The whole phonebook is downloaded and filtered here; with no storage named, every entry
        // stays.
        if (target.card && e.location != target.card->location) continue;
        // Group numbers are looked up only for entries in the phone memory. Others, and those
        // whose group is not found, get an empty name.
        const GroupRecord* g = e.location == kStoragePhoneMemory ? infoStore.findGroupById(e.groupId) : nullptr;
        out.push_back({e, g ? std::u16string(store::textOf(g->name)) : std::u16string()});
    }
    return std::nullopt;
}

}  // namespace

int runPhonebookExport(const Invocation& inv) {
    const Target target = targetOf(inv);
    const std::string file = inv.args[0];
    const std::string* from = inv.value("--from");
    // With --from the entries are the computer's, so it may stand alone or with --storage pc but
    // not with a card storage. The next check refuses the reverse, pc without a file to read.
    if (from && target.card) return usageError(inv, text(kCliArgMsfIsComputer));
    if (!from && target.computer) return usageError(inv, text(kCliArgPcNeedsFrom));

    std::vector<Exported> entries;
    if (from) {
        store::CInfoStore infoStore;
        const store::FileResult read = store::readMessageStore(&infoStore, *from);
        if (!read.ok)
            return fail(inv, *from + ": " + (read.message.empty() ? text(kCliFileEndsInRecord) : utf8(read.message)));
        // Entries from a .msf file are passed on with an empty group name.
        for (int i = 0; i < infoStore.entryCount(); ++i) entries.push_back({*infoStore.entry(i), {}});
    } else if (std::optional<std::string> why = entriesOfCard(inv, target, entries)) {
        return fail(inv, *why);
    }

    std::string bytes;
    // The text of all cards is built in memory before the output is opened, so a failed read ends
    // the command without touching the file.
    for (const Exported& e : entries) bytes += store::writeVCard(store::contactFromEntry(e.entry, e.group));
    store::AtomicFile out;
    // The steps run in this order and stop at the first that fails; success is reported only after
    // commit, not after write.
    if (!out.open(file) || !out.write(bytes.data(), bytes.size()) || !out.commit())
        return fail(inv, file + ": " + utf8(store::systemErrorText(out.error())));
    endProgressBeforeResult();
    if (inv.json) printJson(nlohmann::json({{"ok", true}, {"file", file}, {"contacts", entries.size()}}));
    else std::printf("%s\n", visibleText(textWith(kVcardWritten, {std::to_string(entries.size()), file})).c_str());
    return kExitDone;
}

namespace {

// Where the imported entries go: a card storage through the phonebook
// component, or the computer's entries of a .msf file.
class ImportTarget {
public:
    // The import owns its target through a pointer to this base, so the destructor has to be
    // virtual for the session or store inside to be released.
    virtual ~ImportTarget() = default;
    // The limits entries are cut or refused by. Ask only after the target has been opened, since a
    // card's limits are learned there.
    virtual store::EntryCapacity capacity() const = 0;
    virtual std::uint16_t location() const = 0;
    // 0 when the target is not a SIM.
    virtual std::uint32_t simGroup() const = 0;
    // Gives the id of the target's own group with that name, or nullopt when it has none.
    virtual std::optional<std::uint32_t> groupByName(std::u16string_view name) const = 0;
    // Empty on success, else why the entry was not stored; stop: nothing
    // further can be stored.
    virtual std::string store(PhonebookEntry& entry, bool& stop) = 0;
    // After the last entry; empty on success.
    virtual std::string finish() = 0;
    // How the summary names the target: the file's path or the storage's title.
    virtual std::string name() const = 0;
};

// Entries are gathered in store_ and reach the disk together in finish. Because open loads an
// existing file first, what it held is written back along with the new entries.
class ComputerTarget final : public ImportTarget {
public:
    explicit ComputerTarget(std::string file) : file_(std::move(file)) {}
    // Returns the reason for a failure, or an empty string. A file that does not exist is no
    // failure: the store stays empty and finish writes it.
    std::string open() {
        std::error_code ec;
        if (!std::filesystem::exists(file_, ec)) return {};
        const store::FileResult read = store::readMessageStore(&store_, file_);
        if (read.ok) return {};
        return file_ + ": " + (read.message.empty() ? text(kCliFileEndsInRecord) : utf8(read.message));
    }
    // The computer has no card to ask, so the defaults of EntryCapacity apply.
    store::EntryCapacity capacity() const override { return {}; }
    std::uint16_t location() const override { return kStorageComputer; }
    std::uint32_t simGroup() const override { return 0; }
    // The store answers with an index, negative for no such group; the entry needs the group's id
    // instead.
    std::optional<std::uint32_t> groupByName(std::u16string_view name) const override {
        const int i = store_.indexOfGroupName(name);
        return i < 0 ? std::nullopt : std::optional<std::uint32_t>(store_.group(i)->id);
    }
    // Only adds to memory, so it reports no failure and never asks to stop. A problem with the
    // disk comes out of finish.
    std::string store(PhonebookEntry& entry, bool&) override {
        store_.addEntry(entry);
        return {};
    }
    std::string finish() override {
        const store::FileResult written = store::writeMessageStore(&store_, file_);
        return written.ok ? std::string() : file_ + ": " + utf8(written.message);
    }
    std::string name() const override { return file_; }

private:
    std::string file_;
    store::CInfoStore store_;
};

// Each entry goes to the card at once, so those stored before a failure remain there and finish
// has nothing left to do. Call open first: it sets pb_, the counts and the limits that the other
// methods use.
class CardTarget final : public ImportTarget {
public:
    // The storage is kept by reference and must outlive this object.
    CardTarget(const StorageName& storage, bool json) : storage_(storage), session_(json) {}
    std::string open() {
        if (std::string why = session_.open(); !why.empty()) return why;
        // Groups are fetched only for the card's own memory. For a SIM groups_ stays empty, so
        // groupByName finds nothing there.
        if (storage_.simSlot == 0) {
            // Categories name the card's groups.
            store::CardDownloads downloads(groups_, session_.card(), session_.ui(), session_.modules());
            if (!work::runNow(downloads.downloadGroups()).ran) return text(kCliCardNotReady);
        }
        pb_ = session_.modules().phonebook;
        // The selection must come first, as the read fills used_ and slots_ for the selected
        // storage; store relies on both to notice when it is full.
        if (!pb_->selectStorage(storage_.location) || !pb_->read(&used_, &slots_, 0)) return text(kCliStorageNotRead);
        int limits[3] = {0, 0, 0};
        // A limit the card does not report, or reports as 0, leaves the default in place. Limits
        // of 14 and 20 set nameLength to 14 and numberLength to 20.
        if (pb_->limits(0, limits)) {
            if (limits[0] > 0) capacity_.nameLength = static_cast<std::size_t>(limits[0]);
            if (limits[1] > 0) capacity_.numberLength = static_cast<std::size_t>(limits[1]);
        }
        capacity_.sim = storage_.simSlot != 0;
        return {};
    }
    store::EntryCapacity capacity() const override { return capacity_; }
    std::uint16_t location() const override { return static_cast<std::uint16_t>(storage_.location); }
    // Slot 0 is the card's own memory and has no SIM group.
    std::uint32_t simGroup() const override { return storage_.simSlot ? store::simGroupId(storage_.simSlot) : 0; }
    std::optional<std::uint32_t> groupByName(std::u16string_view name) const override {
        const int i = groups_.indexOfGroupName(name);
        return i < 0 ? std::nullopt : std::optional<std::uint32_t>(groups_.group(i)->id);
    }
    std::string store(PhonebookEntry& entry, bool& stop) override {
        const std::string name = utf8(store::textOf(entry.name));
        // A full storage is found without asking the card: with 250 of 250 slots used the entry is
        // refused. stop stays false, so each remaining card gets its own note.
        if (used_ >= slots_) return textWith(kVcardStorageFull, {name, text(storage_.title)});
        // As the program does before writing to the card: an entry has a number.
        if (entry.mobile[0] == 0 && entry.home[0] == 0 && entry.office[0] == 0) entry.mobile[0] = u'0';
        if (pb_->addEntry(&entry)) {
            // The count is kept up here because it is read from the card only once, in open: at
            // 249 of 250 this entry makes it 250 and the next is refused.
            ++used_;
            return {};
        }
        // A refusal from a card that is still ready concerns this entry alone. If the card is
        // gone, every further entry would fail too, so the import is told to stop.
        if (!session_.card().isDeviceReady()) {
            stop = true;
            return text(kCliCardGone);
        }
        return textWith(kVcardCardRefused, {name});
    }
    std::string finish() override { return {}; }
    std::string name() const override { return text(storage_.title); }

private:
    const StorageName& storage_;
    StoreSession session_;
    store::CInfoStore groups_;
    // Comes from session_, so it is usable only after open has succeeded and while session_ lives.
    IPhonebook* pb_ = nullptr;
    int used_ = 0, slots_ = 0;
    store::EntryCapacity capacity_;
};

}  // namespace

int runPhonebookImport(const Invocation& inv) {
    const Target target = targetOf(inv);
    const std::string* to = inv.value("--to");
    // pc and --to must come together or not at all: a file without pc is refused, and so is pc
    // without a file.
    if (target.computer != (to != nullptr)) return usageError(inv, text(kCliArgToGoesWithPc));
    const std::string file = inv.args[0];
    // Read twice, one card at a time: first to count the cards (and to see
    // the file can be read to its end), then to import them.
    std::size_t cards = 0;
    {
        store::InputFile in;
        const bool opened = in.open(file, kVcfMaxBytes);
        store::FileLines lines(in, kVcfMaxBytes);
        if (opened) cards = store::countVCards(lines);
        // The error is checked after counting, since a read that breaks off midway would otherwise
        // pass for a shorter file. The block then closes this first reading before the file is
        // opened again.
        if (!opened || lines.error()) return fail(inv, textWith(kVcardCannotRead, {file}));
    }
    // Nothing to import ends the command before the target is opened, so neither the card nor the
    // .msf file is touched.
    if (cards == 0) return fail(inv, textWith(kVcardNoCards, {file}));
    store::TextFileStream<store::VCardReader> stream;
    if (!stream.open(file, kVcfMaxBytes)) return fail(inv, textWith(kVcardCannotRead, {file}));

    std::unique_ptr<ImportTarget> into;
    if (target.computer) {
        // The concrete type is held until open succeeds, because open is not part of ImportTarget.
        auto computer = std::make_unique<ComputerTarget>(*to);
        if (std::string why = computer->open(); !why.empty()) return fail(inv, why);
        into = std::move(computer);
    } else {
        auto card = std::make_unique<CardTarget>(*target.card, inv.json);
        if (std::string why = card->open(); !why.empty()) return fail(inv, why);
        into = std::move(card);
    }

    nlohmann::json refused = nlohmann::json::array(), notImported = nlohmann::json::array(),
                   leftOut = nlohmann::json::array();
    // Without --json each note is written as it comes: none is held.
    bool noted = false;
    // Any note, even about a single dropped field, sets noted and so makes the command fail at the
    // end. The line is returned unchanged for the JSON report; only the terminal copy goes through
    // visibleText.
    const auto note = [&](const std::string& line) {
        noted = true;
        if (!inv.json) progressLine().note("korvenctl phonebook: " + visibleText(line));
        return line;
    };
    const store::EntryCapacity capacity = into->capacity();
    const auto groupByName = [&](std::u16string_view name) { return into->groupByName(name); };
    int imported = 0;
    bool stop = false;
    progressLine().start(text(kCliImport), static_cast<long>(cards));
    // n counts every card read, refused ones included, so the progress runs up to the total
    // counted before.
    for (long n = 1; !stop; ++n) {
        std::optional<store::VCardItem> item = stream.reader().next();
        if (!item) break;
        // A card that cannot be understood is noted and passed over; the import goes on with the
        // next one.
        if (!item->contact) {
            const std::string message = note(refusalText(item->refusal));
            if (inv.json)
                refused.push_back({{"card", item->refusal.card},
                                   {"reason", refusalKey(item->refusal.problem)},
                                   {"message", message}});
            progressLine().step(n);
            continue;
        }
        const store::VCardContact& contact = *item->contact;
        const std::string name = utf8(contact.name);
        // The plan fits the contact to the target: the entry to store, whether it can be stored at
        // all, and what had to be left out.
        store::EntryPlan plan =
            store::entryFromContact(contact, into->location(), capacity, into->simGroup(), groupByName);
        std::string why = plan.storable ? into->store(plan.entry, stop) : std::string();
        // For an entry that cannot be stored, the first left-out item is the reason given, so such
        // a plan must hold at least one.
        if (!plan.storable) why = leftOutText(name, plan.leftOut.front(), capacity);
        if (!why.empty()) {
            note(why);
            if (inv.json) notImported.push_back({{"name", name}, {"message", why}});
        } else {
            // An entry stored without some of its data still counts as imported. Of three cards,
            // one refused, one stored without its email and one stored whole, 2 are imported and
            // ok is false.
            ++imported;
            for (const store::LeftOutItem& left : plan.leftOut) {
                const std::string message = note(leftOutText(name, left, capacity));
                if (inv.json)
                    leftOut.push_back({{"name", name},
                                       {"what", leftOutKey(left.what)},
                                       {"value", utf8(left.value)},
                                       {"message", message}});
            }
        }
        progressLine().step(n);
    }
    progressLine().end();
    // Called after an early stop as well. For a .msf file this is where the entries are written,
    // so its failure is reported apart from the notes.
    const std::string finished = into->finish();
    endProgressBeforeResult();
    const bool whole = finished.empty() && !noted;
    const std::string summary =
        textWith(kVcardImported, {std::to_string(imported), std::to_string(cards), into->name()});
    if (inv.json) {
        nlohmann::json report = {{"ok", whole},        {"file", file},       {"imported", imported},
                                 {"cards", cards},     {"refused", refused}, {"notImported", notImported},
                                 {"leftOut", leftOut}, {"message", summary}};
        // The error field appears only when finish failed; problems with single cards are in the
        // three lists.
        if (!finished.empty()) report["error"] = finished;
        printJson(report);
    } else {
        if (!finished.empty()) std::fprintf(stderr, "korvenctl phonebook: %s\n", visibleText(finished).c_str());
        std::printf("%s\n", visibleText(summary).c_str());
    }
    return whole ? kExitDone : kExitFailed;
}

}  // namespace korven::cli
