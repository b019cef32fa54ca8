#include "transfer/MemoFiles.h"

#include <algorithm>

#include "store/InfoStore.h"
#include "store/MemoExchange.h"

namespace korven::transfer {

namespace {

// The import's progress runs to this and stays there.
constexpr int kImportProgressRange = 500;
constexpr int kImportProgressEnd = 100;

}  // namespace

TransferResult exportMemos(const TransferContext& c, const std::vector<const MemoEntry*>& memos,
                           const std::filesystem::path& folder) {
    TransferResult r;
    r.ran = true;
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, int(memos.size()));
    std::u16string failed;
    for (std::size_t n = 0; n < memos.size(); ++n) {
        const std::filesystem::path file = store::exportFileName(folder, *memos[n], int(n) + 1);
        if (store::eventFromMemo(*memos[n]).write(file).ok) {
            ++r.written;
        } else {
            failed += fullPathText(file) + u"\n";
            ++r.refused;
        }
        c.ui.progress(platform::kProgressStep, int(n) + 1);
    }
    c.ui.progress(platform::kProgressEnd, r.written);
    c.ui.setBusy(false);
    if (!failed.empty()) c.show(kTextExportFailed, failed);
    return r;
}

TransferResult importMemos(const TransferContext& c, const std::vector<std::filesystem::path>& files) {
    TransferResult r;
    r.ran = true;
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, kImportProgressRange);
    std::u16string failed;
    int position = 0;
    for (const std::filesystem::path& file : files) {
        position = std::min(position + 1, kImportProgressRange);
        c.ui.progress(platform::kProgressStep, position);
        store::VCalendarEvent event;
        if (!event.read(file).ok) {
            failed += fullPathText(file) + u"\n";
            ++r.refused;
            continue;
        }
        c.store.addMemo(store::memoFromEvent(event));
        ++r.written;
    }
    c.ui.progress(platform::kProgressEnd, kImportProgressEnd);
    if (!failed.empty()) c.show(kTextImportFailed, failed);
    c.ui.updateViews(store::kHintSelectCategory, c.ui.currentCategory());
    c.ui.setModified();
    c.ui.setBusy(false);
    return r;
}

bool selectionFits(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return true;
    std::size_t chars = files.front().parent_path().u16string().size() + 1;
    for (const std::filesystem::path& f : files) chars += f.filename().u16string().size() + 1;
    return chars + 1 <= kImportSelectionChars;
}

}  // namespace korven::transfer
