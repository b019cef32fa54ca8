/*
 * Copies groups, phonebook entries, memos and messages from the card into the store and tells the
 * user how it went. A public call goes through run, which checks the card, marks the window busy
 * and awaits the body of its kind; the body does its card work through card() and then fills the
 * store, the progress bar and the status text. Failures collect in the DownloadResult, from which
 * summary makes one box. combined_ is shared by all of them: while downloadAll has it set, the
 * parts leave the box and the end of the busy state to it.
 */
#include "store/CardDownloads.h"

#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "contracts/StorageLocation.h"
#include "link/exchange/ExchangeWatch.h"
#include "platform/CodePage.h"
#include "store/FileResult.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/SmsToEntry.h"

namespace korven::store {
namespace {

// One place on the card that holds entries. The name is the fallback for nameId, and sim is also
// the slot number asked of the card and the key of the SIM's group.
struct CardStorage {
    std::uint16_t location;
    int sim;  // 0 for the card memory
    const char16_t* name;
    unsigned nameId;
};

// The order in which the storages are downloaded.
constexpr CardStorage kCardStorages[] = {
    {kStoragePhoneMemory, 0, u"手机存储器", kStrPhoneMemory}, {kStorageSim1, 1, u"SIM卡1", kStrSim1},
    {kStorageSim2, 2, u"SIM卡2", kStrSim2},                  {kStorageSim3, 3, u"SIM卡3", kStrSim3},
    {kStorageSim4, 4, u"SIM卡4", kStrSim4},
};

// The format with each "%s" replaced by the next argument.
std::u16string fill(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    auto arg = args.begin();
    // Inserted text is not scanned again, so a name containing "%s" stays as it is. A "%s" left
    // over once the arguments run out is copied unchanged.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Builds one list such as SIM卡1,SIM卡2. An empty list is what the other methods take to mean that
// no storage failed.
void addFailure(DownloadResult& r, std::u16string_view name) {
    if (!r.failures.empty()) r.failures += u',';
    r.failures += name;
}

// String-table ids of the texts the downloads show.
enum TextId : unsigned {
    kIdNoAnswer = 61655,
    kIdNoResources = 61670,
    kIdSyncCaption = 61963,
    kIdLoadingPhonebook = 63230,
    kIdPhonebookOfStorageDone = 63231,
    kIdDownloadFailed = 63232,
    kIdPhonebookDone = 63233,
    kIdDownloadDone = 63234,
    kIdNoRecords = 63235,
    kIdLoadingMemos = 63236,
    kIdMemosDone = 63237,
    kIdLoadingGroups = 63238,
    kIdGroupsDoneStep = 63239,
    kIdGroupsDone = 63240,
    kIdLoadingMessages = 63241,
    kIdMessagesOfStorageDone = 63242,
    kIdMessagesDone = 63243,
    kIdSmsModeFailed = 63244,
    kIdWhatMessages = 63245,
    kIdWhatPhonebook = 63246,
    kIdWhatMemos = 63247,
    kIdWhatGroups = 63248,
    kIdDownloadIncomplete = 64740,
};

// Skipping empty lines lets parts without failures be joined in without leaving blank lines in the
// report.
void appendLine(std::u16string& to, const std::u16string& line) {
    if (line.empty()) return;
    if (!to.empty()) to += u'\n';
    to += line;
}

// A SIM's kept entries still count in its group, which the group load has
// just made afresh.
void keepSimGroupCount(CInfoStore& store, const CardStorage& s, bool simGroups) {
    if (!simGroups || !s.sim) return;
    if (GroupRecord* g = store.findGroupById(simGroupId(s.sim)))
        g->memberCount += unsigned(store.entryCount(s.location));
}

} // namespace

CardDownloads::CardDownloads(CInfoStore& store, CardState& card, DownloadUi& ui, CardModules modules)
    : store_(store), card_(card), ui_(ui), modules_(modules) {}

// An empty answer from the table counts as a missing text, just as an unset table does, so the
// caller gets the built-in one.
std::u16string CardDownloads::text(unsigned id, std::u16string_view builtin) const {
    std::u16string t = texts_ ? texts_(id) : std::u16string();
    return t.empty() ? std::u16string(builtin) : t;
}

work::Task<DownloadResult> CardDownloads::downloadPhonebook() { return run(Kind::Phonebook); }
work::Task<DownloadResult> CardDownloads::downloadMemos() { return run(Kind::Memos); }
work::Task<DownloadResult> CardDownloads::downloadGroups() { return run(Kind::Groups); }
work::Task<DownloadResult> CardDownloads::downloadMessages() { return run(Kind::Messages); }

// Groups come first because the phonebook adds its entries to the member counts of the SIM groups
// that the group load creates.
work::Task<DownloadAllResult> CardDownloads::downloadAll(bool withMemos) {
    DownloadAllResult all;
    if (!card_.isDeviceReady()) co_return all;
    combined_ = true;
    ui_.setBusy(true);
    // A failed storage does not end the sequence; only a part that did not run, a lost card or
    // lack of memory does.
    auto goOn = [](const DownloadResult& r) { return r.ran && !r.cardLost && !r.outOfMemory; };
    all.groups = co_await downloadGroups();
    if (goOn(all.groups)) all.phonebook = co_await downloadPhonebook();
    if (withMemos && goOn(all.phonebook)) all.memos = co_await downloadMemos();
    // A part that was skipped keeps its default result, and goOn relies on ran being false there.
    // That way one stop carries through to the messages.
    if (goOn(withMemos ? all.memos : all.phonebook)) all.messages = co_await downloadMessages();
    // Must be cleared before summary is called, which does nothing while it is set.
    combined_ = false;
    if (all.groups.outOfMemory || all.phonebook.outOfMemory || all.memos.outOfMemory || all.messages.outOfMemory)
        co_return all;  // already reported and the frame enabled
    DownloadResult overall;
    overall.ran = true;
    overall.cardLost = all.groups.cardLost || all.phonebook.cardLost || all.memos.cardLost || all.messages.cardLost;
    for (const DownloadResult* part : {&all.groups, &all.phonebook, &all.memos, &all.messages})
        appendLine(overall.failureReport, part->failureReport);
    // Groups are left out of the test for "no records", and memos count only when they were asked
    // for.
    overall.allEmpty = all.phonebook.allEmpty && all.messages.allEmpty && (!withMemos || all.memos.allEmpty);
    summary(overall);
    co_return all;
}

work::Task<DownloadResult> CardDownloads::run(Kind kind) {
    // With no card ready nothing is touched: no busy state, no box, and a default result.
    if (!card_.isDeviceReady()) co_return DownloadResult{};
    ui_.setBusy(true);
    DownloadResult r;
    bool outOfMemory = false;
    try {
        r = co_await body(kind);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // The bar is ended without a total, since the body that knew it is gone. The window is enabled
    // even in a combined download, because downloadAll returns early in this case without its
    // summary.
    if (outOfMemory) {
        ui_.messageBox(text(kIdNoResources, kTextNoResources), {}, MessageIcon::Warning);
        ui_.progress(platform::kProgressEnd, 0);
        ui_.setBusy(false);
        r = DownloadResult{};
        r.ran = true;
        r.outOfMemory = true;
        co_return r;
    }
    // The body has already shown a box of its own, so no summary follows. In a combined download
    // the window stays busy until downloadAll ends it.
    if (r.stopped) {
        if (!combined_) ui_.setBusy(false);
        co_return r;
    }
    summary(r);
    co_return r;
}

// A plain function, not a coroutine: it hands the chosen body's task straight to run, which awaits
// it.
work::Task<DownloadResult> CardDownloads::body(Kind kind) {
    switch (kind) {
    case Kind::Phonebook: return phonebookBody();
    case Kind::Memos: return memosBody();
    case Kind::Groups: return groupsBody();
    case Kind::Messages: return messagesBody();
    }
    return messagesBody();
}

atlink::ExchangeWatcher CardDownloads::readingProgress(int entries) {
    // One entry a line, whether the card sends +CPBR lines or MMI records;
    // the lines before them (and the final result) may overshoot a little.
    // Arriving is the first half of an entry's way, storing it the second.
    return [this, entries, shown = 0](const atlink::ExchangeProgress& p) mutable {
        // With 100 entries, 61 lines give 30, and 103 lines are capped at 100 and give 50, the
        // middle of the bar.
        const int now = std::min(p.replyLines, entries) / 2;
        // Two lines make one step, so 60 and 61 both give 30 and the second is not sent. The last
        // value lives in the lambda itself, which is why it is mutable.
        if (now == shown) return;
        shown = now;
        // The watcher runs within the card call, so the step goes through work::atHome instead of
        // reaching the window directly. Both lambdas hold this, so the object must outlive their
        // calls.
        work::atHome(modules_.runner, [this, now] { ui_.progress(platform::kProgressStep, now); });
    };
}

work::Task<DownloadResult> CardDownloads::phonebookBody() {
    DownloadResult r;
    r.ran = true;
    // On its own, the phonebook loads the groups first so that the SIM groups start from fresh
    // counts. In a combined download that has just been done. Any group failure goes to the head
    // of this report.
    if (!combined_) r.failureReport = (co_await groupsBody()).failureReport;  // without its summary

    IPhonebook* pb = modules_.phonebook;
    // Must match the condition in groupsBody, which creates the SIM groups only for this version.
    const bool simGroups = card_.mmiVersion() == 2;
    int empty = 0;
    // Each storage's entries are replaced only once it has been read whole:
    // one that fails (the card pulled out half-way) keeps what the window
    // had of it, and the report names it.
    for (const CardStorage& s : kCardStorages) {
        if (s.sim && !card_.isSimSlotAvailable(s.sim)) {
            store_.removeStorageEntries(s.location);
            ++empty;  // an absent SIM holds nothing
            continue;
        }
        const std::u16string name = text(s.nameId, s.name);
        // After the card has gone the loop still runs on, so that the remaining storages are named
        // in the report and the entries they keep are counted in their groups.
        if (r.cardLost || !card_.isConnected()) {
            r.cardLost = true;
            addFailure(r, name);
            keepSimGroupCount(store_, s, simGroups);
            continue;
        }
        ui_.statusText(fill(text(kIdLoadingPhonebook, u"正在下载%s中的电话簿..."), {name}));
        int used = 0, capacity = 0;
        // The count first, so the bar can follow the entries as the card sends them.
        const bool counted =
            pb && co_await card([&] { return pb->selectStorage(s.location) && pb->read(&used, &capacity, 0); });
        // A missing phonebook component also ends up here, because the test of pb comes before the
        // card call.
        if (!counted) {
            addFailure(r, name);
            keepSimGroupCount(store_, s, simGroups);
            continue;
        }
        // The range is the entries, which korvenctl shows as numbers; each
        // entry moves the bar half a step as it arrives and half as it is stored.
        const int total = used > 0 ? used : 100;
        ui_.progress(platform::kProgressStart, total);
        // The second read may write used again; the watcher keeps the count of the first, taken by
        // value. The watch lives only inside this call, so other exchanges do not move the bar.
        const bool read = co_await card([&, watcher = readingProgress(used)] {
            atlink::WatchExchanges watch(watcher);
            return pb->read(&used, &capacity, 1) != 0;
        });
        // The bar was started above and has to be ended on this path too.
        if (!read) {
            ui_.progress(platform::kProgressEnd, total);
            addFailure(r, name);
            keepSimGroupCount(store_, s, simGroups);
            continue;
        }
        store_.removeStorageEntries(s.location);
        // An empty storage counts like an absent SIM. A failed one does not, so a failure keeps
        // allEmpty false.
        if (used <= 0) ++empty;
        // Brings the bar to the half-way mark even if fewer lines were seen than entries: 7
        // entries give 3.
        ui_.progress(platform::kProgressStep, used / 2);
        // The component holds the whole storage now: every entry is taken,
        // even when the card goes meanwhile.
        for (int i = 0; i < used; ++i) {
            // An entry that cannot be had is counted and passed over, and the rest of the storage
            // is still taken.
            const PhonebookEntry* found = pb->entryAt(i);
            if (!found) {
                ++r.unread;
                continue;
            }
            // The group is set on a copy, so the component's own entry stays as it was read.
            PhonebookEntry copy = *found;
            if (simGroups && s.sim) {
                copy.groupId = simGroupId(s.sim);
                if (GroupRecord* g = store_.findGroupById(copy.groupId)) ++g->memberCount;
            }
            store_.addEntry(copy);
            ++r.added;
            // Storing covers the second half: with 10 entries the first gives (10 + 0 + 1) / 2 = 5
            // and the last gives 10.
            ui_.progress(platform::kProgressStep, (used + i + 1) / 2);
        }
        ui_.progress(platform::kProgressEnd, total);
        ui_.statusText(fill(text(kIdPhonebookOfStorageDone, u"%s中电话簿下载完成！"), {name}));
    }
    r.allEmpty = empty == int(std::size(kCardStorages));
    const std::u16string what = text(kIdWhatPhonebook, u"电话簿");
    noteFailures(r, what);
    finalStatus(r, kIdPhonebookDone, u"电话本下载完成", what);
    ui_.setModified();
    refreshViews(r.added, kKindPhonebook);
    co_return r;
}

work::Task<DownloadResult> CardDownloads::memosBody() {
    DownloadResult r;
    r.ran = true;
    IMemo* memo = modules_.memo;
    // Unlike the phonebook, the old memos go before the read, so a failed read does not bring them
    // back.
    store_.removeDeviceMemos();
    int count = 0, capacity = 0;
    // The card says no count before the memos themselves: the window only
    // keeps painting meanwhile (the list let go of the memos just removed
    // when the store removed them).
    const bool read = memo && co_await card([&] {
                          return memo->selectStorage(kStoragePhoneMemory) && memo->read(&count, &capacity);
                      });
    if (!read) {
        // Reported like a storage of the phonebook, never as a success.
        addFailure(r, text(kStrPhoneMemory, u"手机存储器"));
    } else {
        ui_.statusText(text(kIdLoadingMemos, u"正在下载日程表..."));
        // Set only after a good read, so a failure is not presented as an empty card.
        r.allEmpty = count <= 0;
        const int total = count > 0 ? count : 100;
        ui_.progress(platform::kProgressStart, total);
        // Read whole: every memo is taken, even when the card goes meanwhile.
        for (int i = 0; i < count; ++i) {
            if (const MemoEntry* m = memo->entryAt(i)) {
                store_.addMemo(*m);
                ++r.added;
            } else {
                ++r.unread;
            }
            // No steps were sent while the memos arrived, so storing covers the whole range, one
            // step a memo.
            ui_.progress(platform::kProgressStep, i + 1);
        }
        ui_.progress(platform::kProgressEnd, total);
    }
    const std::u16string what = text(kIdWhatMemos, u"日程表");
    noteFailures(r, what);
    finalStatus(r, kIdMemosDone, u"日程表下载完成", what);
    ui_.setModified();
    refreshViews(r.added, kKindMemos);
    co_return r;
}

work::Task<DownloadResult> CardDownloads::groupsBody() {
    DownloadResult r;
    r.ran = true;
    IGroups* groups = modules_.groups;
    // The SIM groups made further down are created anew on each load, so their member counts start
    // at 0 and the phonebook has to fill them again.
    store_.removeDeviceGroups();
    int count = 0, capacity = 0;
    const bool read = groups && co_await card([&] {
                          return groups->selectStorage(int(kGroupStorageCard)) && groups->read(&count, &capacity);
                      });
    if (!read) {
        addFailure(r, text(kStrPhoneMemory, u"手机存储器"));
        // A failed read may have left a number in count. With 0 the loop below does not touch
        // groups, which may be null here, and the SIM groups are still made.
        count = 0;
    }
    ui_.statusText(text(kIdLoadingGroups, u"正在下载电话群组..."));
    for (int i = 0; i < count; ++i) {
        if (const GroupRecord* g = groups->entryAt(i)) {
            store_.addGroup(*g);
            ++r.added;
        } else {
            ++r.unread;
        }
    }
    ui_.statusText(text(kIdGroupsDoneStep, u"电话群组下载完成!"));
    // Taken before the SIM groups are added, so it speaks of the groups read from the card, while
    // added ends up counting both.
    r.allEmpty = r.added == 0 && r.failures.empty();
    if (card_.mmiVersion() == 2) {
        // Version 2 cards keep each SIM's contacts in a group of its own.
        for (int sim = 1; sim <= 4; ++sim) {
            if (!card_.isSimSlotAvailable(sim)) continue;
            GroupRecord g{};
            g.id = simGroupId(sim);
            g.storage = kGroupStorageCard;
            g.attribute = 1;
            std::string name = "SIM" + std::to_string(sim);
            // The name holds only ASCII, such as SIM3, so widening it character by character gives
            // correct UTF-16.
            setText(g.name, std::u16string(name.begin(), name.end()));
            store_.addGroup(g);
            ++r.added;
        }
    }
    // Comes after the last addGroup, so that the nodes and the rebuilt categories include the SIM
    // groups.
    store_.refreshGroupNodes();
    ui_.updateViews(kHintRebuildCategories, 0);
    const std::uint32_t current = ui_.currentCategory();
    const std::uint32_t kind = categoryKind(current);
    // Two kinds depend on the groups, the groups and their members, which is why refreshViews with
    // its single kind is not used here.
    if (r.added > 0 && current <= kLastCategoryCode && (kind == kKindGroups || kind == kKindGroupMembers))
        ui_.updateViews(kHintSelectCategory, current);
    const std::u16string what = text(kIdWhatGroups, u"电话群组");
    noteFailures(r, what);
    finalStatus(r, kIdGroupsDone, u"电话群组下载完成", what);
    ui_.setModified();
    co_return r;
}

work::Task<DownloadResult> CardDownloads::messagesBody() {
    DownloadResult r;
    r.ran = true;
    ISms* sms = modules_.sms;
    store_.removeDeviceMessages();
    // The current category is selected again right after the removal, before the card is asked for
    // anything.
    ui_.updateViews(kHintSelectCategory, ui_.currentCategory());
    // No storage is listed unless the mode was set. A missing component takes the same path, and
    // stopped tells run that the user has already been informed.
    if (!sms || !co_await card([&] { return sms->setMode(0) != 0; })) {
        ui_.messageBox(text(kIdSmsModeFailed, kTextSmsModeFailed), {}, MessageIcon::Warning);
        r.stopped = true;
        co_return r;
    }
    sms->setProgressWindow(ui_.progressTarget());
    const bool selectSim = card_.mmiVersion() == 2;
    int empty = 0;
    // The message calls take this index, 0 to 4, where the phonebook takes s.location. Reordering
    // kCardStorages would therefore make names and slots disagree with the storage being listed.
    for (int storage = 0; storage < 5; ++storage) {
        const CardStorage& s = kCardStorages[storage];
        if (s.sim && !card_.isSimSlotAvailable(s.sim)) {
            ++empty;
            continue;
        }
        if (r.cardLost || !card_.isConnected()) {
            r.cardLost = true;
            addFailure(r, text(s.nameId, s.name));  // not reached
            continue;
        }
        // SIM1 needs selecting only when the card has another SIM.
        if (selectSim && s.sim && (s.sim > 1 || card_.simCount() > 1) &&
            !co_await card([&] { return sms->selectActiveSim(s.sim) != 0; })) {
            ++r.unread;
            continue;
        }
        const std::u16string name = text(s.nameId, s.name);
        ui_.statusText(fill(text(kIdLoadingMessages, u"正在下载%s中的短消息..."), {name}));
        // The records are copied where they were read: the library's
        // buffer is the card thread's.
        std::vector<SmsRecord> records;
        // The reason and PDU of an entry that gave no message, by record.
        std::vector<std::optional<std::pair<int, std::string>>> undecodedParts;
        int unread = 0;
        const bool listed = co_await card([&] {
            int count = 0;
            if (!sms->selectStorage(storage) || !sms->listAll(&count)) return false;
            records.reserve(std::size_t(count > 0 ? count : 0));
            for (int i = 0; i < count; ++i) {
                // A missing record is left out of both lists. They stay in step with each other,
                // so index k below means the same entry in each, though it may differ from i.
                if (const SmsRecord* rec = sms->recordAt(i)) {
                    records.push_back(*rec);
                    // The PDU is copied into a string here, as the records are, so nothing points
                    // into the library's buffer after the card call. A null PDU becomes an empty
                    // string.
                    const SmsUndecoded* u = sms->undecodedAt(i);
                    undecodedParts.push_back(u ? std::optional(std::pair(u->reason, std::string(u->pdu ? u->pdu : "")))
                                               : std::nullopt);
                } else {
                    ++unread;
                }
            }
            return true;
        });
        // The lists may be partly filled at this point, but none of it is stored and the storage
        // is reported as failed.
        if (!listed) {
            addFailure(r, name);
            continue;
        }
        r.unread += unread;
        // The row of an entry that gave no message.
        std::vector<std::optional<MessageEntry>> undecoded;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const auto& u = undecodedParts[k];
            undecoded.push_back(u ? std::optional(undecodedMessage(records[k], storage,
                                                                   text(undecodedReasonId(u->first),
                                                                        undecodedReasonBuiltin(u->first)),
                                                                   u->second))
                                  : std::nullopt);
        }
        // The optional listener gets only the records that were decoded, before any of them is
        // stored, and is called for an empty storage too.
        if (listed_) {
            std::vector<SmsRecord> decoded;
            for (std::size_t k = 0; k < records.size(); ++k)
                if (!undecodedParts[k]) decoded.push_back(records[k]);
            listed_(decoded, storage);
        }
        if (records.empty()) ++empty;
        const int total = records.empty() ? 100 : int(records.size());
        ui_.progress(platform::kProgressStart, total);
        int done = 0;
        // Holds the stored parts of one message at a time. The pointers are kept until linkParts,
        // so adding a part must not move the parts added before it.
        std::vector<StoredMessage*> parts;
        const StatusReportTexts reportTexts{text(kIdStatusReportReceived, kTextStatusReportReceived),
                                            text(kIdStatusReportPrefix, kTextStatusReportPrefix)};
        // Listed whole: every message is taken, even when the card goes meanwhile.
        for (const auto& message : gatherMessages(records)) {
            parts.clear();
            for (std::size_t k : message)
                parts.push_back(undecoded[k] ? store_.addMessage(*undecoded[k])
                                             : store_.addMessage(messageFromSms(records[k], storage, reportTexts),
                                                                 textOf(records[k].address)));
            CInfoStore::linkParts(parts);
            // Counts parts, not messages: a text in three parts adds 3. The bar follows the same
            // count, since its range is the number of records.
            r.added += int(parts.size());
            done += int(parts.size());
            ui_.progress(platform::kProgressStep, done);
        }
        ui_.progress(platform::kProgressEnd, total);
        ui_.statusText(fill(text(kIdMessagesOfStorageDone, u"%s中短消息下载完成！"), {name}));
    }
    r.allEmpty = empty == int(std::size(kCardStorages));
    const std::u16string what = text(kIdWhatMessages, u"短消息");
    noteFailures(r, what);
    finalStatus(r, kIdMessagesDone, u"短消息下载完成", what);
    ui_.setModified();
    refreshViews(r.added, kKindMessages);
    co_return r;
}

// With 短消息 and SIM卡1,SIM卡2 the line names both storages at once. It is appended, so a group
// failure already in the report stays above it.
void CardDownloads::noteFailures(DownloadResult& r, const std::u16string& what) {
    if (r.failures.empty()) return;
    appendLine(r.failureReport, fill(text(kIdDownloadFailed, u"下载%s从“%s”失败！\n请再试一次！"), {what, r.failures}));
}

void CardDownloads::finalStatus(DownloadResult& r, unsigned doneId, std::u16string_view doneBuiltin,
                                const std::u16string& what) {
    // The card may have gone after the last storage was read. Noting it in the result here lets
    // run, downloadAll and the closing box see it.
    if (!card_.isConnected()) r.cardLost = true;
    if (r.cardLost || !r.failures.empty()) ui_.statusText(fill(text(kIdDownloadIncomplete, u"%s下载未完成！"), {what}));
    else ui_.statusText(text(doneId, doneBuiltin));
}

// The list is filled again only when something was added and the window is showing that kind, so
// another view is left alone.
void CardDownloads::refreshViews(int added, std::uint32_t kind) {
    const std::uint32_t current = ui_.currentCategory();
    if (added > 0 && current <= kLastCategoryCode && categoryKind(current) == kind)
        ui_.updateViews(kHintSelectCategory, current);
}

void CardDownloads::summary(const DownloadResult& r) {
    // Within a combined download the parts end here, and the window stays busy until downloadAll
    // calls again with the flag cleared.
    if (combined_) return;
    // The window is enabled before any box is shown.
    ui_.setBusy(false);
    // One box: what failed and, when the card went, that it went; a
    // download that failed anywhere is never called finished.
    if (r.cardLost || !card_.isConnected()) {
        std::u16string report = r.failureReport;
        appendLine(report, text(kIdNoAnswer, kTextNoAnswer));
        ui_.messageBox(report, {}, MessageIcon::Warning);
    } else if (!r.failureReport.empty()) {
        ui_.messageBox(r.failureReport, {}, MessageIcon::Warning);
    } else if (!quiet_) {
        // quiet_ holds back only this closing box; the warnings above are shown regardless.
        ui_.messageBox(
            text(kIdDownloadDone, kTextDownloadDone) + (r.allEmpty ? text(kIdNoRecords, kTextNoRecords) : u""),
            text(kIdSyncCaption, kTextSyncCaption), MessageIcon::None);
    }
}

// Gives one line for each part that has something to report, such as "phonebook: SIM卡1 failed, 2
// not readable". An empty list means that no part had anything.
std::vector<std::string> incompleteParts(const DownloadAllResult& all, bool withMemos) {
    // Memos that were not asked for become a null pointer and are skipped; otherwise they would be
    // listed as not downloaded.
    const std::pair<const char*, const DownloadResult*> parts[] = {
        {"groups", &all.groups}, {"phonebook", &all.phonebook}, {"memos", withMemos ? &all.memos : nullptr},
        {"messages", &all.messages}};
    std::vector<std::string> out;
    for (const auto& [name, r] : parts) {
        if (!r) continue;
        std::string why;
        // Puts a comma only between reasons, since one part can have several at once.
        auto add = [&](const std::string& text) { why += (why.empty() ? "" : ", ") + text; };
        if (!r->ran) add("not downloaded");
        if (r->cardLost) add("the card went away");
        if (r->outOfMemory) add("out of memory");
        if (r->stopped) add("stopped");
        if (!r->failures.empty()) add(platform::toUtf8(r->failures) + " failed");
        if (r->unread > 0) add(std::to_string(r->unread) + " not readable");
        if (!why.empty()) out.push_back(std::string(name) + ": " + why);
    }
    return out;
}

} // namespace korven::store
