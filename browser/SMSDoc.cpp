/*
 * Ties the information window's commands to work on one shared store: downloads from the card,
 * message store files and the preset file. A download command starts a coroutine through
 * operations_, and that coroutine builds a CardDownloads over the store, the card and the UI.
 * Until setDownloadUi has supplied a UI, the download methods return without doing anything. File
 * commands end in openFile or saveFile, which show failures in a box; a successful save clears the
 * modified flag that saveModified tests. When the card is lost, cardWentAway notes the affected
 * kinds, and cardCameBack starts their downloads again.
 */
#include "archive/ArchiveKeeper.h"
#include "browser/SMSDoc.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "contracts/StorageLocation.h"

#include "browser/RecentFiles.h"
#include "browser/rules/InfoCommands.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/storeFilesIds.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"
#include "store/PresetFile.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// QString::toStdString gives UTF-8, which a POSIX path takes byte for byte.
std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

// File texts as the store reports them, in the selected language.
QString fileText(const std::u16string& message) {
    struct Known {
        const char16_t* builtin;
        unsigned id;
    };
    static const Known known[] = {{store::kTextCannotOpenFile, 63249},
                                  {store::kTextWrongFileType, 63250},
                                  {store::kTextNoResources, 61670},
                                  {store::kTextUnknownError, 63251}};
    // The match is on the full text. A message that is not in the table is shown as the store
    // wrote it.
    for (const Known& k : known)
        if (message == k.builtin) return text(k.id);
    return QString::fromStdU16String(message);
}

} // namespace

// Presets are read before setDownloadUi has supplied a window, so a failure box shown from here
// has a null parent.
CSMSDoc::CSMSDoc(InfoEnvironment env, QObject* parent) : CDocument(parent), env_(std::move(env)) {
    registerCommands();
    readPresets();
}

CSMSDoc::~CSMSDoc() = default;

void CSMSDoc::setDownloadUi(store::DownloadUi* ui, QWidget* window) {
    ui_ = ui;
    window_ = window;
}

void CSMSDoc::setModified(bool modified) { modified_ = modified; }

bool CSMSDoc::cardReady() const { return env_.card && env_.card->isConnected(); }

void CSMSDoc::registerCommands() {
    // Builds the state check for one command. Category and card state are read when the check
    // runs, not when it is registered. Because the result is and-ed with s.enabled, the rule can
    // only switch a command off; where infoCommandEnabled gives no answer, the state stays as it
    // was.
    auto rule = [this](unsigned id) {
        return [this, id](gui::CommandState& s) {
            ListState state;
            state.category = category_;
            state.cardReady = cardReady();
            s.enabled = s.enabled && infoCommandEnabled(id, state).value_or(true);
        };
    };
    router_.setHandler(kCmdLoadPhonebook, [this] { downloadPhonebook(); }, rule(kCmdLoadPhonebook));
    router_.setHandler(kCmdLoadMemos, [this] { downloadMemos(); }, rule(kCmdLoadMemos));
    router_.setHandler(kCmdLoadGroups, [this] { downloadGroups(); }, rule(kCmdLoadGroups));
    router_.setHandler(kCmdLoadMessages, [this] { downloadMessages(); }, rule(kCmdLoadMessages));
    // What is unsaved is asked about before a file's records join it.
    router_.setHandler(kCmdFileOpen, [this] {
        if (saveModified()) openFile();
    });
    // The document keeps no file name of its own, so Save asks for one just as Save As does.
    router_.setHandler(kCmdFileSave, [this] { saveFile(); });
    router_.setHandler(kCmdFileSaveAs, [this] { saveFile(); });
}

// Dereferences the store, card and UI pointers without testing them, so callers must check ui_ and
// env_.card first, as the download methods and cardCameBack do.
store::CardDownloads CSMSDoc::downloads() {
    store::CardDownloads d(*env_.store, *env_.card, *ui_, env_.modules);
    d.setTextLookup([](unsigned id) { return resources::string(id); });
    // The callback holds a copy of the keeper's pointer, so the keeper has to outlive the
    // CardDownloads object.
    if (archive::ArchiveKeeper* kept = env_.archive)
        d.setMessagesListed(
            [kept](std::span<const SmsRecord> records, int storage) { kept->listed(records, storage); });
    return d;
}

work::Task<void> CSMSDoc::download(Download what, bool quiet) {
    // As a local of the coroutine, this object lives in the coroutine's frame and survives each
    // co_await until the download has ended.
    store::CardDownloads d = downloads();
    d.setQuiet(quiet);
    switch (what) {
    case Download::Phonebook: co_await d.downloadPhonebook(); break;
    case Download::Memos: co_await d.downloadMemos(); break;
    case Download::Groups: co_await d.downloadGroups(); break;
    case Download::Messages: co_await d.downloadMessages(); break;
    case Download::All: co_await d.downloadAll(env_.calendarEnable != 0); break;
    }
}

namespace {
// The arrival lines of one long message come close together: one download
// reads them all.
constexpr int kMessagesSettleMs = 400;
}  // namespace

void CSMSDoc::downloadPhonebook() {
    // Only the pointers are tested here, as in the other download methods. Whether the card is
    // connected enters through the command's rule in registerCommands.
    if (ui_ && env_.card)
        operations_.run(QStringLiteral("phonebook"), [this] { return download(Download::Phonebook); });
}
void CSMSDoc::downloadMemos() {
    if (ui_ && env_.card) operations_.run(QStringLiteral("memos"), [this] { return download(Download::Memos); });
}
void CSMSDoc::downloadGroups() {
    if (ui_ && env_.card) operations_.run(QStringLiteral("groups"), [this] { return download(Download::Groups); });
}
void CSMSDoc::downloadMessages() {
    if (ui_ && env_.card)
        operations_.run(
            QStringLiteral("messages"), [this] { return download(Download::Messages); }, kMessagesSettleMs);
}
void CSMSDoc::downloadAll() {
    if (ui_ && env_.card) operations_.run(QStringLiteral("all"), [this] { return download(Download::All); });
}

void CSMSDoc::cardWentAway() {
    // The card's records the window holds, and the kind the user was working
    // on: a write whose answer the card never sent may have landed there.
    const store::CInfoStore& s = *env_.store;
    // A total above the computer's share means that some records came from elsewhere: with 12
    // entries in all and 10 on the computer, 2 are the card's.
    const bool heldEntries = s.entryCount() > s.entryCount(kStorageComputer);
    const bool heldMemos = s.memoCount(kStoragePhoneMemory) + s.memoCount(kStorageSim1) > 0;
    const bool heldMessages = s.messageCount() > s.messageCount(kStorageComputer);
    // category_ starts as 0xFF, and a code past the last category must not reach categoryKind. The
    // value used instead stands for no kind, so only the records held then decide.
    const std::uint32_t shown = category_ <= store::kLastCategoryCode ? store::categoryKind(category_) : 0xFFFFFFFF;
    // Notes each kind once, so a card that goes away twice before it comes back still leads to one
    // reading per kind.
    auto note = [this](std::uint32_t kind) {
        if (std::find(unknownKinds_.begin(), unknownKinds_.end(), kind) == unknownKinds_.end())
            unknownKinds_.push_back(kind);
    };
    if (heldEntries || shown == store::kKindPhonebook) note(store::kKindPhonebook);
    if (env_.calendarEnable && (heldMemos || shown == store::kKindMemos)) note(store::kKindMemos);
    if (heldMessages || shown == store::kKindMessages) note(store::kKindMessages);
}

void CSMSDoc::cardCameBack() {
    if (!ui_ || !env_.card) return;
    // The list is emptied before the first download starts, so a kind noted from then on is kept
    // for the next return. If the test above returns early, the list stays whole for a later call.
    for (const std::uint32_t kind : std::exchange(unknownKinds_, {})) {
        if (kind == store::kKindPhonebook)
            operations_.run(QStringLiteral("phonebook"), [this] { return download(Download::Phonebook, true); });
        else if (kind == store::kKindMemos)
            operations_.run(QStringLiteral("memos"), [this] { return download(Download::Memos, true); });
        else if (kind == store::kKindMessages)
            operations_.run(QStringLiteral("messages"), [this] { return download(Download::Messages, true); });
    }
}

void CSMSDoc::readPresets() {
    // An empty path means there is no preset file to read; onClose treats presetWrite the same
    // way.
    if (env_.presetRead.empty()) return;
    const store::FileResult r = store::readPresetFile(env_.store, env_.presetRead);
    if (!r.ok && !r.message.empty()) showFileFailure(r.message);
}

void CSMSDoc::onClose() {
    if (env_.presetWrite.empty()) return;
    const store::FileResult r = store::writePresetFile(env_.store, env_.presetWrite);
    if (!r.ok && !r.message.empty()) showFileFailure(r.message);
}

bool CSMSDoc::closeUnattended(const std::filesystem::path& recoveryFile) {
    // No box: nobody is there to answer it, and it would hold up the logout.
    bool saved = false;
    if (modified_ && env_.store) {
        // The error_code form keeps a failed directory creation from throwing. The write is tried
        // regardless, and its result alone decides what is returned.
        std::error_code ignored;
        std::filesystem::create_directories(recoveryFile.parent_path(), ignored);
        saved = store::writeMessageStore(env_.store, recoveryFile).ok;
    }
    // Done whether or not a recovery copy was needed or succeeded; the result is dropped because
    // no box may be shown here.
    if (!env_.presetWrite.empty()) store::writePresetFile(env_.store, env_.presetWrite);
    return saved;
}

bool CSMSDoc::saveModified() {
    // Without a way to ask, the caller may go on. An answer of No also lets it go on but leaves
    // modified_ set, so a later call asks again.
    if (!modified_ || !env_.boxes) return true;
    const gui::BoxResult answer =
        env_.boxes->show(window_, text(kStrInfoSync), text(kStrSavePrompt), gui::BoxButtons::YesNo, gui::BoxIcon::None);
    // A cancelled or failed save keeps the data, so the caller must not go on.
    if (answer == gui::BoxResult::Yes) return saveFile();
    return true;
}

bool CSMSDoc::openFile(const QString& given) {
    QString path = given;
    // The dialog is used only when no path was given. A path that is still empty afterwards, from
    // a cancelled dialog or a missing one, ends the call with nothing read.
    if (path.isEmpty() && env_.dialogs) path = env_.dialogs->openFile(window_, text(kStrBackupFilter), QStringLiteral("msf"));
    if (path.isEmpty()) return false;
    const store::FileResult r = store::readMessageStore(env_.store, toPath(path));
    if (!r.ok && !r.message.empty()) showFileFailure(r.message);
    if (env_.recent) {
        // A file that exists but could not be read stays in the recent list; only one that is gone
        // from disk is taken out.
        if (r.ok) env_.recent->add(path);
        else if (!QFileInfo::exists(path)) env_.recent->remove(path);
    }
    // Whatever the reader left in the store is shown.
    updateAllViews(nullptr, store::kHintSelectCategory, &category_);
    return r.ok;
}

bool CSMSDoc::saveFile(const QString& given) {
    QString path = given;
    if (path.isEmpty() && env_.dialogs) path = env_.dialogs->saveFile(window_, text(kStrBackupFilter), QStringLiteral("msf"));
    if (path.isEmpty()) return false;
    const store::FileResult r = store::writeMessageStore(env_.store, toPath(path));
    // Returning here leaves modified_ set. saveModified passes the false on, which stops the open
    // or close that asked for the save.
    if (!r.ok) {
        if (!r.message.empty()) showFileFailure(r.message);
        return false;
    }
    modified_ = false;
    if (env_.recent) env_.recent->add(path);
    if (!r.cutAddresses.empty() && env_.boxes) {
        // Saved, but the file's fixed number field could not hold these.
        QStringList numbers;
        for (const std::u16string& a : r.cutAddresses) numbers << QString::fromStdU16String(a);
        QString warning = text(resources::kStoreAddressesCut);
        const QString values[] = {QString::number(numbers.size()), numbers.join(u'\n')};
        // Each value replaces the first "%s" still in the text, the count before the list. Two cut
        // numbers turn the first marker into "2" and the second into both numbers on separate
        // lines. The count is all digits, so it cannot add a marker for the second search to find,
        // and a text with fewer markers just leaves values out.
        for (const QString& v : values)
            if (const qsizetype at = warning.indexOf(QStringLiteral("%s")); at >= 0) warning.replace(at, 2, v);
        env_.boxes->show(window_, text(kStrAppName), warning, gui::BoxButtons::Ok, gui::BoxIcon::Warning);
    }
    return true;
}

void CSMSDoc::showFileFailure(const std::u16string& message) {
    if (env_.boxes)
        env_.boxes->show(window_, text(kStrAppName), fileText(message), gui::BoxButtons::Ok, gui::BoxIcon::Warning);
}

} // namespace korven::browser
