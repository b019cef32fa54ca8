// The message folders' rules without a window: folders, rows and texts, the
// counter, recipients, reply and forward, sending and status reports.
#include <gtest/gtest.h>

#include "browser/rules/CategoryTree.h"
#include "browser/rules/ComposeRules.h"
#include "browser/rules/InfoCommands.h"
#include "browser/rules/MessageFolders.h"
#include "browser/rules/MessageSend.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringTable.h"
#include "resources/rows/messagesIds.h"
#include "smsvane/testing/SmsDouble.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/tests/StoreTestSupport.h"

using namespace korven;
using namespace korven::browser;
using namespace korven::resources;
using korven::store::setFieldText;
using korven::store::setText;
using korven::store::textOf;

namespace {

// The built-in strings serve as the text lookup, which is why the expected texts are Chinese.
std::u16string builtin(unsigned id) { return string(id); }

MessageEntry message(std::uint16_t location, std::uint16_t state, std::u16string_view address,
                     std::u16string_view text) {
    // The rest of the record is zero, the name included, so a name in a cell can only come from
    // the phonebook.
    MessageEntry m{};
    m.location = location;
    m.state = state;
    setFieldText(m.address, address);
    setText(m.text, text);
    return m;
}

// A store with the messages of every folder; a long received one of 2 parts.
struct Folders : ::testing::Test {
    // Adds seven message records that make six messages. The order of adding matters, because the
    // tests expect rows in store order.
    Folders() : store(builtin) {
        store.addEntry(store::test::makeEntry(u"张伟", kStoragePhoneMemory, u"13800138000"));
        inbox = store.addMessage(message(kStorageSim1, kMessageReceivedUnread, u"+8613800138000", u"Hello "));
        auto* second = store.addMessage(message(kStorageSim1, kMessageReceivedUnread, u"+8613800138000", u"world"));
        StoredMessage* chain[] = {inbox, second};
        // Without this link the second part would be a message of its own. It has no member in the
        // fixture since no folder may list it.
        store::CInfoStore::linkParts(chain);
        read = store.addMessage(message(kStoragePhoneMemory, kMessageReceivedRead, u"10086", u"Balance"));
        outbox = store.addMessage(message(kStoragePhoneMemory, kMessageStoredUnsent, u"555", u"later"));
        sent = store.addMessage(message(kStoragePhoneMemory, kMessageStoredSent, u"556", u"done"));
        draft = store.addMessage(message(kStorageComputer, kMessageStoredUnsent, u"", u"idea"));
        kept = store.addMessage(message(kStorageComputer, kMessageReceivedRead, u"557", u"old"));
    }
    // Message codes have a high word of 0, so the code of a folder equals its low word, as in 0x10
    // for the inbox.
    std::vector<StoredMessage*> folder(std::uint16_t low) { return folderMessages(store, store::categoryCode(0, low)); }

    // Owns the messages the pointers below refer to, so they are good for one test only.
    store::CInfoStore store;
    StoredMessage *inbox, *read, *outbox, *sent, *draft, *kept;
};

TEST_F(Folders, EachFolderHoldsItsMessagesAndALongMessageIsOneRow) {
    using V = std::vector<StoredMessage*>;
    // Six rows, not seven: the second part of the long message is missing.
    EXPECT_EQ(folder(0xFFFF), (V{inbox, read, outbox, sent, draft, kept}));
    // The kept message appears here and in the inbox, since one folder goes by location and the
    // other by state.
    EXPECT_EQ(folder(kFolderComputer), (V{draft, kept}));
    EXPECT_EQ(folder(kFolderInbox), (V{inbox, read, kept}));
    EXPECT_EQ(folder(kFolderOutbox), (V{outbox}));
    EXPECT_EQ(folder(kFolderSent), (V{sent}));
    EXPECT_EQ(folder(kFolderDrafts), (V{draft}));
    EXPECT_TRUE(folderMessages(store, 0x10001).empty()) << "a phonebook code has no message rows";
    EXPECT_EQ(messageCaption(store, 0x10), u"短消息|收件箱(3)");
    // The root's caption is its own text and the count, with no folder after a bar.
    EXPECT_EQ(messageCaption(store, 0xFFFF), u"短消息(6)");
}

TEST_F(Folders, SentMessageWithCopiesOnCardAndComputerIsOneRow) {
    using V = std::vector<StoredMessage*>;
    // Adds one sent message, links its parts and returns the first, which is the pointer a row
    // would hold.
    const auto add = [&](std::uint16_t location, std::u16string_view to,
                         const std::vector<std::u16string_view>& parts) {
        std::vector<StoredMessage*> chain;
        chain.reserve(parts.size());
        for (std::u16string_view part : parts)
            chain.push_back(store.addMessage(message(location, kMessageStoredSent, to, part)));
        store::CInfoStore::linkParts(chain);
        return chain.front();
    };
    // The same text sent twice: two copies on each side, two rows.
    StoredMessage* onCard1 = add(kStoragePhoneMemory, u"13800138000", {u"hi"});
    StoredMessage* onCard2 = add(kStoragePhoneMemory, u"13800138000", {u"hi"});
    // Written with the country code, while both card copies are not: the pairing must compare
    // numbers, not strings.
    StoredMessage* here1 = add(kStorageComputer, u"+8613800138000", {u"hi"});
    StoredMessage* here2 = add(kStorageComputer, u"13800138000", {u"hi"});
    // Split alike on both sides; only on the card; only here.
    StoredMessage* longOnCard = add(kStoragePhoneMemory, u"10086", {u"ab", u"cd"});
    StoredMessage* longHere = add(kStorageComputer, u"10086", {u"ab", u"cd"});
    // Same joined text as the long message but another number; the next one has the same number
    // and text but one part instead of two. Neither may be paired.
    StoredMessage* otherNumber = add(kStoragePhoneMemory, u"10010", {u"abcd"});
    StoredMessage* otherParts = add(kStoragePhoneMemory, u"10086", {u"abcd"});
    StoredMessage* onlyHere = add(kStorageComputer, u"13800138000", {u"bye"});
    // Ten sent messages less three paired card copies leave seven. The computer copies stay, and
    // each row keeps its place in store order.
    EXPECT_EQ(folder(kFolderSent), (V{sent, here1, here2, longHere, otherNumber, otherParts, onlyHere}));
    EXPECT_EQ(messageCaption(store, 0x40), u"短消息|已发信息(7)");
    // The card's copies are still there: the root shows every copy.
    const V all = folder(0xFFFF);
    for (StoredMessage* m : {onCard1, onCard2, longOnCard}) EXPECT_NE(std::find(all.begin(), all.end(), m), all.end());
}

TEST_F(Folders, CellsShowNameNumberWholeTextAndState) {
    // Built after the fixture has added its entry; a NameBook does not see later ones.
    const NameBook names(store);
    auto cell = [&](StoredMessage* m, int column, bool connected = true) {
        return messageCell(*m, column, builtin, &names, connected);
    };
    EXPECT_EQ(cell(inbox, 0), u"SIM卡1");
    EXPECT_EQ(cell(inbox, 1), u"张伟 (+8613800138000)") << "found under its national form";
    EXPECT_EQ(cell(read, 1), u"10086");
    EXPECT_EQ(cell(inbox, 3), u"Hello world");
    EXPECT_EQ(cell(inbox, 0, false), u"未连接设备");
    // Only messages on the card lose their storage name without a connection; this one is on the
    // computer.
    EXPECT_EQ(cell(kept, 0, false), u"计算机");

    struct Row {
        StoredMessage* m;
        Delivery delivery;
        const char16_t* state;
    };
    // The first five rows go by state and location alone. The last three reuse one sent message
    // and change only its delivery, which then hides the plain "sent".
    for (const Row& r : {Row{inbox, Delivery::None, u"未读"}, Row{read, Delivery::None, u"已读"},
                         Row{outbox, Delivery::None, u"未发送"}, Row{sent, Delivery::None, u"已发送"},
                         Row{draft, Delivery::None, u"草稿"}, Row{sent, Delivery::Pending, u"等待状态报告"},
                         Row{sent, Delivery::Delivered, u"已送达"}, Row{sent, Delivery::Failed, u"送达失败"}}) {
        r.m->delivery = r.delivery;
        EXPECT_EQ(cell(r.m, 4), r.state);
    }
    // The unread message is not included; the one on the computer is, since location plays no
    // part.
    EXPECT_EQ(readMessages(folder(0xFFFF)), (std::vector<StoredMessage*>{read, kept}));
}

TEST_F(Folders, AnAddressLongerThanTheRecordFieldIsShownAndRepliedToWhole) {
    // 40 digits: the most a 20-octet address field holds.
    const std::u16string whole = u"+8610658888123456789012345678901234567890";
    // The full address goes in as a second argument beside the record, whose field is too short
    // for it.
    StoredMessage* m = store.addMessage(message(kStoragePhoneMemory, kMessageReceivedRead, whole, u"hi"), whole);
    const NameBook names(store);
    EXPECT_EQ(messageCell(*m, 1, builtin, &names, true), whole);
    EXPECT_EQ(replyDraft(*m).recipients, whole);
    // The field keeps 21 characters, the plus sign and 20 digits. A reply built from it would go
    // to a wrong number, hence the check on replyDraft above.
    EXPECT_EQ(textOf(m->record.address), whole.substr(0, 21)) << "the record keeps what its field holds";
}

TEST_F(Folders, TreeAndListShowTheFoldersOnlyWhenMessagesAreShown) {
    // Without the last argument the tree has no message branch, so callers that do not ask for it
    // see two roots.
    const auto without = buildCategoryTree(store.nodes(), true, 1);
    ASSERT_EQ(without.size(), 2u);
    const auto with = buildCategoryTree(store.nodes(), true, 1, true);
    ASSERT_EQ(with.size(), 3u);
    // Messages come third, so the first item stays the phonebook root.
    EXPECT_EQ(with[0].code, 0x1FFFFu) << "the window still opens on the phonebook";
    EXPECT_EQ(with[2].text, u"短消息");
    std::vector<std::uint32_t> folders;
    for (const TreeItem& i : with[2].children) folders.push_back(i.code);
    // The order is that of the store's nodes, and the children carry bare low words as codes.
    EXPECT_EQ(folders, (std::vector<std::uint32_t>{0x1, 0x10, 0x20, 0x40, 0x80}));
    EXPECT_EQ(with[2].children[1].text, u"收件箱");

    const auto rows = listRows(store, 0x10);
    // Three rows from four inbox records: the long message, the read one and the one kept on the
    // computer.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].message, inbox);
    EXPECT_EQ(columnCountOf(rows[0]), kMessageColumns);
    const auto columns = listColumns(store, 0x10);
    ASSERT_EQ(columns.size(), std::size_t(kMessageColumns));
    EXPECT_EQ(columns[1].name, u"号码");
    EXPECT_EQ(columns[4].name, u"状态");
}

TEST(MessageCommands, EnablingAndTheContextMenu) {
    // cardReady keeps its default, which is what disables loading below while writing a new
    // message stays possible.
    ListState s;
    s.category = 0x10;
    s.rows = 3;
    s.selected = 1;
    s.clickOnRow = true;
    EXPECT_EQ(infoCommandEnabled(kCmdReplyMessage, s), true);
    EXPECT_EQ(infoCommandEnabled(kCmdNewMessage, s), true);
    EXPECT_EQ(infoCommandEnabled(kCmdLoadAll, s), false) << "needs the card";
    const auto menu = contextMenu(s);
    ASSERT_FALSE(menu.empty());
    for (const ContextItem& i : menu)
        if (!i.isSeparator()) {
            // Some menu items use their command number as text number, so each one is looked up to
            // catch a missing string.
            EXPECT_TRUE(hasString(i.textId)) << i.textId;
        }
    // Reply and forward need exactly one selected row.
    s.selected = 2;
    EXPECT_EQ(infoCommandEnabled(kCmdForwardMessage, s), false);
    // The rows are still there; only the category has changed, to a phonebook storage.
    s.category = 0x10001;
    EXPECT_EQ(infoCommandEnabled(kCmdDeleteReadMessages, s), false) << "only in a message folder";
}

TEST(MessageNumbers, NationalAndInternationalFormsMatchByTheOneRule) {
    struct Case {
        const char16_t *a, *b;
        bool same;
    };
    // 086 is the end of 10086 and still no match, so comparing endings alone would not do. Two
    // empty numbers do not match either, which keeps messages without an address from being taken
    // for one another.
    for (const Case& c : {Case{u"13800138000", u"+8613800138000", true}, Case{u"138-0013 8000", u"13800138000", true},
                          Case{u"10086", u"10086", true}, Case{u"086", u"10086", false},
                          Case{u"+4912345", u"12345", false}, Case{u"", u"", false},
                          // The list names a sender as the notice does: a trunk "0" is not
                          // a digit of the number, and a country code has at most 3 digits.
                          Case{u"+4930123456", u"030123456", true}, Case{u"1234567", u"+99991234567", false}})
        EXPECT_EQ(sameNumber(c.a, c.b), c.same) << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
}

TEST(MessageCounter, SeptetsEscapesAndUcs2PartLimits) {
    struct Case {
        std::u16string text;
        int characters, parts;
        bool ucs2;
    };
    // The euro sign needs an escape before it in the GSM alphabet, so 80 of them fill the 160
    // septets of one message.
    const std::u16string euro80(80, u'€');  // two septets each
    // A single message holds 160 septets or 70 UCS2 units. In a long one the header leaves 153 or
    // 67 for each part, hence the steps at 306 and 134. One letter after 80 euro signs makes 161
    // septets and two parts.
    const Case cases[] = {
        {u"", 0, 0, false},
        {std::u16string(160, u'a'), 160, 1, false},
        {std::u16string(161, u'a'), 161, 2, false},
        {std::u16string(306, u'a'), 306, 2, false},
        {std::u16string(307, u'a'), 307, 3, false},
        {euro80, 80, 1, false},
        {euro80 + u"a", 81, 2, false},
        {std::u16string(70, u'中'), 70, 1, true},
        {std::u16string(71, u'中'), 71, 2, true},
        {std::u16string(134, u'中'), 134, 2, true},
        {u"ok 😀", 4, 1, true},
    };
    for (const Case& c : cases) {
        const MessageCount n = countMessage(c.text);
        // Characters are what the reader sees: the emoji is two UTF-16 units but counts once, so
        // "ok 😀" is 4.
        EXPECT_EQ(n.characters, c.characters) << c.text.size();
        EXPECT_EQ(n.parts, c.parts) << c.text.size();
        EXPECT_EQ(n.ucs2, c.ucs2) << c.text.size();
    }
    EXPECT_EQ(counterText({143, 1, false}, string(kStrMessageCounter), u"GSM 7-bit", u"UCS2"),
              u"143 个字符 · 1 条短信 · GSM 7-bit");
    EXPECT_EQ(counterText({71, 2, true}, u"%1 characters · %2 messages · %3", u"GSM 7-bit", u"UCS2"),
              u"71 characters · 2 messages · UCS2");
}

TEST(MessageRecipients, CompletionsNumbersAndRefusals) {
    // Four entries give three numbers: the bracketed part of a completion is taken, spaces and
    // dashes are dropped, and the last entry repeats the first.
    Recipients r = parseRecipients(u"张伟 <13800138000>; +49 123-45 , 10086;13800138000");
    EXPECT_EQ(r.numbers, (std::vector<std::u16string>{u"13800138000", u"+4912345", u"10086"}));
    EXPECT_TRUE(r.invalid.empty());
    // Anything that could change the command or the PDU is refused.
    for (const char16_t* bad : {u"123\"\r\nAT+CMGD=1", u"12+3", u"abc", u"123456789012345678901"}) {
        r = parseRecipients(bad);
        EXPECT_TRUE(r.numbers.empty());
        // The text comes back unchanged, so the user can be shown what was refused.
        EXPECT_EQ(r.invalid, bad);
    }
    // Separators alone give no recipient.
    EXPECT_TRUE(parseRecipients(u" ; ").numbers.empty());
}

TEST_F(Folders, ReplyForwardAndReportMatching) {
    // Reply and forward are opposites: a reply has the address and no text, a forward the whole
    // text and no address.
    EXPECT_EQ(replyDraft(*inbox).recipients, u"+8613800138000");
    EXPECT_TRUE(replyDraft(*inbox).text.empty());
    EXPECT_EQ(forwardDraft(*inbox).text, u"Hello world");
    EXPECT_TRUE(forwardDraft(*inbox).recipients.empty());

    // One record per part. The two are added unlinked here, so they act as two separate messages
    // sent one after the other.
    auto copies = keptCopies({u"a", u"b"}, u"13800138000", u"26-12-15 10:00:00", kMessageStoredSent, false, 168);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].location, kStorageComputer);
    EXPECT_EQ(textOf(copies[1].text), u"b");
    StoredMessage* older = store.addMessage(copies[0]);
    StoredMessage* newer = store.addMessage(copies[1]);
    older->delivery = newer->delivery = Delivery::Pending;
    using Parts = std::vector<StoredMessage*>;
    // Sent through a card that gave no reference: the oldest waiting one.
    EXPECT_EQ(reportTarget(store, u"+8613800138000", 5), Parts{older});
    older->delivery = Delivery::Delivered;
    // With the older one delivered, the next message still waiting takes the report.
    EXPECT_EQ(reportTarget(store, u"13800138000", 5), Parts{newer});
    EXPECT_EQ(reportTarget(store, u"10086", 5), Parts{});

    // With references, the part the report names, whatever the order.
    newer->delivery = Delivery::Delivered;
    // Both earlier messages are delivered by now, so the only ones waiting are those given
    // references below.
    std::vector<StoredMessage*> longOne;
    for (const MessageEntry& m :
         keptCopies({u"a", u"b"}, u"13800138000", u"26-12-15 10:01:00", kMessageStoredSent, false, 168))
        longOne.push_back(store.addMessage(m));
    store::CInfoStore::linkParts(longOne);
    StoredMessage* single = store.addMessage(copies[0]);
    longOne[0]->sentReference = 10;
    longOne[1]->sentReference = 11;
    single->sentReference = 12;
    for (StoredMessage* m : {longOne[0], longOne[1], single}) m->delivery = Delivery::Pending;
    EXPECT_EQ(reportTarget(store, u"13800138000", 12), Parts{single});
    EXPECT_EQ(reportTarget(store, u"13800138000", 9), Parts{}) << "no guess when the card gave references";
    // The reference fits but the number does not, and both are needed.
    EXPECT_EQ(reportTarget(store, u"10086", 11), Parts{});
    // The result is the second part itself, not the first part that stands for the row.
    EXPECT_EQ(reportTarget(store, u"+8613800138000", 11), Parts{longOne[1]});
    longOne[1]->delivery = Delivery::Delivered;
    // A long message is delivered only when each part is; in the last step below, one failed part
    // makes the whole message failed.
    EXPECT_EQ(messageDelivery(*longOne[0]), Delivery::Pending) << "one part still waits";
    longOne[0]->delivery = Delivery::Delivered;
    EXPECT_EQ(messageDelivery(*longOne[0]), Delivery::Delivered);
    longOne[1]->delivery = Delivery::Failed;
    EXPECT_EQ(messageDelivery(*longOne[0]), Delivery::Failed);

    struct Status {
        const char16_t* hex;
        Delivery d;
    };
    // The status is read as two hex digits in either case. 00 to 1f means delivered, 20 means the
    // network is still trying, and 41 and 7F mean failure. One digit or letters outside hex give
    // None.
    for (const Status& s :
         {Status{u"00", Delivery::Delivered}, Status{u"1f", Delivery::Delivered}, Status{u"20", Delivery::Pending},
          Status{u"41", Delivery::Failed}, Status{u"7F", Delivery::Failed}, Status{u"0", Delivery::None},
          Status{u"zz", Delivery::None}})
        EXPECT_EQ(deliveryOfStatus(s.hex), s.d) << std::string(s.hex, s.hex + 2);
}

// Records what the card was asked to send.
class SendingSms : public korven::testing::SmsDouble {
public:
    // Any value but 0 counts as success for sendMessage.
    int setMode(int) override { return 1; }
    int nextFreeReference() override { return 42; }
    int send(SmsRecord* r, int) override {
        // Compares the parts already taken with refuseAt, so 1 accepts the first and refuses the
        // second. The default -1 matches no count, and nothing is refused.
        if (int(sent.size()) == refuseAt) return 0;
        sent.push_back(*r);
        return 1;
    }
    // Depends on the parts taken so far, so the first one gets 101 and the second 102.
    int sentReference() override { return 100 + int(sent.size()); }
    std::vector<SmsRecord> sent;
    int refuseAt = -1;
};

TEST(MessageSend, PartsShareOneReferenceAndARefusalStops) {
    SendingSms sms;
    // 200 letters exceed the 160 of a single message and fit in two parts of up to 153.
    const std::u16string text(200, u'x');
    SendOutcome out = sendMessage(sms, u"+8613800138000", text, true);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(sms.sent.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sms.sent[std::size_t(i)].reference, 42);
        // Sequence numbers start at 1, not 0.
        EXPECT_EQ(sms.sent[std::size_t(i)].sequence, i + 1);
        EXPECT_EQ(sms.sent[std::size_t(i)].statusReport, 1);
        EXPECT_EQ(textOf(sms.sent[std::size_t(i)].address), u"+8613800138000");
    }
    // No character is lost or doubled at the split.
    EXPECT_EQ(out.parts[0].size() + out.parts[1].size(), text.size());
    EXPECT_EQ(out.references, (std::vector<int>{101, 102})) << "one reference per part";

    SendingSms single;
    ASSERT_TRUE(sendMessage(single, u"10086", u"hi", false).ok);
    EXPECT_EQ(single.sent[0].concatenated, 0) << "one part goes without header";

    SendingSms refusing;
    // The second of two parts is refused, so one part is out although the message as a whole has
    // failed.
    refusing.refuseAt = 1;
    out = sendMessage(refusing, u"10086", text, false);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.sent, 1);
}

}  // namespace
