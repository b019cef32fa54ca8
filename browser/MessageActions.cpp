/*
 * Carries out the message commands, which the document's router calls through handlers set in the
 * constructor. A draft goes into the compose dialog, which compose() runs again until finish()
 * accepts it; finish() sends or saves the text, and keep() records the copies in the store and,
 * for sent ones, in the archive. applyStatusReport() later updates the delivery state that keep()
 * set. The document must outlive this object, whose destructor takes the handlers off its router.
 */
#include "archive/ArchiveKeeper.h"
#include "archive/MessagesSeen.h"
#include "browser/MessageActions.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPlainTextEdit>

#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/rules/MessageFolders.h"
#include "browser/rules/MessageSend.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/messagesIds.h"
#include "contracts/ISms.h"
#include "smsvane/LongMessage.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "platform/work/CardRunner.h"

namespace korven::browser {

using namespace korven::resources;
using namespace korven::store;

namespace {

// The ids the destructor releases. They must match those given a handler in the constructor, or a
// handler would stay behind with a dangling this.
constexpr unsigned kCommands[] = {kCmdNewMessage, kCmdReplyMessage, kCmdForwardMessage, kCmdDeleteReadMessages,
                                  kCmdLoadAll};

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

QString withArgument(unsigned id, std::u16string_view argument) {
    return text(id).replace(QStringLiteral("%s"), QString::fromStdU16String(std::u16string(argument)));
}

// "Name <number>" of every named phonebook number.
QStringList phonebookCompletions(const CInfoStore& store) {
    QStringList out;
    for (int i = 0; i < store.entryCount(); ++i) {
        const PhonebookEntry* e = store.entry(i);
        const QString name = QString::fromStdU16String(std::u16string(textOf(e->name)));
        // One line per filled number: an entry with a mobile and a home number gives two, one
        // without numbers none. Both values go into one arg() call, so a %2 inside a name is not
        // taken for the number's place.
        for (std::u16string_view number : {textOf(e->mobile), textOf(e->office), textOf(e->home)})
            if (!number.empty())
                out << QStringLiteral("%1 <%2>").arg(name, QString::fromStdU16String(std::u16string(number)));
    }
    return out;
}

// Local time on a 24-hour clock: 5 March 2024, 2:07:09 pm, becomes 24-03-05 14:07:09.
std::u16string now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss")).toStdU16String();
}

}  // namespace

CMessageActions::CMessageActions(CSMSDoc& doc, CInfoListView& list, store::DownloadUi& ui, QWidget* window)
    : QObject(window), doc_(doc), list_(list), ui_(ui), window_(window), run_([](CComposeDialog& d) {
          return d.exec() == QDialog::Accepted;
      }) {
    gui::CCommandRouter& r = doc_.commands();
    // A rule can only take away: a state that comes in disabled stays so, and an id for which
    // infoCommandEnabled() has no answer is disabled too.
    auto rule = [this](unsigned id) {
        return [this, id](gui::CommandState& s) {
            s.enabled = s.enabled && infoCommandEnabled(id, list_.state()).value_or(false);
        };
    };
    r.setHandler(
        kCmdNewMessage, [this] { compose({}); }, rule(kCmdNewMessage));
    r.setHandler(
        kCmdReplyMessage, [this] { reply(); }, rule(kCmdReplyMessage));
    r.setHandler(
        kCmdForwardMessage, [this] { forward(); }, rule(kCmdForwardMessage));
    r.setHandler(
        kCmdDeleteReadMessages, [this] { deleteRead(); }, rule(kCmdDeleteReadMessages));
    r.setHandler(
        kCmdLoadAll, [this] { doc_.downloadAll(); }, rule(kCmdLoadAll));
}

CMessageActions::~CMessageActions() {
    for (unsigned id : kCommands) doc_.commands().setHandler(id, {});
}

const StoredMessage* CMessageActions::selectedMessage() const {
    // Reply and forward need exactly one selected row; with none or several the result is null and
    // they do nothing.
    const std::vector<int> rows = list_.selectedRows();
    if (rows.size() != 1) return nullptr;
    const ListRow* row = list_.listModel().rowAt(rows.front());
    return row ? row->message : nullptr;
}

void CMessageActions::compose(const Draft& draft) {
    CComposeDialog dialog(phonebookCompletions(doc_.store()), draft, window_);
    // The same dialog object runs again after finish() returns false, so what the user typed is
    // still there.
    while (run_(dialog)) {
        if (dialog.choice() == CComposeDialog::Choice::Cancel || finish(dialog)) break;
    }
}

void CMessageActions::reply() {
    if (const StoredMessage* m = selectedMessage()) compose(replyDraft(*m));
}

void CMessageActions::forward() {
    if (const StoredMessage* m = selectedMessage()) compose(forwardDraft(*m));
}

void CMessageActions::deleteRead() {
    std::vector<StoredMessage*> rows;
    for (int i = 0; i < list_.listModel().rowCount(); ++i) rows.push_back(list_.listModel().rowAt(i)->message);
    const std::vector<StoredMessage*> read = readMessages(rows);
    if (read.empty()) return;
    QItemSelectionModel* selection = list_.selectionModel();
    // deleteSelection() takes its rows from the selection, so the user's own selection is replaced
    // by the read rows. Position i in rows is row i of the model.
    selection->clearSelection();
    for (int i = 0; i < int(rows.size()); ++i)
        if (std::find(read.begin(), read.end(), rows[std::size_t(i)]) != read.end())
            selection->select(list_.listModel().index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list_.deleteSelection();
}

bool CMessageActions::finish(const CComposeDialog& dialog) {
    const Recipients to = parseRecipients(dialog.recipients()->text().toStdU16String());
    // An invalid recipient stops a draft as well; a missing one stops only sending.
    if (!to.invalid.empty()) {
        showBox(withArgument(kStrBadRecipient, to.invalid));
        return false;
    }
    const std::u16string body = dialog.text()->toPlainText().toStdU16String();
    if (dialog.choice() == CComposeDialog::Choice::SaveDraft) {
        const sms::SplitMessage split = sms::splitMessage(body);
        std::u16string address;
        // The numbers 111 and 222 are stored as 111;222. Without recipients the address stays
        // empty.
        for (const std::u16string& n : to.numbers) address += (address.empty() ? u"" : u";") + n;
        keep(split.parts, address, kMessageStoredUnsent, split.ucs2, Delivery::None);
        refreshMessages();
        return true;
    }
    if (to.numbers.empty()) {
        showBox(text(kStrNoRecipient));
        return false;
    }
    ISms* sms = doc_.env().modules.sms;
    if (!doc_.cardReady() || !sms) {
        showBox(text(kStrNoDevice));
        return false;
    }
    const bool report = dialog.report()->isChecked();
    ui_.setBusy(true);
    bool allSent = true;
    // Each number is sent to on its own: a failure shows a box and the loop goes on, and only
    // successful sends are kept.
    for (const std::u16string& number : to.numbers) {
        ui_.statusText(withArgument(kStrSendingTo, number).toStdU16String());
        // A send is a few short commands: made here, with the port held.
        const SendOutcome out =
            work::onThisThread(doc_.env().modules.runner, [&] { return sendMessage(*sms, number, body, report); });
        if (!out.ok) {
            allSent = false;
            showBox(withArgument(kStrSendFailed, number));
            continue;
        }
        keep(out.parts, number, kMessageStoredSent, out.ucs2, report ? Delivery::Pending : Delivery::None,
             out.references, out.reference);
    }
    ui_.setBusy(false);
    if (allSent) ui_.statusText(resources::string(kStrSentDone));
    refreshMessages();
    // True even when a number failed: accepting the same dialog again would send to all its
    // recipients, also those already reached.
    return true;
}

void CMessageActions::keep(const std::vector<std::u16string>& parts, std::u16string_view address, std::uint16_t state,
                           bool ucs2, Delivery delivery, const std::vector<int>& references, int concatReference) {
    // One time for the store's copy and the archive's: a backup of the copy
    // imported later is then the same message.
    const std::u16string time = now();
    // Only sent messages go to the archive, all parts in one call; a draft is kept in the store
    // alone.
    if (state == kMessageStoredSent && doc_.env().archive)
        doc_.env().archive->keep(std::vector{
            archive::sentMessage(address, parts, references, concatReference, delivery == Delivery::Pending, time)});
    // The pointers are used after the last part is added, so addMessage() must not move messages
    // stored before.
    std::vector<StoredMessage*> stored;
    for (const MessageEntry& m : keptCopies(parts, address, time, state, ucs2, kComposeValidityHours))
        stored.push_back(doc_.store().addMessage(m));
    CInfoStore::linkParts(stored);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i]->delivery = delivery;
        // references may be shorter than the parts: a draft passes none, and its parts keep the
        // sentReference they were added with.
        if (i < references.size()) stored[i]->sentReference = static_cast<std::int16_t>(references[i]);
    }
    doc_.setModified();
}

bool CMessageActions::applyStatusReport(const SmsRecord& report) {
    // Both tests come before any change, so a false result leaves the store as it was. All parts
    // found get the same state.
    const Delivery delivery = deliveryOfStatus(textOf(report.text));
    if (delivery == Delivery::None) return false;
    const std::vector<StoredMessage*> parts = reportTarget(doc_.store(), textOf(report.address), report.reference);
    if (parts.empty()) return false;
    for (StoredMessage* part : parts) part->delivery = delivery;
    refreshMessages();
    return true;
}

void CMessageActions::refreshMessages() {
    const std::uint32_t code = doc_.currentCategory();
    // The range is tested before the kind is looked up. The views get the address of a local, so
    // they must read the code during the call.
    if (code <= kLastCategoryCode && categoryKind(code) == kKindMessages)
        doc_.updateAllViews(nullptr, kHintSelectCategory, &code);
}

void CMessageActions::showBox(const QString& message) {
    if (doc_.env().boxes)
        doc_.env().boxes->show(window_, text(kStrAppName), message, gui::BoxButtons::Ok, gui::BoxIcon::Warning);
}

}  // namespace korven::browser
