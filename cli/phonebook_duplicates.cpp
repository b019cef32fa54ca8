// korvenctl phonebook duplicates: every phonebook storage of the card read,
// and the groups of entries that are one person listed with where each is.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/PhonebookStorages.h"
#include "cli/console/JsonOut.h"
#include "cli/console/ProgressLine.h"
#include "cli/console/VisibleText.h"
#include "components/bookwell/PhonebookComponent.h"
#include "grouplex/wire/MmiCodec.h"
#include "platform/CodePage.h"
#include "store/DuplicateContacts.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"

namespace korven::cli {
namespace {

// One entry and where it is: a storage's name and slot, or "pc" and its
// place in the backup file.
struct Placed {
    std::string storage;
    int index = 0;
    PhonebookEntry entry{};
};

// The array is taken by reference, so N comes from the field itself and one helper serves every
// text field of an entry, whatever its length.
template <std::size_t N>
std::string field(const char16_t (&f)[N]) {
    return platform::toUtf8(mmi::fieldText(f));
}

// The text fields pass through field(), so the JSON gets UTF-8; the storage and index go in as
// they were recorded while reading.
nlohmann::json placedJson(const Placed& p) {
    const PhonebookEntry& e = p.entry;
    return {{"storage", p.storage},      {"index", p.index},      {"name", field(e.name)}, {"mobile", field(e.mobile)},
            {"office", field(e.office)}, {"home", field(e.home)}, {"fax", field(e.fax)},   {"email", field(e.email)}};
}

// Returns the code it is given, so a caller can report and leave in one statement. The progress
// line is ended first, or the message would land in the middle of it.
int fail(const Invocation& inv, const std::string& why, int code) {
    endProgressBeforeResult();
    if (inv.json) printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else std::fprintf(stderr, "korvenctl phonebook: %s\n", visibleText(why).c_str());
    return code;
}

}  // namespace

int runPhonebookDuplicates(const Invocation& inv) {

    std::vector<Placed> placed;
    nlohmann::json read = nlohmann::json::array();
    // The backup is read before the card is connected, so an unreadable file ends the command
    // without a connection being tried.
    if (const std::string* msf = inv.value("--msf")) {
        store::CInfoStore backup;
        const store::FileResult opened = store::readMessageStore(&backup, *msf);
        if (!opened.ok)
            return fail(inv,
                        *msf + ": " + (opened.message.empty() ? "unreadable" : platform::toUtf8(opened.message)),
                        kExitFailed);
        // Places are counted from 1: entry(0) is listed as pc 1. Each entry is copied, since
        // backup is gone at the end of this block.
        for (int i = 0; i < backup.entryCount(); ++i) placed.push_back({"pc", i + 1, *backup.entry(i)});
        read.push_back({{"storage", "pc"}, {"ok", true}, {"entries", backup.entryCount()}});
    }

    CardSession session;
    if (!session.connect()) return fail(inv, session.error(), kExitFailed);
    IPhonebook& pb = *session.core().phonebook();
    // A storage that fails does not end the command. The others are still read and compared, and
    // the failure shows in its own row, in ok and in the exit code.
    bool allRead = true;
    for (const StorageName& s : kStorages) {
        // A SIM that is not available is passed over without a row, so it does not count as a
        // failed read.
        if (s.simSlot != 0 && !session.simAvailable(s.simSlot)) continue;
        int used = 0, capacity = 0;
        // The storage has to be selected before it is read; when the selection fails, the read is
        // not tried.
        const bool ok = pb.selectStorage(s.location) && pb.read(&used, &capacity, 1);
        int taken = 0;
        // entryAt may give nothing for a position, so taken counts only what was copied: 5 used
        // with one missing reports 4 entries.
        for (int i = 0; ok && i < used; ++i)
            if (const PhonebookEntry* e = pb.entryAt(i)) {
                placed.push_back({s.name, bookwell::slotOf(*e).index, *e});
                ++taken;
            }
        allRead = allRead && ok;
        read.push_back({{"storage", s.name}, {"ok", ok}, {"entries", taken}});
    }
    endProgressBeforeResult();

    // The pointers are collected only now that placed has stopped growing, because a push_back may
    // move its elements and leave them dangling. Both vectors keep the same order, so a group's
    // member number is also an index into placed.
    std::vector<const PhonebookEntry*> entries;
    entries.reserve(placed.size());
    for (const Placed& p : placed) entries.push_back(&p.entry);
    const std::vector<store::DuplicateGroup> groups = store::findDuplicateContacts(entries);
    // SameName gives "name"; whatever else the search reports is shown as "numbers".
    const auto reasonKey = [](store::DuplicateReason r) {
        return r == store::DuplicateReason::SameName ? "name" : "numbers";
    };
    if (inv.json) {
        nlohmann::json rows = nlohmann::json::array();
        for (const store::DuplicateGroup& g : groups) {
            nlohmann::json members = nlohmann::json::array();
            for (std::size_t i : g.members) members.push_back(placedJson(placed[i]));
            rows.push_back({{"reason", reasonKey(g.reason)}, {"entries", members}});
        }
        // The groups found among the storages that could be read are reported even when ok is
        // false.
        printJson(nlohmann::json({{"ok", allRead}, {"read", read}, {"groups", rows}}));
        return allRead ? kExitDone : kExitFailed;
    }
    // The rows built for JSON also serve the text form. Only card storages can fail here, since an
    // unreadable backup has already returned.
    for (const auto& r : read)
        if (!r["ok"].get<bool>())
            std::fprintf(stderr, "korvenctl phonebook: %s: read failed\n", r["storage"].get<std::string>().c_str());
    std::printf("%zu duplicate groups among %zu entries\n", groups.size(), placed.size());
    int n = 0;
    for (const store::DuplicateGroup& g : groups) {
        std::printf("%d (same %s):\n", ++n, reasonKey(g.reason));
        for (std::size_t i : g.members) {
            const Placed& p = placed[i];
            std::printf("  %-4s %4d  %s", p.storage.c_str(), p.index, visibleText(field(p.entry.name)).c_str());
            // The mobile number is printed without a label and the others with theirs, and empty
            // ones are dropped. The email appears only in the JSON form.
            const std::pair<const char*, std::string> numbers[] = {{"", field(p.entry.mobile)},
                                                                   {"office=", field(p.entry.office)},
                                                                   {"home=", field(p.entry.home)},
                                                                   {"fax=", field(p.entry.fax)}};
            for (const auto& [label, value] : numbers)
                if (!value.empty()) std::printf("  %s%s", label, visibleText(value).c_str());
            std::printf("\n");
        }
    }
    return allRead ? kExitDone : kExitFailed;
}

}  // namespace korven::cli
