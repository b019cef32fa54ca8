// A whole import from a file of any bytes, as the information window runs
// it: the file as .vcs, .ics and .vcf into the computer's storage. Every
// import ends, adds only memos and entries whose fields are filled, and
// what it adds is what it counts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "contracts/StorageLocation.h"
#include "fuzz/FuzzInput.h"
#include "store/InfoStore.h"
#include "store/tests/CardDoubles.h"
#include "transfer/CalendarFiles.h"
#include "transfer/MemoFiles.h"
#include "transfer/PhonebookFiles.h"

using namespace korven;
using korven::fuzz::require;

namespace {

// The file keeps one name per extension, so each call overwrites the bytes of the last call with
// that extension. The folder is made on the first call and reused for the rest of the process,
// with /tmp itself as the fallback when mkdtemp returns null.
std::filesystem::path scratchFile(const char* extension, const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char name[] = "/tmp/korven-import-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        return std::filesystem::path(made ? made : "/tmp");
    }();
    const std::filesystem::path file = folder / (std::string("input") + extension);
    // The stream is a temporary: it closes at the end of this statement, so the bytes are in the
    // file before an importer opens the path.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* extension : {".vcs", ".ics"}) {
        // A new store for each extension lets r.written be compared with the whole memoCount().
        store::CInfoStore infoStore;
        store::test::FakeCard card;
        store::test::RecordingUi ui;
        const transfer::TransferContext context{infoStore, card, ui, {}, {}};
        const std::filesystem::path file = scratchFile(extension, data, size);
        // Wrapping in std::string compares the text; two const char* would compare addresses.
        const transfer::TransferResult r = std::string(extension) == ".vcs"
                                               ? transfer::importMemos(context, {file})
                                               : transfer::importICalendar(context, {file});
        require(r.written == infoStore.memoCount(), "every memo counted is in the store");
        for (int i = 0; i < infoStore.memoCount(); ++i) {
            const MemoEntry& m = *infoStore.memo(i);
            require(m.location == kStorageComputer, "an imported memo is the computer's");
            require(m.cycle >= 1 && m.cycle <= 6, "a memo's cycle is one the card holds");
            require(m.startMonth >= 1 && m.startMonth <= 12 && m.alarmMonth >= 1 && m.alarmMonth <= 12,
                    "a memo's dates are dates");
            // A zero at index 51 limits the title to 51 units, indexes 0 to 50.
            require(m.title[51] == u'\0', "a title fits its field");
        }
    }
    store::CInfoStore infoStore;
    store::test::FakeCard card;
    store::test::RecordingUi ui;
    const transfer::TransferContext context{infoStore, card, ui, {}, {}};
    const transfer::TransferResult r =
        work::runNow(transfer::importVCards(context, scratchFile(".vcf", data, size), kStorageComputer));
    // Looser than the memo check: 2 written with 3 entries stored passes, 3 written with 2 stored
    // aborts.
    require(r.written <= infoStore.entryCount(), "every entry counted is in the store");
    for (int i = 0; i < infoStore.entryCount(); ++i)
        require(infoStore.entry(i)->name[0] != u'\0', "an imported entry has a name");
    return 0;
}
