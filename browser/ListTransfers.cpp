/*
 * Turns a command id into a storage operation on the document's queue. run() sends copy ids to
 * copy(); the handlers for files and merging first ask the user and end quietly on a cancel.
 * Records and paths are captured by value, while context() is built again when the operation runs.
 * The closures also capture this, so the object must outlive the operations it queued. lastMerge_
 * is filled by merge() and offered, then cleared, by findDuplicates().
 */
#include "browser/ListTransfers.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "app/gui/MessageBoxService.h"
#include "browser/DuplicatesDialog.h"

#include "browser/SMSDoc.h"
#include "browser/rules/InfoCommands.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringTable.h"
#include "resources/rows/copyIds.h"
#include "store/CategoryTable.h"
#include "resources/rows/VcardIds.h"
#include "resources/rows/storeFilesIds.h"
#include "resources/StringIds.h"
#include "store/InfoStore.h"
#include "transfer/CalendarFiles.h"
#include "transfer/EntryCopy.h"
#include "transfer/MemoCopy.h"
#include "transfer/MemoFiles.h"
#include "transfer/MemoSync.h"
#include "transfer/PhonebookFiles.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// Copies of the rows' records, taken when the command is chosen: the
// operation may start after another has changed the store.
std::vector<PhonebookEntry> entriesOf(const std::vector<ListRow>& rows) {
    // A row without an entry is skipped, so the result can be shorter than rows, or empty.
    std::vector<PhonebookEntry> entries;
    for (const ListRow& row : rows)
        if (row.entry) entries.push_back(*row.entry);
    return entries;
}

std::vector<MemoEntry> memosOf(const std::vector<ListRow>& rows) {
    std::vector<MemoEntry> memos;
    for (const ListRow& row : rows)
        if (row.memo) memos.push_back(*row.memo);
    return memos;
}

// The pointers lead into records, so they hold only while that vector lives and keeps its size.
// The exports call this inside the running operation, on the vector its closure owns.
template <class T>
std::vector<const T*> pointersTo(const std::vector<T>& records) {
    std::vector<const T*> out;
    out.reserve(records.size());
    for (const T& r : records) out.push_back(&r);
    return out;
}

// A file operation that runs at once, queued like the card's so that it
// never changes the store under one of them.
template <class F>
work::Task<void> fileWork(F work) {
    // work is a parameter of the coroutine, so its frame holds the callable and the records
    // captured in it. Nothing is awaited: once started, it runs to its end.
    work();
    co_return;
}

}  // namespace

CListTransfers::CListTransfers(CSMSDoc& doc, store::DownloadUi& ui, QWidget* owner)
    : doc_(doc), ui_(ui), owner_(owner) {}

// Must list the same ids as the switch in run(): an id accepted here and missing there would do
// nothing.
bool CListTransfers::handles(unsigned id) {
    switch (id) {
    case kCmdExportMemos:
    case kCmdImportMemos:
    case kCmdSyncMemos:
    case kCmdExportVCard:
    case kCmdImportVCard:
    case kCmdExportICalendar:
    case kCmdImportICalendar:
    case kCmdFindDuplicates: return true;
    }
    return copyTarget(id) != 0;
}

transfer::TransferContext CListTransfers::context() const {
    const InfoEnvironment& env = doc_.env();
    return {*env.store, *env.card, ui_, env.modules, [](unsigned id) { return resources::string(id); }};
}

void CListTransfers::run(unsigned id, const std::vector<ListRow>& rows, std::uint32_t category,
                         const std::vector<ListRow>& shown) {
    // context() dereferences the card. This holds for the file commands too, since their
    // operations build a context as well.
    if (!doc_.env().card) return;
    if (const std::uint16_t target = copyTarget(id)) return copy(rows, category, target);
    switch (id) {
    case kCmdExportMemos: return exportMemos(rows);
    case kCmdImportMemos: return importMemos();
    case kCmdSyncMemos:
        doc_.operations().run({}, [this] { return work::drop(transfer::syncMemos(context())); });
        return;
    // With nothing selected the category's shown rows are exported. The memo export above has no
    // such fallback and gets the empty selection.
    case kCmdExportVCard: return exportVCards(rows.empty() ? shown : rows);
    case kCmdImportVCard: return importVCards(category);
    case kCmdExportICalendar: return exportICalendar(rows.empty() ? shown : rows);
    case kCmdImportICalendar: return importICalendar();
    case kCmdFindDuplicates: return findDuplicates();
    }
}

// The low 16 bits of category are storage bits. A low word of 0x0003 and a target of 0x0002 share
// a bit, so nothing is copied; 0x0001 and 0x0002 share none and the copy goes ahead. Memos go only
// to the computer or the phone memory; another target ends without a message.
void CListTransfers::copy(const std::vector<ListRow>& rows, std::uint32_t category, std::uint16_t target) {
    // Nothing to do within one storage.
    if ((category & 0xFFFF) & target) return;
    if (store::categoryKind(category) == store::kKindPhonebook) {
        doc_.operations().run({}, [this, entries = entriesOf(rows), target] {
            return work::drop(transfer::copyEntries(context(), entries, target));
        });
    } else if (store::categoryKind(category) == store::kKindMemos &&
               (target == kStorageComputer || target == kStoragePhoneMemory)) {
        doc_.operations().run({}, [this, memos = memosOf(rows), target] {
            // Read when the operation starts, so the time given to copyMemos() is current even
            // after a wait in the queue. Without a clockOffset function the offset is 0 seconds.
            const std::chrono::seconds offset =
                doc_.env().clockOffset ? doc_.env().clockOffset() : std::chrono::seconds(0);
            return work::drop(transfer::copyMemos(context(), memos, target, transfer::cardTimeNow(offset)));
        });
    }
}

void CListTransfers::exportMemos(const std::vector<ListRow>& rows) {
    if (!doc_.env().dialogs) return;
    // The last folder may have been removed since; the dialog then gets an empty start.
    const QString start = !lastFolder_.isEmpty() && QDir(lastFolder_).exists() ? lastFolder_ : QString();
    const QString folder = doc_.env().dialogs->chooseFolder(owner_, start);
    if (folder.isEmpty()) return;
    lastFolder_ = folder;
    doc_.operations().run({}, [this, memos = memosOf(rows), folder = toPath(folder)] {
        return fileWork([this, memos, folder] { transfer::exportMemos(context(), pointersTo(memos), folder); });
    });
}

void CListTransfers::importMemos() {
    if (!doc_.env().dialogs) return;
    const QStringList chosen =
        doc_.env().dialogs->openFiles(owner_, QString::fromStdU16String(resources::string(kStrVcsFilter)));
    if (chosen.isEmpty()) return;
    std::vector<std::filesystem::path> files;
    files.reserve(std::size_t(chosen.size()));
    for (const QString& f : chosen) files.push_back(toPath(QFileInfo(f).absoluteFilePath()));
    const transfer::TransferContext c = context();
    // Checked before queueing: a selection that does not fit shows its message and none of its
    // files is imported.
    if (!transfer::selectionFits(files)) {
        c.show(transfer::kTextTooManyFiles);
        return;
    }
    doc_.operations().run(
        {}, [this, files] { return fileWork([this, files] { transfer::importMemos(context(), files); }); });
}

void CListTransfers::exportVCards(const std::vector<ListRow>& rows) {
    if (!doc_.env().dialogs) return;
    const QString file = doc_.env().dialogs->saveFile(owner_, text(kVcardFilter), QStringLiteral("vcf"));
    if (file.isEmpty()) return;
    doc_.operations().run({}, [this, entries = entriesOf(rows), file = toPath(file)] {
        return fileWork([this, entries, file] { transfer::exportVCards(context(), pointersTo(entries), file); });
    });
}

void CListTransfers::importVCards(std::uint32_t category) {
    ListState shown;
    shown.category = category;
    shown.cardReady = doc_.cardReady();
    // A target of 0 means there is no storage to import into, so the command ends before the user
    // is asked for a file.
    const std::uint16_t target = vcardImportTarget(shown);
    if (!doc_.env().dialogs || !target) return;
    const QString file = doc_.env().dialogs->openFile(owner_, text(kVcardFilter), QStringLiteral("vcf"));
    if (file.isEmpty()) return;
    doc_.operations().run({}, [this, file = toPath(file), target] {
        return work::drop(transfer::importVCards(context(), file, target));
    });
}

void CListTransfers::exportICalendar(const std::vector<ListRow>& rows) {
    if (!doc_.env().dialogs) return;
    const QString file = doc_.env().dialogs->saveFile(owner_, text(kIcsFilter), QStringLiteral("ics"));
    if (file.isEmpty()) return;
    doc_.operations().run({}, [this, memos = memosOf(rows), file = toPath(file)] {
        return fileWork([this, memos, file] { transfer::exportICalendar(context(), pointersTo(memos), file); });
    });
}

void CListTransfers::importICalendar() {
    if (!doc_.env().dialogs) return;
    const QStringList chosen = doc_.env().dialogs->openFiles(owner_, text(kIcsFilter));
    std::vector<std::filesystem::path> files;
    for (const QString& f : chosen) files.push_back(toPath(QFileInfo(f).absoluteFilePath()));
    if (files.empty()) return;
    doc_.operations().run(
        {}, [this, files] { return fileWork([this, files] { transfer::importICalendar(context(), files); }); });
}

void CListTransfers::findDuplicates() {
    CDuplicatesDialog dialog(doc_.store(), lastMerge_.has_value(), owner_);
    dialog.exec();
    if (dialog.choice() == CDuplicatesDialog::Choice::Undo && lastMerge_) {
        // The operation gets its own copy of the undo data, as lastMerge_ is cleared right after
        // queueing. The same merge cannot be undone twice.
        doc_.operations().run({},
                              [this, undo = *lastMerge_] { return work::drop(transfer::undoMerge(context(), undo)); });
        lastMerge_.reset();
        return;
    }
    if (dialog.choice() != CDuplicatesDialog::Choice::Merge) return;
    // Copied from the dialog's pointers at once, as the store may change before the merge starts;
    // merge() finds the entries again by content.
    std::vector<PhonebookEntry> group;
    for (const PhonebookEntry* e : dialog.chosenGroup()) group.push_back(*e);
    // The card is written only once the user said yes to the preview.
    gui::MessageBoxService* boxes = doc_.env().boxes;
    // Without a message box service nobody can confirm, so nothing is merged.
    if (group.empty() || !boxes ||
        boxes->show(owner_, text(kStrAppTitle), text(kStoreMergeConfirm), gui::BoxButtons::YesNo,
                    gui::BoxIcon::Exclamation) != gui::BoxResult::Yes)
        return;
    doc_.operations().run({}, [this, group = std::move(group)] { return merge(group); });
}

work::Task<void> CListTransfers::merge(std::vector<PhonebookEntry> group) {
    // The store's entries as they are now: one that changed or went since
    // the dialog closed is left out.
    std::vector<PhonebookEntry*> current;
    // An entry is recognised by equal bytes over its whole size, so one edited field is enough to
    // miss it.
    for (const PhonebookEntry& wanted : group)
        for (int i = 0; i < doc_.store().entryCount(); ++i)
            if (PhonebookEntry* e = doc_.store().entry(i); std::memcmp(e, &wanted, sizeof wanted) == 0) {
                current.push_back(e);
                break;
            }
    // A merge needs two entries. From a group of 3 with one edited meanwhile, 2 are left and
    // merged; from a group of 2 only 1 is left and nothing happens.
    if (current.size() < 2) co_return;
    const transfer::MergeResult r = co_await transfer::mergeContacts(context(), std::move(current));
    // Also kept when the merge did not complete but entries were already removed, so that these
    // can be brought back. Otherwise the earlier undo data stays in place.
    if (r.merged || !r.undo.removed.empty()) lastMerge_ = r.undo;
}

}  // namespace korven::browser
