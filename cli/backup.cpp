// korvenctl backup: the information store's message store file.
//   backup save [--partial] FILE.msf   phonebook, groups, memos and messages from the card
//   backup show FILE.msf               every record of the file
//
// A save writes the file only once everything came from the card: a card
// pulled part way must not replace a complete backup with a few bytes.
// --partial writes what did come (still exit 1).
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AppCore.h"
#include "archive/MessagesSeen.h"
#include "cli/ArchiveUse.h"
#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressLine.h"
#include "cli/console/ProgressTarget.h"
#include "cli/console/VisibleText.h"
#include "cli/StoreSession.h"
#include "contracts/StorageLocation.h"
#include "link/MmiHandshake.h"
#include "platform/CodePage.h"
#include "resources/rows/cliArgsIds.h"
#include "platform/EventLoop.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/MessageChains.h"
#include "store/MessageStoreFile.h"

namespace korven::cli {
namespace {

// The contracts and the store hold UTF-16; everything that goes to JSON or the console passes
// through here first.
std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

} // namespace

// The downloads' window and the application's card checks, over the
// connection that CardSession makes. Their progress, and the SMS library's,
// goes to the progress line under the label of what is being read.
struct StoreSession::Parts final : store::CardState, store::DownloadUi {
    // With JSON asked for, messageBox only collects its text; otherwise it also shows the text at
    // once as a note on the progress line.
    bool json;
    CardSession session;
    // The localized text of each message box, in the order they came. backupSave reports them as
    // the notices of its JSON.
    std::vector<std::string> boxes;
    ProgressTarget listProgress{progressLine(), ProgressUnit::Bytes};
    // What is being read now. statusText sets it and progress puts it on the line, so a status
    // text has to come before the steps it names.
    std::string label;
    // The count given at the start step, held back until the first record arrives; stepped tells
    // whether the line was opened for this run.
    int total = 0;
    bool stepped = false;

    explicit Parts(bool j) : json(j) {}

    // CardState: the readiness check keeps its answer as the connected flag.
    bool isDeviceReady() override {
        // The handshake runs on the main port of the open session. Its answer is stored in the
        // session's device as well as returned, because isConnected reads it there later without
        // asking the card again. Zero means no answer and adds the warning to boxes.
        link::CMmiHandshake handshake;
        handshake.setPort(session.core().mainPort());
        const int ready = handshake.checkReady();
        session.core().device().connected = ready;
        if (!ready) messageBox(store::kTextNoAnswer, {}, store::MessageIcon::Warning);
        return ready != 0;
    }
    bool isConnected() override {
        // Both halves are needed: the flag only repeats an earlier readiness answer, while the
        // port shows whether there is still an open line to the card now.
        IPort* port = session.core().mainPort();
        return session.device().connected && port && port->isOpen();
    }
    bool isSimSlotAvailable(int slot) override { return session.simAvailable(slot); }
    int simCount() override { return session.device().simCount; }
    int mmiVersion() override { return session.device().mmiVersion; }

    // DownloadUi: the console has no frame to disable and no views.
    void setBusy(bool) override {}
    // The total shows once the first record is in: an empty storage is
    // announced with a made-up total and ended without a step, and is shown
    // as the nothing it held.
    void progress(platform::ProgressStep step, int value) override {
        // Start 40, step 1, step 2, end opens the line with total 40 at the first step and closes
        // it with end(). Start 40, end opens it with total 0 and ends it at 0, so the 40 is never
        // shown.
        switch (step) {
        case platform::kProgressStart:
            total = value;
            stepped = false;
            break;
        case platform::kProgressStep:
            // Opened before the step is shown, and once per run: the start case clears stepped
            // again for the next one.
            if (!stepped) progressLine().start(label, total);
            stepped = true;
            progressLine().step(value);
            break;
        case platform::kProgressEnd:
            if (stepped) {
                progressLine().end();
            } else {
                progressLine().start(label, 0);
                progressLine().endAt(0);
            }
            break;
        }
    }
    // The status texts name what is read; a storage read whole shows its
    // line while it is read.
    void statusText(const std::u16string& text) override {
        // A text without a label, or with the label already set, changes nothing, so a repeated
        // status does not restart the line.
        const DownloadLabel named = downloadLabel(text);
        if (!named.text.empty() && named.text != label) {
            label = named.text;
            // The status text brings no count, so the line opens with total 0; if steps follow,
            // progress opens it again with the real total.
            if (named.namesStorage) progressLine().start(label, 0);
        }
        listProgress.setLabel(label);
    }
    void messageBox(const std::u16string& text, const std::u16string&, store::MessageIcon) override {
        // Collected in both modes and before the note, which shows the text just added.
        boxes.push_back(localizedBuiltin(text));
        if (!json) progressLine().note(visibleLines(boxes.back()));
    }
    void updateViews(store::ViewHint, std::uint32_t) override {}
    void setModified() override {}
    std::uint32_t currentCategory() override { return 0x1FFFF; }
    platform::MessageTarget* progressTarget() override { return &listProgress; }
};

StoreSession::StoreSession(bool json) : parts_(std::make_unique<Parts>(json)) {}
// Defined here because Parts is complete only in this file, and a unique_ptr can delete only a
// complete type.
StoreSession::~StoreSession() = default;

// An empty string means connected, anything else is the reason why not; backupSave tests nothing
// more than that.
std::string StoreSession::open() { return parts_->session.connect() ? std::string() : parts_->session.error(); }

// card() and ui() give two faces of the same Parts object, so a readiness check made through one
// leaves its message box in the boxes of the other. Both references end with the StoreSession.
store::CardState& StoreSession::card() { return *parts_; }
store::DownloadUi& StoreSession::ui() { return *parts_; }
store::CardModules StoreSession::modules() {
    AppCore& core = parts_->session.core();
    return {core.sms(), core.groups(), core.phonebook(), core.memo()};
}
const std::vector<std::string>& StoreSession::messages() const { return parts_->boxes; }

namespace {

nlohmann::json downloadJson(const store::DownloadResult& r) {
    return {{"ran", r.ran},          {"added", r.added},           {"failures", utf8(r.failures)},
            {"cardLost", r.cardLost}, {"outOfMemory", r.outOfMemory}, {"empty", r.allEmpty}};
}

// The ending for a save that has no download result to report. The progress line is closed first
// so that the error does not land on it, and the returned 1 is the exit code for the caller to
// pass on.
int fail(bool json, const std::string& what) {
    endProgressBeforeResult();
    if (json)
        printJson(nlohmann::json({{"ok", false}, {"error", what}}));
    else
        std::fprintf(stderr, "korvenctl backup: %s\n", what.c_str());
    return 1;
}

// Reads the card into a store in memory, archives what came, then writes the file if it may and
// reports. The file is touched only after the downloads are over, so a failure while connecting or
// reading leaves an earlier backup as it was.
int backupSave(const Invocation& inv, const std::string& file, bool partial) {
    StoreSession session(inv.json);
    if (std::string why = session.open(); !why.empty()) return fail(inv.json, why);
    store::CInfoStore infoStore;
    // downloads works on the store and on the parts that session owns, so both are declared before
    // it and outlive it.
    store::CardDownloads downloads(infoStore, session.card(), session.ui(), session.modules());
    const store::DownloadAllResult all = work::runNow(downloads.downloadAll(true));
    // Has to come before any result is printed. On the path through fail it runs a second time.
    endProgressBeforeResult();
    // The groups result alone decides whether the card answered. When it did not run, the save
    // stops here, with nothing archived and no file written.
    if (!all.groups.ran) return fail(inv.json, text(resources::kCliCardNotReady));
    // The file keeps the computer's memos: the backup takes the card's
    // memos as copies on the computer.
    for (int i = 0; i < infoStore.memoCount(); ++i) infoStore.memo(i)->location = kStorageComputer;
    // Whatever was read is kept in the archive, file written or not.
    const bool archived = archiveSeen(archive::seenInStore(infoStore));
    // An empty list means that everything came; otherwise it names the parts that are missing, for
    // the report and the warnings below.
    const std::vector<std::string> incomplete = store::incompleteParts(all, true);
    const bool complete = incomplete.empty();
    const bool write = complete || partial;
    // When nothing is to be written, written holds a failure, so the code below can read it in
    // either case.
    const store::FileResult written = write ? store::writeMessageStore(&infoStore, file) : store::FileResult::failure();
    std::string notWritten;
    // Joins the parts with "; " between them and none in front: A and B become "A; B". If the file
    // is withheld, the next line puts this list into the full sentence.
    for (const std::string& part : incomplete) notWritten += (notWritten.empty() ? "" : "; ") + part;
    if (!write) notWritten = textWith(resources::kCliBackupNotWritten, {notWritten});
    if (inv.json) {
        // A partial file gives written true but ok false, so a script that looks only at ok does
        // not take it for a complete backup.
        nlohmann::json report = {{"ok", written.ok && complete},
                                 {"file", file},
                                 {"written", written.ok},
                                 {"complete", complete},
                                 {"incomplete", incomplete},
                                 {"messages", infoStore.messageCount()},
                                 {"phonebook", infoStore.entryCount()},
                                 {"memos", infoStore.memoCount()},
                                 {"groups", infoStore.groupCount()},
                                 {"downloads",
                                  {{"groups", downloadJson(all.groups)},
                                   {"phonebook", downloadJson(all.phonebook)},
                                   {"memos", downloadJson(all.memos)},
                                   {"messages", downloadJson(all.messages)}}},
                                 {"notices", session.messages()}};
        // Addresses the file's 21-character field had to cut, whole.
        nlohmann::json cut = nlohmann::json::array();
        for (const std::u16string& a : written.cutAddresses) cut.push_back(utf8(a));
        // Set even when no address was cut, so a reader finds an array there in each report of a
        // save.
        report["cutAddresses"] = cut;
        // The withheld write is tested first, because its reason is the list of missing parts and
        // not a message from the file writer.
        if (!write) report["error"] = notWritten;
        else if (!written.ok) report["error"] = utf8(written.message);
        printJson(report);
    } else if (!write) {
        std::fprintf(stderr, "korvenctl backup: %s: %s\n", visibleText(file).c_str(), notWritten.c_str());
    } else if (written.ok) {
        // The counts go to standard output, the missing parts and cut numbers to standard error,
        // so the warnings do not mix with the result in a pipe.
        std::printf("%s: %d messages, %d phonebook entries, %d memos (%d groups on the card)%s\n",
                    visibleText(file).c_str(), infoStore.messageCount(), infoStore.entryCount(),
                    infoStore.memoCount(), infoStore.groupCount(), complete ? "" : ", incomplete");
        for (const std::string& part : incomplete)
            std::fprintf(stderr, "korvenctl backup: %s\n",
                         visibleText(textWith(resources::kCliBackupIncomplete, {part})).c_str());
        // The cut is computed from the size of the record's own address field, so it follows the
        // type if that changes. With 21 characters, a number of 25 is shown whole and then as its
        // first 21.
        for (const std::u16string& a : written.cutAddresses)
            std::fprintf(stderr,
                         "korvenctl backup: warning: the number %s is longer than the file's field; kept as %s\n",
                         visibleText(utf8(a)).c_str(),
                         visibleText(utf8(a.substr(0, std::size(MessageEntry{}.address)))).c_str());
    } else {
        std::fprintf(stderr, "korvenctl backup: %s: %s\n", visibleText(file).c_str(), visibleText(utf8(written.message)).c_str());
    }
    // Exit 0 needs all three: the file written, every part read, and the archive updated. With
    // --partial and a missing part the file is there, but the exit code is still 1.
    return written.ok && complete && archived ? 0 : 1;
}

// The part numbers come from outside because a message's place in its chain follows from the whole
// store, not from its own record. The index i must be below messageCount().
nlohmann::json messageJson(const store::CInfoStore& s, int i, store::PartPosition position) {
    const MessageEntry& r = s.message(i)->record;
    return {{"location", r.location}, {"state", r.state},       {"index", r.index},
            {"validityHours", r.validityHours}, {"ucs2", r.ucs2}, {"hasSmsc", r.hasSmsc},
            {"name", utf8(store::textOf(r.name))}, {"address", utf8(store::textOf(r.address))},
            {"timestamp", utf8(store::textOf(r.timestamp))}, {"text", utf8(store::textOf(r.text))},
            {"part", position.part}, {"parts", position.parts}};
}

nlohmann::json entryJson(const PhonebookEntry& e) {
    return {{"location", e.location}, {"groupId", e.groupId}, {"name", utf8(store::textOf(e.name))},
            {"mobile", utf8(store::textOf(e.mobile))}, {"office", utf8(store::textOf(e.office))},
            {"home", utf8(store::textOf(e.home))}, {"fax", utf8(store::textOf(e.fax))},
            {"email", utf8(store::textOf(e.email))}};
}

// Pads to a fixed width: 2024, 3, 5 gives "2024-03-05". The numbers are printed as stored, without
// a calendar check, so an unset date reads "0000-00-00". Longer output is cut to the buffer.
std::string date(int y, int mo, int d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, mo, d);
    return b;
}
// 9 and 5 give "09:05", in the same manner as date().
std::string clock(int h, int mi) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d:%02d", h, mi);
    return b;
}

// Each moment becomes one string such as "2024-03-05 09:05", which the plain listing prints
// unchanged.
nlohmann::json memoJson(const MemoEntry& m) {
    return {{"location", m.location},
            {"title", utf8(store::textOf(m.title))},
            {"cycle", m.cycle},
            {"alarm", date(m.alarmYear, m.alarmMonth, m.alarmDay) + " " + clock(m.alarmHour, m.alarmMinute)},
            {"start", date(m.startYear, m.startMonth, m.startDay) + " " + clock(m.startHour, m.startMinute)},
            {"end", date(m.endYear, m.endMonth, m.endDay) + " " + clock(m.endHour, m.endMinute)},
            {"weekdays", m.weekdays},
            {"wideText", m.wideText}};
}

// Builds the full JSON report first and prints the plain listing from it, so both forms show the
// same values. After a failed read, whatever records the store holds are still listed, and the
// exit code is 1.
int backupShow(const Invocation& inv, const std::string& file) {
    store::CInfoStore s;
    const store::FileResult read = store::readMessageStore(&s, file);
    nlohmann::json report = {{"ok", read.ok}, {"file", file}};
    // A failed read without a message of its own is reported with the text for a file that ends
    // inside a record.
    if (!read.ok) report["error"] = read.message.empty() ? text(resources::kCliFileEndsInRecord) : utf8(read.message);
    report["messages"] = nlohmann::json::array();
    // Worked out once for the whole store, then used by message index, so it needs an entry for
    // each message.
    const std::vector<store::PartPosition> positions = store::partPositions(s);
    for (int i = 0; i < s.messageCount(); ++i) report["messages"].push_back(messageJson(s, i, positions[std::size_t(i)]));
    report["phonebook"] = nlohmann::json::array();
    for (int i = 0; i < s.entryCount(); ++i) report["phonebook"].push_back(entryJson(*s.entry(i)));
    report["memos"] = nlohmann::json::array();
    for (int i = 0; i < s.memoCount(); ++i) report["memos"].push_back(memoJson(*s.memo(i)));
    if (inv.json) {
        printJson(report);
        return read.ok ? 0 : 1;
    }
    // Goes to standard error ahead of the listing, which then shows what the store holds.
    if (!read.ok) std::fprintf(stderr, "korvenctl backup: %s: %s\n", visibleText(file).c_str(), visibleText(report["error"].get<std::string>()).c_str());
    std::printf("messages (%d)\n", s.messageCount());
    // These loops read the keys that messageJson, entryJson and memoJson set. A key renamed or
    // given another type there must be changed here too: on a const object operator[] requires the
    // key to exist, and get throws on a wrong type.
    for (const auto& m : report["messages"])
        std::printf("  [%d/%d] %s %s  %s\n", m["part"].get<int>(), m["parts"].get<int>(),
                    visibleText(m["timestamp"].get<std::string>()).c_str(), visibleText(m["address"].get<std::string>()).c_str(),
                    visibleText(m["text"].get<std::string>()).c_str());
    std::printf("phonebook (%d)\n", s.entryCount());
    for (const auto& e : report["phonebook"])
        std::printf("  %s  mobile %s  office %s  home %s  fax %s  e-mail %s  group %u\n", visibleText(e["name"].get<std::string>()).c_str(),
                    visibleText(e["mobile"].get<std::string>()).c_str(), visibleText(e["office"].get<std::string>()).c_str(),
                    visibleText(e["home"].get<std::string>()).c_str(), visibleText(e["fax"].get<std::string>()).c_str(),
                    visibleText(e["email"].get<std::string>()).c_str(), e["groupId"].get<unsigned>());
    std::printf("memos (%d)\n", s.memoCount());
    for (const auto& m : report["memos"])
        std::printf("  %s  alarm %s  %s .. %s\n", visibleText(m["title"].get<std::string>()).c_str(), visibleText(m["alarm"].get<std::string>()).c_str(),
                    visibleText(m["start"].get<std::string>()).c_str(), visibleText(m["end"].get<std::string>()).c_str());
    return read.ok ? 0 : 1;
}

}  // namespace

// args[0] is read without a check here, so the command's table row has to make FILE a required
// word; parseWords then refuses a call without it.
int runBackupSave(const Invocation& inv) { return backupSave(inv, inv.args[0], inv.has("--partial")); }
int runBackupShow(const Invocation& inv) { return backupShow(inv, inv.args[0]); }

} // namespace korven::cli
