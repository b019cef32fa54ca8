// korvenctl phonebook copy and memo sync: the information window's copy and
// memo synchronisation (transfer/) over a console session.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/StoreSession.h"
#include "cli/Handlers.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "contracts/StorageLocation.h"
#include "components/bookwell/PhonebookComponent.h"
#include "resources/rows/cliArgsIds.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"
#include "transfer/EntryCopy.h"
#include "transfer/MemoSync.h"

namespace korven::cli {
namespace {

// Implements two commands that write to the card: one copies phonebook entries between storages,
// the other synchronises memos with a file. Both open a StoreSession, fill a CInfoStore, bundle
// the two into a TransferContext and run the transfer to its end with runNow(). They then end the
// progress line before printing, as JSON or text, and turn the outcome into an exit code. Errors
// that stop a command early go through fail(), or usageError() for bad arguments.
struct StorageName {
    const char* name;
    std::uint16_t location;
};
constexpr StorageName kStorages[] = {{"me", kStoragePhoneMemory},
                                     {"sm1", kStorageSim1},
                                     {"sm2", kStorageSim2},
                                     {"sm3", kStorageSim3},
                                     {"sm4", kStorageSim4}};

// Matches exactly, case included, and returns a pointer into kStorages, so two lookups of one name
// give the same address. An unknown name gives nullptr.
const StorageName* findStorage(const std::string& name) {
    for (const auto& s : kStorages)
        if (name == s.name) return &s;
    return nullptr;
}

int fail(const Invocation& inv, const char* command, const std::string& why, int code = kExitFailed) {
    // The progress line must be closed first, or the result would land inside it.
    endProgressBeforeResult();
    // JSON carries the reason as it is; the text form passes through visibleText() so that control
    // bytes in it cannot act on the terminal.
    if (inv.json) printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else std::fprintf(stderr, "korvenctl %s: %s\n", command, visibleText(why).c_str());
    return code;
}

void printNotices(const std::vector<std::string>& notices) {
    for (const std::string& n : notices) std::printf("  %s\n", visibleText(n).c_str());
}

// Card slot numbers given on the command line (the table checked them).
std::vector<int> slotNumbers(const std::vector<std::string>& words) {
    std::vector<int> slots;
    slots.reserve(words.size());
    // Order and repeats are kept, so 5 2 5 asks for slot 5 twice.
    for (const std::string& w : words) slots.push_back(static_cast<int>(std::strtol(w.c_str(), nullptr, 10)));
    return slots;
}

}  // namespace

// Reads the phonebook into a fresh store, picks the entries of the source storage, narrows them to
// the slots asked for, and hands copies to copyEntries(). Both options must be set to names from
// kStorages, since the results of the lookups are dereferenced. Arguments are checked before the
// session opens, so a usage error never involves the card.
int runPhonebookCopy(const Invocation& inv) {
    constexpr const char* kCommand = "phonebook copy";
    const StorageName* source = findStorage(*inv.value("--from"));
    const StorageName* target = findStorage(*inv.value("--to"));
    // Comparing pointers is enough, as both point into the same table.
    if (source == target) return usageError(inv, text(resources::kCliArgSameStorage));
    const std::vector<int> slots = slotNumbers(inv.args);

    StoreSession session(inv.json);
    // An empty string means the session opened; otherwise it holds the reason.
    if (std::string why = session.open(); !why.empty()) return fail(inv, kCommand, why);
    store::CInfoStore infoStore;
    store::CardDownloads downloads(infoStore, session.card(), session.ui(), session.modules());
    downloads.setQuiet(true);
    const store::DownloadResult read = work::runNow(downloads.downloadPhonebook());
    // A card lost during the download counts as unread even though the download ran, so no copy
    // starts from a partial phonebook.
    if (!read.ran || read.cardLost) return fail(inv, kCommand, text(resources::kCliCardPhonebookUnread));

    // The sources in slot order, or in the order the slots were given.
    std::vector<const PhonebookEntry*> sources;
    // The qualified name is needed: inside this function plain slotOf is the lambda.
    auto slotOf = [](const PhonebookEntry* e) { return bookwell::slotOf(*e).index; };
    for (int i = 0; i < infoStore.entryCount(); ++i)
        if (infoStore.entry(i)->location == source->location) sources.push_back(infoStore.entry(i));
    std::sort(sources.begin(), sources.end(), [&](auto* a, auto* b) { return slotOf(a) < slotOf(b); });
    if (!slots.empty()) {
        std::vector<const PhonebookEntry*> chosen;
        for (int slot : slots) {
            auto it = std::find_if(sources.begin(), sources.end(), [&](auto* e) { return slotOf(e) == slot; });
            // One empty slot fails the whole command, and this happens before anything is written
            // to the target.
            if (it == sources.end())
                return fail(inv, kCommand, textWith(resources::kCliNoEntryAt, {source->name, std::to_string(slot)}));
            chosen.push_back(*it);
        }
        sources = std::move(chosen);
    }

    const transfer::TransferContext context{infoStore, session.card(), session.ui(), session.modules(), {}};
    // sources points into infoStore, which copyEntries() also receives through context. Passing
    // copies by value keeps the work independent of what happens to those entries; afterwards only
    // the size of sources is used.
    std::vector<PhonebookEntry> copies;
    copies.reserve(sources.size());
    for (const PhonebookEntry* e : sources) copies.push_back(*e);
    const transfer::TransferResult r =
        work::runNow(transfer::copyEntries(context, std::move(copies), target->location));
    endProgressBeforeResult();
    // Success means the transfer ran and was not stopped. The written count is reported next to
    // the number of sources but does not affect the exit code.
    const bool ok = r.ran && !r.stopped;
    if (inv.json) {
        printJson(nlohmann::json({{"ok", ok},
                                  {"from", source->name},
                                  {"to", target->name},
                                  {"sources", sources.size()},
                                  {"written", r.written},
                                  {"stopped", r.stopped},
                                  {"cardLost", r.cardLost},
                                  {"notices", session.messages()}}));
    } else {
        std::printf("%s -> %s: %zu entries, %d written%s\n", source->name, target->name, sources.size(), r.written,
                    r.stopped ? ", stopped" : "");
        printNotices(session.messages());
    }
    return ok ? kExitDone : kExitFailed;
}

// Loads the computer's memos from the file, synchronises them with the card in memory, then writes
// the store back to the same file. The file is read before the session opens, so one that cannot
// be read ends the command without involving the card.
int runMemoSync(const Invocation& inv) {
    constexpr const char* kCommand = "memo sync";
    const std::filesystem::path file = inv.args[0];
    store::CInfoStore infoStore;
    // A file that is not there yet starts with no computer memos.
    std::error_code missing;
    // The error_code overload makes exists() return false on an error instead of throwing.
    if (std::filesystem::exists(file, missing)) {
        const store::FileResult opened = store::readMessageStore(&infoStore, file);
        if (!opened.ok)
            return fail(
                inv, kCommand,
                file.string() + ": " + (opened.message.empty() ? "unreadable" : platform::toUtf8(opened.message)));
    }
    StoreSession session(inv.json);
    if (std::string why = session.open(); !why.empty()) return fail(inv, kCommand, why);
    // Must be taken after the file is loaded and before the sync, or the difference below would
    // not be what the card brought.
    const int computerBefore = infoStore.memoCount(kStorageComputer);
    const transfer::TransferContext context{infoStore, session.card(), session.ui(), session.modules(), {}};
    const transfer::TransferResult r = work::runNow(transfer::syncMemos(context));
    endProgressBeforeResult();
    // Returns before the write below, so the file stays as it was.
    if (!r.ran) return fail(inv, kCommand, text(resources::kCliCardMemosUnread));
    // r.written counts both directions. With 5 memos before, 8 after and 7 written, 3 came to the
    // computer and 7 - 3 = 4 went to the card.
    const int toComputer = infoStore.memoCount(kStorageComputer) - computerBefore;
    // The file keeps the computer's memos, with those the card brought.
    const store::FileResult written = store::writeMessageStore(&infoStore, file);
    // The store is saved even after a stopped sync, so memos already brought over are kept; the
    // command still reports failure.
    const bool ok = written.ok && !r.stopped;
    if (inv.json) {
        nlohmann::json report = {{"ok", ok},
                                 {"file", file.string()},
                                 {"toCard", r.written - toComputer},
                                 {"toComputer", toComputer},
                                 {"stopped", r.stopped},
                                 {"cardLost", r.cardLost},
                                 {"written", written.ok},
                                 {"notices", session.messages()}};
        // A failed write adds the reason to the same report, so JSON output remains a single
        // object with the counts intact.
        if (!written.ok) report["error"] = platform::toUtf8(written.message);
        printJson(report);
    } else {
        std::printf("%s: %d to the card, %d to the computer%s\n", visibleText(file.string()).c_str(),
                    r.written - toComputer, toComputer, r.stopped ? ", stopped" : "");
        printNotices(session.messages());
        // In text form the counts stay on stdout and the write error goes to stderr.
        if (!written.ok)
            std::fprintf(stderr, "korvenctl memo sync: %s: %s\n", visibleText(file.string()).c_str(),
                         visibleText(platform::toUtf8(written.message)).c_str());
    }
    return ok ? kExitDone : kExitFailed;
}

}  // namespace korven::cli
