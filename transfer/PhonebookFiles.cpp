#include "transfer/PhonebookFiles.h"

#include "contracts/StorageLocation.h"
#include "resources/rows/VcardIds.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/TextFileStream.h"
#include "store/VCard.h"
#include "transfer/EntryCopy.h"

namespace korven::transfer {

using namespace korven::resources;
using store::textOf;

namespace {

// A phonebook of a few hundred thousand cards; a larger file is no export.
constexpr std::uint64_t kVcfMaxBytes = std::uint64_t(64) << 20;

unsigned storageNameId(std::uint16_t location) {
    switch (location) {
    case kStoragePhoneMemory: return store::kStrPhoneMemory;
    case kStorageSim1: return store::kStrSim1;
    case kStorageSim2: return store::kStrSim2;
    case kStorageSim3: return store::kStrSim3;
    case kStorageSim4: return store::kStrSim4;
    }
    return store::kStrComputer;
}

std::u16string refusalText(const TransferContext& c, const store::VCardRefusal& r) {
    const std::u16string position = decimalText(std::size_t(r.card));
    switch (r.problem) {
    case store::VCardProblem::NoEnd: return c.textWith(kVcardCardNoEnd, {position});
    case store::VCardProblem::BadText: return c.textWith(kVcardCardBadText, {position});
    case store::VCardProblem::NoName: return c.textWith(kVcardCardNoName, {position});
    }
    return {};
}

// Where the contacts go: the store alone for the computer, else the card
// first. used and total are the card storage's, counted up locally.
struct Target {
    std::uint16_t location = kStorageComputer;
    store::EntryCapacity capacity;
    int used = 0, total = 0;
};

// Selects the card storage and reads its room and the card's limits; false
// (with its message shown) when the storage cannot be used.
work::Task<bool> prepareCard(const TransferContext& c, Target& t) {
    IPhonebook* pb = c.modules.phonebook;
    if (!pb || !co_await c.onCard([&] { return pb->selectStorage(t.location) != 0; })) {
        c.show(kTextSetStorageFailed);
        co_return false;
    }
    if (!co_await c.onCard([&] { return pb->read(&t.used, &t.total, 0) != 0; })) {
        c.show(simSlotOf(t.location) ? kTextReadSimPhonebookFailed : kTextReadCardPhonebookFailed);
        co_return false;
    }
    int limits[3] = {0, 0, 0};
    if (co_await c.onCard([&] { return pb->limits(0, limits) != 0; })) {
        if (limits[0] > 0) t.capacity.nameLength = std::size_t(limits[0]);
        if (limits[1] > 0) t.capacity.numberLength = std::size_t(limits[1]);
    }
    t.capacity.sim = simSlotOf(t.location) != 0;
    co_return true;
}

enum class Stored { Yes, Full, Refused, CardLost };

// One entry to the card (as a copy writes it), then to the store.
work::Task<Stored> storeEntry(const TransferContext& c, Target& t, PhonebookEntry& entry) {
    if (t.location != kStorageComputer) {
        if (t.used >= t.total) co_return Stored::Full;
        // As every write to the card: an entry has a number.
        if (textOf(entry.mobile).empty() && textOf(entry.home).empty() && textOf(entry.office).empty())
            store::setText(entry.mobile, u"0");
        const WriteOutcome written = co_await writeToCard(c, entry);
        if (written != WriteOutcome::Written)
            co_return written == WriteOutcome::CardLost ? Stored::CardLost : Stored::Refused;
        ++t.used;
        if (GroupRecord* g = c.store.findGroupById(entry.groupId)) ++g->memberCount;
    }
    c.store.addEntry(entry);
    co_return Stored::Yes;
}

}  // namespace

std::u16string leftOutText(const TransferContext& c, std::u16string_view name, const store::LeftOutItem& item,
                           const store::EntryCapacity& capacity) {
    const std::u16string_view value = item.value;
    switch (item.what) {
    case store::LeftOut::NameTooLong: return c.textWith(kVcardNameTooLong, {name, decimalText(capacity.nameLength)});
    case store::LeftOut::NumberTooLong:
        return c.textWith(kVcardNumberTooLong, {name, value, decimalText(capacity.numberLength)});
    case store::LeftOut::NumberNotDialable: return c.textWith(kVcardNumberNotDialable, {name, value});
    case store::LeftOut::ExtraNumber: return c.textWith(kVcardExtraNumber, {name, value});
    case store::LeftOut::Email: return c.textWith(kVcardEmailLeftOut, {name, value});
    case store::LeftOut::EmailTooLong: return c.textWith(kVcardEmailTooLong, {name, value});
    case store::LeftOut::UnknownGroup: return c.textWith(kVcardUnknownGroup, {name, value});
    case store::LeftOut::ExtraGroup: return c.textWith(kVcardExtraGroup, {name, value});
    }
    return {};
}

TransferResult exportVCards(const TransferContext& c, const std::vector<const PhonebookEntry*>& entries,
                            const std::filesystem::path& file) {
    std::string bytes;
    for (const PhonebookEntry* e : entries) {
        // Only the card memory's groups are the user's; a SIM's is fixed.
        const GroupRecord* g = e->location == kStoragePhoneMemory ? c.store.findGroupById(e->groupId) : nullptr;
        bytes += store::writeVCard(store::contactFromEntry(*e, g ? textOf(g->name) : std::u16string_view()));
    }
    return writeExport(c, file, bytes, int(entries.size()), kVcardWritten);
}

work::Task<TransferResult> importVCards(TransferContext c, std::filesystem::path file, std::uint16_t target) {
    TransferResult r;
    // Read twice, one card at a time: first to count the cards (and to see
    // the file can be read to its end), then to import them.
    std::size_t cards = 0;
    {
        store::InputFile in;
        const bool opened = in.open(file, kVcfMaxBytes);
        store::FileLines lines(in, kVcfMaxBytes);
        if (opened) cards = store::countVCards(lines);
        if (!opened || lines.error()) {
            c.show(kVcardCannotRead, fullPathText(file));
            co_return r;
        }
    }
    if (cards == 0) {
        c.show(kVcardNoCards, fullPathText(file));
        co_return r;
    }
    store::TextFileStream<store::VCardReader> stream;
    if (!stream.open(file, kVcfMaxBytes)) {
        c.show(kVcardCannotRead, fullPathText(file));
        co_return r;
    }
    Target t;
    t.location = target;
    if (target != kStorageComputer && (!c.card.isDeviceReady() || !co_await prepareCard(c, t))) co_return r;

    r.ran = true;
    c.ui.setBusy(true);
    std::u16string notes;
    const std::uint32_t simGroup = simSlotOf(target) ? store::simGroupId(simSlotOf(target)) : 0;
    const auto groupByName = [&](std::u16string_view name) -> std::optional<std::uint32_t> {
        const int i = c.store.indexOfGroupName(name);
        return i < 0 ? std::nullopt : std::optional<std::uint32_t>(c.store.group(i)->id);
    };
    const std::u16string storageName = c.text(storageNameId(target));
    c.ui.progress(platform::kProgressStart, int(cards));
    int n = 0;
    std::size_t unconfirmed = 0;  // once the card went away
    while (!r.stopped) {
        std::optional<store::VCardItem> item = stream.reader().next();
        if (!item) break;
        c.ui.progress(platform::kProgressStep, ++n);
        if (!item->contact) {
            ++r.refused;
            notes += refusalText(c, item->refusal) + u"\n";
            continue;
        }
        const store::VCardContact& contact = *item->contact;
        store::EntryPlan plan = store::entryFromContact(contact, target, t.capacity, simGroup, groupByName);
        const Stored stored = plan.storable ? co_await storeEntry(c, t, plan.entry) : Stored::Refused;
        if (stored == Stored::Yes) {
            ++r.written;
            for (const store::LeftOutItem& leftOut : plan.leftOut)
                notes += leftOutText(c, contact.name, leftOut, t.capacity) + u"\n";
            continue;
        }
        ++r.refused;
        if (!plan.storable) notes += leftOutText(c, contact.name, plan.leftOut.front(), t.capacity) + u"\n";
        else if (stored == Stored::Full) notes += c.textWith(kVcardStorageFull, {contact.name, storageName}) + u"\n";
        else if (stored == Stored::Refused) notes += c.textWith(kVcardCardRefused, {contact.name}) + u"\n";
        else {
            r.stopped = r.cardLost = true;  // the check said why
            unconfirmed = cards - std::size_t(n) + 1;
        }
    }
    c.finish();
    c.store.refreshGroupNodes();
    c.ui.updateViews(store::kHintRebuildCategories, 0);
    c.ui.setBusy(false);
    const std::u16string summary = c.textWith(
        kVcardImported,
        {decimalText(std::size_t(r.written)), decimalText(cards), storageName});
    // The card going away ends the import: the report says so, with the
    // contacts it never confirmed (the one in flight may be on the card).
    const std::u16string lost =
        r.cardLost ? c.textWith(kTextImportCardLost, {decimalText(unconfirmed)}) : std::u16string();
    std::u16string report = lost.empty() ? summary : summary + u"\n" + lost;
    if (!notes.empty()) report += u"\n\n" + notes;
    c.ui.messageBox(report, {}, notes.empty() && lost.empty() ? store::MessageIcon::None : store::MessageIcon::Warning);
    co_return r;
}

}  // namespace korven::transfer
