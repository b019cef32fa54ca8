#include "browser/ListTransfers.h"

#include <QDir>
#include <QFileInfo>

#include "browser/SMSDoc.h"
#include "browser/rules/InfoCommands.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringTable.h"
#include "resources/rows/copyIds.h"
#include "store/CategoryTable.h"
#include "transfer/EntryCopy.h"
#include "transfer/MemoCopy.h"
#include "transfer/MemoFiles.h"
#include "transfer/MemoSync.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

}  // namespace

CListTransfers::CListTransfers(CSMSDoc& doc, store::DownloadUi& ui, QWidget* owner)
    : doc_(doc), ui_(ui), owner_(owner) {}

bool CListTransfers::handles(unsigned id) {
    return copyTarget(id) != 0 || id == kCmdExportMemos || id == kCmdImportMemos || id == kCmdSyncMemos;
}

transfer::TransferContext CListTransfers::context() const {
    const InfoEnvironment& env = doc_.env();
    return {*env.store, *env.card, ui_, env.modules, [](unsigned id) { return resources::string(id); }};
}

void CListTransfers::run(unsigned id, const std::vector<ListRow>& rows, std::uint32_t category) {
    if (!doc_.env().card) return;
    if (const std::uint16_t target = copyTarget(id)) return copy(rows, category, target);
    switch (id) {
    case kCmdExportMemos: return exportMemos(rows);
    case kCmdImportMemos: return importMemos();
    case kCmdSyncMemos: transfer::syncMemos(context()); return;
    }
}

void CListTransfers::copy(const std::vector<ListRow>& rows, std::uint32_t category, std::uint16_t target) {
    // Nothing to do within one storage.
    if ((category & 0xFFFF) & target) return;
    if (store::categoryKind(category) == store::kKindPhonebook) {
        std::vector<const PhonebookEntry*> entries;
        for (const ListRow& row : rows)
            if (row.entry) entries.push_back(row.entry);
        transfer::copyEntries(context(), entries, target);
    } else if (store::categoryKind(category) == store::kKindMemos &&
               (target == kStorageComputer || target == kStoragePhoneMemory)) {
        std::vector<const MemoEntry*> memos;
        for (const ListRow& row : rows)
            if (row.memo) memos.push_back(row.memo);
        const std::chrono::seconds offset = doc_.env().clockOffset ? doc_.env().clockOffset() : std::chrono::seconds(0);
        transfer::copyMemos(context(), memos, target, transfer::cardTimeNow(offset));
    }
}

void CListTransfers::exportMemos(const std::vector<ListRow>& rows) {
    if (!doc_.env().dialogs) return;
    const QString start = !lastFolder_.isEmpty() && QDir(lastFolder_).exists() ? lastFolder_ : QString();
    const QString folder = doc_.env().dialogs->chooseFolder(owner_, start);
    if (folder.isEmpty()) return;
    lastFolder_ = folder;
    std::vector<const MemoEntry*> memos;
    for (const ListRow& row : rows)
        if (row.memo) memos.push_back(row.memo);
    transfer::exportMemos(context(), memos, toPath(folder));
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
    if (!transfer::selectionFits(files)) {
        c.show(transfer::kTextTooManyFiles);
        return;
    }
    transfer::importMemos(c, files);
}

}  // namespace korven::browser
