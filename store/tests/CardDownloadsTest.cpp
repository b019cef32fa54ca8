/*
 * Runs downloads against the recording doubles and checks what reaches the store, which storages
 * were tried and what the user was told. A test fills the doubles, lets work::runNow carry the
 * download to its end, then reads the result, the store and the window's log. Logs grow from run
 * to run, so a test that downloads twice clears the ones it compares. Location 1 is the computer,
 * 2 the card's memory, and 4, 8, 256 and 512 are SIM1 to SIM4. The last tests call the message
 * gathering and conversion functions directly.
 */
#include <functional>

#include <gtest/gtest.h>

#include "store/CardDownloads.h"
#include "store/InfoStore.h"
#include "store/SmsToEntry.h"
#include "store/tests/CardDoubles.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// Works on its own copy, so a table row can change the sender and keep the other fields of the
// record it was given.
SmsRecord from(SmsRecord r, std::u16string_view address) {
    setText(r.address, address);
    return r;
}

// With parts left at 0 the record carries no long-message fields. Sender and time are the same for
// every record made here, so parts differ only in what a test passes, unless from() changes the
// sender.
SmsRecord sms(int index, std::u16string_view text, int ref = 0, int parts = 0, int seq = 0) {
    SmsRecord r{};
    r.index = index;
    setText(r.text, text);
    setText(r.address, u"10086");
    setText(r.timestamp, u"24-05-17 10:00:00");
    r.status = 1;
    if (parts) {
        r.concatenated = 1;
        r.reference = ref;
        r.parts = parts;
        r.sequence = seq;
    }
    return r;
}

// One store, card and window with the four module doubles, wired into a CardDownloads. It is also
// the base of a fixture that a later table creates by hand.
class Downloads : public ::testing::Test {
public:
    CInfoStore store;
    FakeCard card;
    RecordingUi ui;
    FakePhonebook pb;
    FakeMemo memo;
    FakeGroups groups;
    FakeSms smsLib;
    // Members are constructed in declaration order, so this has to stay below the objects it is
    // given.
    CardDownloads downloads{store, card, ui, CardModules{&smsLib, &groups, &pb, &memo}};

    // Follows the next links from the given part, giving one text per part in chain order; a null
    // start gives an empty list.
    std::vector<std::u16string> texts(const StoredMessage* first) {
        std::vector<std::u16string> out;
        for (const StoredMessage* m = first; m; m = m->next) out.emplace_back(textOf(m->record.text));
        return out;
    }
};

TEST_F(Downloads, NotReadyDoesNothing) {
    card.ready = false;
    EXPECT_FALSE(work::runNow(downloads.downloadPhonebook()).ran);
    EXPECT_FALSE(work::runNow(downloads.downloadMessages()).ran);
    EXPECT_TRUE(ui.busy.empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(pb.selected.empty());
}

TEST_F(Downloads, NoSimDownloadsOnlyCardMemoryAndAllEmptySaysSo) {
    card.simMask = 0b0000;  // mask 0: SIM1 counts as present
    card.version = 1;
    DownloadResult r = work::runNow(downloads.downloadPhonebook());
    EXPECT_EQ(pb.selected, (std::vector<int>{2, 4}));
    card.simMask = 0b1000;  // only SIM4
    pb.selected.clear();
    // The first run finds nothing either, so its box is dropped to let the count below speak for
    // the SIM4 run alone. The busy log is kept, which is why it shows two true and false pairs.
    ui.boxes.clear();
    r = work::runNow(downloads.downloadPhonebook());
    EXPECT_EQ(pb.selected, (std::vector<int>{2, 512}));
    EXPECT_TRUE(r.allEmpty);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"下载完成！\n手机中没有记录！");
    EXPECT_EQ(ui.boxes[0].caption, u"信息同步");
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false, true, false}));
}

TEST_F(Downloads, PhonebookWithSimGroupsAndFailures) {
    card.simMask = 0b1111;
    card.version = 2;
    GroupRecord friends{};
    friends.id = 1;
    friends.storage = 2;
    setText(friends.name, u"Friends");
    groups.groups = {friends};
    pb.storages[2] = {makeEntry(u"张三", 2), makeEntry(u"Anna", 2)};
    pb.storages[4] = {makeEntry(u"Sim one", 4), makeEntry(u"Sim two", 4)};
    pb.storages[512] = {makeEntry(u"Four", 512)};
    // SIM2 fails when it is selected and SIM3 when it is read; both must end up in the same list
    // of failures.
    pb.failSelect = {8};
    pb.failRead = {256};
    store.addEntry(makeEntry(u"mine", 1));
    store.addEntry(makeEntry(u"stale", 4));
    ui.category = 0x10004;

    DownloadResult r = work::runNow(downloads.downloadPhonebook());
    // Two entries from the card's memory, two from SIM1 and one from SIM4. The store then holds 6,
    // because the computer's own entry is added to these.
    EXPECT_EQ(r.added, 5);
    EXPECT_EQ(r.failures, u"SIM卡2,SIM卡3");
    EXPECT_FALSE(r.allEmpty);
    EXPECT_EQ(store.entryCount(), 6);  // the computer's entry stays, the stale one goes
    EXPECT_EQ(store.entryCount(4), 2);
    for (int i = 0; i < store.entryCount(); ++i) {
        const PhonebookEntry* e = store.entry(i);
        // Entries read from a SIM are put into the group made for that SIM: 19 for SIM1 and 16 for
        // SIM4. The member counts further down, 2 and 1, follow from this.
        if (e->location == 4) {
            EXPECT_EQ(e->groupId, 19u);
        }
        if (e->location == 512) {
            EXPECT_EQ(e->groupId, 16u);
        }
    }
    // Groups first: the card's group, then one per present SIM.
    ASSERT_EQ(store.groupCount(), 5);
    // Index 0 is the card's own group, so the SIM groups begin at 1: one group and four SIMs make
    // 5.
    EXPECT_EQ(textOf(store.group(1)->name), u"SIM1");
    EXPECT_EQ(store.group(1)->id, 19u);
    EXPECT_EQ(store.group(1)->attribute, 1u);
    EXPECT_EQ(store.findGroupById(19)->memberCount, 2u);
    EXPECT_EQ(store.findGroupById(16)->memberCount, 1u);
    EXPECT_EQ(store.nodes()[17].text, u"Friends");

    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"下载电话簿从“SIM卡2,SIM卡3”失败！\n请再试一次！");
    EXPECT_NE(std::find(ui.status.begin(), ui.status.end(), u"正在下载SIM卡1中的电话簿..."), ui.status.end());
    EXPECT_NE(std::find(ui.status.begin(), ui.status.end(), u"SIM卡4中电话簿下载完成！"), ui.status.end());
    EXPECT_EQ(ui.status.back(), u"电话簿下载未完成！");
    EXPECT_GE(ui.modified, 1);
    // The category that was current before the download is selected again afterwards, as the
    // rebuilt list would otherwise lose the user's place.
    EXPECT_NE(std::find(ui.hints.begin(), ui.hints.end(), std::pair{kHintSelectCategory, 0x10004u}), ui.hints.end());
    EXPECT_NE(std::find(ui.hints.begin(), ui.hints.end(), std::pair{kHintRebuildCategories, 0u}), ui.hints.end());
}

// The card pulled out while SIM1 is read: the card memory, read whole
// before, stays; SIM1 keeps what the window had of it; one box names the
// storages that failed and says the card went; nothing is called finished.
TEST_F(Downloads, CardGoingAwayKeepsTheStoragesReadWholeAndSaysOnceWhatFailed) {
    // SIM1 and SIM3 are present. SIM3 has no failure of its own set up, yet it must be named as
    // failed because the card is gone by its turn.
    card.simMask = 0b0101;
    card.version = 2;
    pb.storages[2] = {makeEntry(u"a", 2), makeEntry(u"b", 2), makeEntry(u"c", 2)};
    pb.storages[4] = {makeEntry(u"d", 4)};
    store.addEntry(makeEntry(u"earlier on SIM1", 4));
    store.addEntry(makeEntry(u"earlier in memory", 2));
    // Gone as the card memory's last entry is taken: the entries are read
    // already, so all three count.
    pb.onEntry = [&](int index) {
        // Index 2 is the last of three entries, and the double still delivers it after this hook
        // has run.
        if (pb.current == 2 && index == 2) card.connected = false;
    };
    pb.onRead = [&](int location) {
        // Set as the read of SIM1 starts, so the selection succeeds and the failure comes from the
        // read itself.
        if (location == 4) pb.failRead = {4};
    };
    DownloadResult r = work::runNow(downloads.downloadPhonebook());
    EXPECT_TRUE(r.cardLost);
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.failures, u"SIM卡1,SIM卡3");
    // The three new entries replace the earlier one, or there would be 4. SIM1, whose read failed,
    // keeps its earlier entry instead.
    EXPECT_EQ(store.entryCount(2), 3);
    ASSERT_EQ(store.entryCount(4), 1);
    EXPECT_EQ(store.findGroupById(19)->memberCount, 1u) << "the kept SIM1 entry counts in its group";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::u16string(u"下载电话簿从“SIM卡1,SIM卡3”失败！\n请再试一次！\n") + kTextNoAnswer);
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.status.back(), u"电话簿下载未完成！");
    EXPECT_EQ(std::count(ui.status.begin(), ui.status.end(), u"电话本下载完成"), 0);
    EXPECT_EQ(ui.busy.back(), false);
}

// Failures with the card still there: one box naming them, no "finished";
// messages and memos read whole are kept when the card goes as they are stored.
TEST_F(Downloads, FailuresAreNeverCalledFinished) {
    card.simMask = 0b0001;
    smsLib.storages[0] = {sms(1, u"one"), sms(2, u"two")};
    // The card goes at the first progress step, while records are being stored. Both messages were
    // listed by then, so both must be kept; SIM1, still to be read, fails.
    ui.onStep = [&] { card.connected = false; };
    DownloadResult r = work::runNow(downloads.downloadMessages());
    EXPECT_EQ(r.added, 2);
    EXPECT_TRUE(r.cardLost);
    EXPECT_EQ(r.failures, u"SIM卡1");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(kTextNoAnswer), std::u16string::npos);
    EXPECT_EQ(ui.status.back(), u"短消息下载未完成！");

    card.connected = true;
    // Assigning a fresh object empties the logs and also removes the onStep hook, which would
    // disconnect the card again. The object stays at the same address, so downloads goes on using
    // it.
    ui = RecordingUi{};
    memo.failRead = true;
    r = work::runNow(downloads.downloadMemos());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"下载日程表从“手机存储器”失败！\n请再试一次！");
    EXPECT_EQ(ui.status.back(), u"日程表下载未完成！");
}

TEST_F(Downloads, MemosReplaceTheCardsOnly) {
    store.addMemo(makeMemo(u"mine", 1));
    store.addMemo(makeMemo(u"old card memo", 2));
    memo.memos = {makeMemo(u"new", 2)};
    DownloadResult r = work::runNow(downloads.downloadMemos());
    EXPECT_EQ(r.added, 1);
    ASSERT_EQ(store.memoCount(), 2);
    // Index 0 is the computer's memo, which stays; the card's old memo is gone and the new one
    // follows.
    EXPECT_EQ(textOf(store.memo(1)->title), u"new");
    EXPECT_EQ(ui.status.back(), u"日程表下载完成");
    memo.failRead = true;
    ui.boxes.clear();
    r = work::runNow(downloads.downloadMemos());
    EXPECT_EQ(r.failures, u"手机存储器");
    EXPECT_EQ(ui.boxes.front().text, u"下载日程表从“手机存储器”失败！\n请再试一次！");
}

TEST_F(Downloads, MessagesGatherLongMessagesAndMapFields) {
    card.simMask = 0b0011;
    SmsRecord report = sms(9, u"0");
    report.statusReport = 1;
    setText(report.address, u"");
    SmsRecord sent = sms(4, u"out");
    sent.status = 3;
    sent.ucs2 = 1;
    sent.hasSmsc = 1;
    // The parts arrive as 3, 1 and 2 with a status report between them. They must still form one
    // chain, placed where its first arrival stood, ahead of the report.
    smsLib.storages[0] = {sms(1, u"c", 7, 3, 3), sms(2, u"a", 7, 3, 1), report, sms(3, u"b", 7, 3, 2), sent};
    smsLib.storages[1] = {sms(5, u"x", 9, 3, 1), sms(6, u"z", 9, 3, 3)};  // part 2 missing
    store.addMessage(makeMessage(u"mine", 1));
    ui.category = 0x0FFFF;

    DownloadResult r = work::runNow(downloads.downloadMessages());
    EXPECT_EQ(r.added, 7);
    EXPECT_EQ(smsLib.listed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(smsLib.activeSims, (std::vector<int>{1, 2}));  // two SIMs: SIM1 selected too
    // Each part counts as a message: the computer's own at index 0, the chain at 1 to 3, the
    // report at 4, the sent one at 5 and the two parts from SIM1 at 6 and 7.
    ASSERT_EQ(store.messageCount(), 8);
    EXPECT_EQ(texts(store.message(1)), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // The chain's head is the record with sequence 1, which was second in the list, and it keeps
    // its own index on the card.
    EXPECT_EQ(store.message(1)->record.index, 2u);
    EXPECT_EQ(textOf(store.message(4)->record.text), kTextStatusReportReceived);
    const MessageEntry& out = store.message(5)->record;
    EXPECT_EQ(out.state, kMessageStoredSent);
    EXPECT_EQ(out.location, 2);
    EXPECT_EQ(out.ucs2, 1u);
    EXPECT_EQ(out.hasSmsc, 1u);
    EXPECT_EQ(textOf(out.timestamp), u"24-05-17 10:00:00");
    // With part 2 missing, the parts that came are still linked in sequence order.
    EXPECT_EQ(texts(store.message(6)), (std::vector<std::u16string>{u"x", u"z"}));
    EXPECT_EQ(store.message(6)->record.location, 4);
    EXPECT_EQ(ui.boxes.back().text, u"下载完成！\n");
    EXPECT_NE(std::find(ui.status.begin(), ui.status.end(), u"SIM卡1中短消息下载完成！"), ui.status.end());
}

// The rows tell apart selecting a SIM and listing its storage. In the last one SIM2 and SIM3 are
// present and SIM2 refuses: both are tried, but storage 2 is left out of the listing.
TEST_F(Downloads, ActiveSimSelection) {
    struct Row {
        const char* label;
        int mask, version, failSim;
        std::vector<int> selected, listed;
    } rows[] = {
        {"one SIM: SIM1 is not selected", 0b0001, 2, 0, {}, {0, 1}},
        {"version 1 never selects", 0b0011, 1, 0, {}, {0, 1, 2}},
        {"failed selection skips the storage", 0b0110, 2, 2, {2, 3}, {0, 3}},
    };
    for (const Row& row : rows) {
        card.simMask = row.mask;
        card.version = row.version;
        smsLib.failActiveSim = row.failSim;
        // All rows share one fixture, so the logs are emptied before each run.
        smsLib.activeSims.clear();
        smsLib.listed.clear();
        work::runNow(downloads.downloadMessages());
        EXPECT_EQ(smsLib.activeSims, row.selected) << row.label;
        EXPECT_EQ(smsLib.listed, row.listed) << row.label;
    }
}

TEST_F(Downloads, SmsModeFailureStopsAndEnablesTheFrame) {
    smsLib.failMode = true;
    store.addMessage(makeMessage(u"card", 2));
    DownloadResult r = work::runNow(downloads.downloadMessages());
    EXPECT_TRUE(r.stopped);
    // The card's earlier message is gone although nothing was listed: a stop at this point does
    // not bring the old messages back.
    EXPECT_EQ(store.messageCount(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kTextSmsModeFailed);
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(smsLib.listed.empty());
}

TEST_F(Downloads, DownloadAllHasOneSummary) {
    card.simMask = 0b0001;
    pb.storages[2] = {makeEntry(u"a", 2)};
    memo.memos = {makeMemo(u"m", 2)};
    smsLib.storages[0] = {sms(1, u"hi")};
    DownloadAllResult all = work::runNow(downloads.downloadAll(true));
    EXPECT_EQ(all.phonebook.added, 1);
    EXPECT_EQ(all.memos.added, 1);
    EXPECT_EQ(all.messages.added, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"下载完成！\n");
    // The frame stays busy across the three downloads and is enabled once, at the very end. A
    // false in the middle would let the user act between two of them.
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, true, true, true, true, false}));
}

// What a backup needs to know before it replaces a complete one.
TEST(IncompleteParts, NameEveryPartThatDidNotComeWhole) {
    struct Row {
        const char* label;
        std::function<void(Downloads&)> setUp;
        std::vector<std::string> expected;
    };
    // A test class cannot be created while TestBody is pure virtual. The empty body lets each row
    // build its own fixture, so a failure set up in one row cannot reach the next.
    struct Fixture : Downloads {
        void TestBody() override {}
    };
    // When the card goes during the phonebook, the parts after it are reported as not downloaded,
    // which differs from a part that was tried and failed. The expected names come in the order
    // phonebook, memos, messages.
    const std::vector<Row> rows = {
        {"complete", [](Downloads&) {}, {}},
        {"groups not listed", [](Downloads& d) { d.groups.failRead = true; }, {"groups: 手机存储器 failed"}},
        {"an unreadable entry", [](Downloads& d) { d.pb.unreadable = {0}; }, {"phonebook: 1 not readable"}},
        {"card pulled during the phonebook",
         [](Downloads& d) { d.pb.onEntry = [&d](int) { d.card.connected = false; }; },
         {"phonebook: the card went away, SIM卡1 failed", "memos: not downloaded", "messages: not downloaded"}},
        {"message mode refused", [](Downloads& d) { d.smsLib.failMode = true; }, {"messages: stopped"}},
        {"a SIM storage failed", [](Downloads& d) { d.pb.failRead = {4}; }, {"phonebook: SIM卡1 failed"}},
    };
    for (const Row& row : rows) {
        Fixture d;
        d.card.simMask = 0b0001;
        d.pb.storages[2] = {makeEntry(u"a", 2), makeEntry(u"b", 2)};
        // With two entries, a memo and nothing broken, the first row must give an empty list;
        // every other row starts from this same content.
        d.memo.memos = {makeMemo(u"m", 2)};
        row.setUp(d);
        const DownloadAllResult all = work::runNow(d.downloads.downloadAll(true));
        EXPECT_EQ(incompleteParts(all, true), row.expected) << row.label;
    }
}

TEST(GatherMessages, Table) {
    struct Row {
        const char* label;
        std::vector<SmsRecord> records;
        std::vector<std::vector<std::size_t>> expected;
    };
    // The expected numbers are positions in the given list, from 0, not the records' own indexes.
    // Within a group they follow the sequence, so parts 3, 1, 2 give 1, 2, 0; the groups follow
    // the position of their earliest record. With a repeated sequence 1, 1, 2, 2 the first group
    // takes positions 0 and 2, leaving 1 and 3 for a second.
    const std::vector<Row> rows = {
        {"singles keep list order", {sms(1, u"a"), sms(2, u"b")}, {{0}, {1}}},
        {"parts 3, 1, 2", {sms(1, u"", 5, 3, 3), sms(2, u"", 5, 3, 1), sms(3, u"", 5, 3, 2)}, {{1, 2, 0}}},
        {"a missing part", {sms(1, u"", 5, 3, 3), sms(2, u"", 5, 3, 1)}, {{1, 0}}},
        {"other reference or count stays apart",
         {sms(1, u"", 5, 2, 1), sms(2, u"", 6, 2, 2), sms(3, u"", 5, 3, 2), sms(4, u"", 5, 2, 2)},
         {{0, 3}, {1}, {2}}},
        {"a repeated sequence waits for later",
         {sms(1, u"", 5, 2, 1), sms(2, u"", 5, 2, 1), sms(3, u"", 5, 2, 2), sms(4, u"", 5, 2, 2)},
         {{0, 2}, {1, 3}}},
        {"one-part header is a single", {sms(1, u"", 5, 1, 1), sms(2, u"", 5, 1, 1)}, {{0}, {1}}},
        {"same reference from another sender stays apart",
         {sms(1, u"", 5, 2, 1), from(sms(2, u"", 5, 2, 2), u"+8613900000000"), from(sms(3, u"", 5, 2, 1), u"+8613900000000"),
          sms(4, u"", 5, 2, 2)},
         {{0, 3}, {2, 1}}},
    };
    for (const Row& row : rows) EXPECT_EQ(gatherMessages(row.records), row.expected) << row.label;
}

TEST(SmsToEntry, StorageAndStateMaps) {
    const std::uint16_t locations[] = {2, 4, 8, 256, 512, 0};
    const std::uint16_t states[] = {2, 1, 4, 3, 0};
    // The position in each table is the input, so storage 3 gives 256. The last input of each,
    // storage 5 and status 4, is outside the known values and gives 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(locationOfSmsStorage(i), locations[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stateOfSmsStatus(i), states[i]) << i;
    // "+" and 20 digits, the longest address: kept whole.
    const SmsRecord longAddress = from(sms(1, u""), u"+12345678901234567890");
    EXPECT_EQ(textOf(messageFromSms(longAddress, 0).address), u"+12345678901234567890");
    // Has the same text and flag as the report in the gathering test, but keeps a sender, so its
    // text must stay as it is.
    SmsRecord textZero = sms(1, u"0");
    textZero.statusReport = 1;  // a message that asked for a report, not a report
    EXPECT_EQ(textOf(messageFromSms(textZero, 0).text), u"0");
}

TEST(SmsToEntry, StatusReportsDecodedFromTheirPdu) {
    struct Row {
        const char* label;
        const char16_t* status;
        const char16_t* text;
    } rows[] = {
        {"delivered", u"00", kTextStatusReportReceived},
        {"validity expired", u"46", u"状态报告:46"},
    };
    // The code 00 gives the whole delivered text, while another code is added to a prefix. The
    // time loses its brackets and takes the form ordinary messages have.
    for (const Row& row : rows) {
        SmsRecord report = from(sms(7, row.status), u"+61439012244");
        report.statusReport = 1;
        setText(report.timestamp, u"26-02-08(16:52:52)");
        const MessageEntry m = messageFromSms(report, 1);
        EXPECT_EQ(textOf(m.text), row.text) << row.label;
        EXPECT_EQ(textOf(m.address), u"+61439012244") << row.label;
        EXPECT_EQ(textOf(m.timestamp), u"26-02-08 16:52:52") << row.label;
        EXPECT_EQ(m.location, 4) << row.label;  // SIM1
    }
    // In the window's language, as the string table gives it.
    SmsRecord report = from(sms(7, u"46"), u"+61439012244");
    report.statusReport = 1;
    setText(report.timestamp, u"26-02-08(16:52:52)");
    // The first text stands alone for 00; the second is a prefix, so 46 becomes "Status report:
    // 46".
    const StatusReportTexts english{u"Status report: delivered", u"Status report: "};
    EXPECT_EQ(textOf(messageFromSms(report, 1, english).text), u"Status report: 46");
    setText(report.text, u"00");
    EXPECT_EQ(textOf(messageFromSms(report, 1, english).text), u"Status report: delivered");
}

} // namespace
} // namespace korven::store
