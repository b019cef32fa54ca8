#pragma once
// What the copy, synchronisation and memo file operations work with: the
// store, the card's state and components, and the window or console that
// shows their progress and messages (the downloads' DownloadUi).
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "store/CardDownloads.h"
#include "store/StoreStrings.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::transfer {

// How one operation ended.
struct TransferResult {
    bool ran = false;  // false: the card or the target storage was not ready; nothing changed
    int written = 0;  // records added to the store (and to the card, for a card target)
    int refused = 0;  // memos passed over as not fit for the card, files that did not read or write
    bool stopped = false;  // ended before the last record (full, a failure, the card went away)
    bool cardLost = false;  // the card stopped answering part way
};

struct TransferContext {
    store::CInfoStore& store;
    store::CardState& card;
    store::DownloadUi& ui;
    store::CardModules modules;
    // Texts by string id in the selected language; unset, or an id it
    // lacks, gives the built-in Chinese text.
    store::StringLookup texts;

    std::u16string text(unsigned id) const;
    // The text of id with each "%s" filled by the next argument.
    std::u16string textWith(unsigned id, std::initializer_list<std::u16string_view> args) const;
    // A message box with the text of id, "%s" filled with arg.
    void show(unsigned id, std::u16string_view arg = {}, store::MessageIcon icon = store::MessageIcon::Warning) const;
    // Ends a run: progress hidden, the current category's list shown again,
    // the document modified.
    void finish() const;
    // Awaitable: call on the card thread (at once without a runner).
    template <class F>
    auto onCard(F call) const {
        return work::onCard(modules.runner, std::move(call));
    }
};

// A count as the messages show it.
std::u16string decimalText(std::size_t n);
// A file as the failure messages name it: its full path.
std::u16string fullPathText(const std::filesystem::path& path);

// Writes bytes, the export of count records, as file (whole or not at
// all) and says so: textId ("%s" count, "%s" file) on success, the export
// failure with the file otherwise.
TransferResult writeExport(const TransferContext& context, const std::filesystem::path& file, std::string_view bytes,
                           int count, unsigned textId);

// String-table ids of the texts these operations show.
enum TransferText : unsigned {
    kTextNoAnswer = 61655,
    kTextDeleteFailed = 61656,
    kTextSyncFull = 61657,
    kTextSyncDone = 61658,
    kTextTooManyFiles = 61676,
    kTextImportFailed = 61677,
    kTextSetStorageFailed = 61678,
    kTextReadMemosFailed = 61679,
    kTextCardPhonebookFull = 61680,
    kTextChangeMemosFailed = 61681,
    kTextCardMemosFull = 61682,
    kTextReadCardPhonebookFailed = 61683,
    kTextReadSimPhonebookFailed = 61685,
    kTextSimPhonebookFull = 61686,
    kTextChangePhonebookFailed = 61687,
    kTextMemoTimePassed = 61691,
    kTextEndBeforeStart = 61999,
    kTextExportFailed = 64100,
    kTextImportCardLost = 64741,  // %s contacts not confirmed
};

// The built-in Chinese text of one of the ids above.
std::u16string_view builtinTransferText(unsigned id);

}  // namespace korven::transfer
