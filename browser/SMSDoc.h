#pragma once
// The information window's document: the current category, the modified
// flag, the download, file and preset commands over the application's
// store. The list's commands are registered on the same router by the list.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/gui/docview/CommandRouter.h"
#include "app/gui/docview/Document.h"
#include "browser/CardOperations.h"
#include "browser/InfoEnvironment.h"

namespace korven::browser {

// The object argument of the show-item hint.
struct ShownItem {
    std::uint32_t kind = 0;  // category kind
    const void* record = nullptr;
};

class CSMSDoc final : public gui::CDocument {
    Q_OBJECT
public:
    explicit CSMSDoc(InfoEnvironment env, QObject* parent = nullptr);
    ~CSMSDoc() override;

    const InfoEnvironment& env() const { return env_; }
    store::CInfoStore& store() const { return *env_.store; }
    gui::CCommandRouter& commands() { return router_; }
    // The window's card operations, one at a time.
    CardOperations& operations() { return operations_; }

    // The window that shows the downloads' progress, texts and boxes.
    void setDownloadUi(store::DownloadUi* ui, QWidget* window);

    std::uint32_t currentCategory() const { return category_; }
    void setCurrentCategory(std::uint32_t code) { category_ = code; }
    bool isModified() const { return modified_; }
    void setModified(bool modified = true);
    bool cardReady() const;

    // Reads the preset file into the store (creation and a new document).
    void readPresets();
    // Asks to save when modified; false when the user chose to save and the
    // save was cancelled or failed (the data is still unsaved).
    bool saveModified();
    // Writes the preset file (the document is closing).
    void onClose();
    // The session ends with nobody to ask (a signal, a logout): unsaved data
    // goes to recoveryFile instead of a question, then the preset file is
    // written. True when a recovery copy was written.
    bool closeUnattended(const std::filesystem::path& recoveryFile);

    // Open and save of a message store file; empty path: ask with a dialog.
    bool openFile(const QString& path = {});
    bool saveFile(const QString& path = {});

    void downloadPhonebook();
    void downloadMemos();
    void downloadGroups();
    void downloadMessages();
    // Groups, phonebook, memos when enabled, and messages, one summary.
    void downloadAll();

    // The card went away: what the window holds of it, and what a write cut
    // short may have changed there, is no longer known.
    void cardWentAway();
    // The card is back: what became unknown is read again, without a
    // summary unless something fails.
    void cardCameBack();

private:
    void registerCommands();
    store::CardDownloads downloads();
    enum class Download { Phonebook, Memos, Groups, Messages, All };
    work::Task<void> download(Download what, bool quiet = false);
    void showFileFailure(const std::u16string& message);

    InfoEnvironment env_;
    gui::CCommandRouter router_;
    CardOperations operations_;
    store::DownloadUi* ui_ = nullptr;
    QWidget* window_ = nullptr;
    std::uint32_t category_ = 0xFF;
    bool modified_ = false;
    // Kinds of card record (store::kKind...) to read again once the card is back.
    std::vector<std::uint32_t> unknownKinds_;
};

} // namespace korven::browser
