// What a notice says and which way it is shown, without a window.
#include <gtest/gtest.h>

#include <thread>

#include "contracts/ISms.h"
#include "notify/ArrivalWatch.h"
#include "notify/MessageParts.h"
#include "notify/NoticeText.h"
#include "notify/RecordingNotifier.h"
#include "store/FixedText.h"
#include "contracts/PhonebookEntry.h"
#include "notify/NotifierChoice.h"
#include "notify/PhonebookNames.h"
#include "notify/StorageWarning.h"
#include "store/InfoStore.h"

namespace korven::notify {
namespace {

const NoticeTexts kTexts{u"来自 %1 的新短信", u"收到新短信", u"%1 来电", u"来电", u"短信存储空间即将用完（%1/%2）",
                         u"请删除一些短信"};

// Knows one person. It compares with sameNumber, so Alice is also found for +8613800138000, and an
// empty result means the number is unknown.
std::u16string phonebook(std::u16string_view number) { return sameNumber(number, u"13800138000") ? u"Alice" : u""; }

// A part of a long message as the SMS library decodes it.
SmsRecord part(const char16_t* from, int reference, int parts, int sequence, const char16_t* text) {
    SmsRecord r{};
    store::setText(r.address, from);
    store::setText(r.text, text);
    r.concatenated = parts ? 1 : 0;
    r.reference = reference;
    r.parts = parts;
    r.sequence = sequence;
    return r;
}

// One notice per message: parts in any order, a repeated part, two long
// messages and a short one interleaved, and a part that never comes.
TEST(MessageParts, OneNoticePerMessageAfterItsLastPartOrTheWait) {
    RecordingNotifier notifier;
    ArrivalWatch watch(
        nullptr, [] { return true; }, kTexts);
    watch.setNotifier(&notifier);
    std::vector<std::function<void()>> due;
    // The work is kept instead of scheduled and the delay is ignored, so the test itself decides
    // when each check runs.
    watch.setAfter([&](int, std::function<void()> work) { due.push_back(std::move(work)); });
    watch.setPartsWait(std::chrono::milliseconds(50));
    auto bodies = [&] {
        std::vector<std::u16string> out;
        for (const Notice& n : notifier.shown) out.push_back(n.body);
        return out;
    };

    // Parts 3, 1 and 1 of three are not a whole message: the repeat must not be counted as the
    // missing part 2.
    watch.onDeliveredMessage(part(u"10086", 7, 3, 3, u"three"));
    watch.onDeliveredMessage(part(u"10086", 7, 3, 1, u"one "));
    watch.onDeliveredMessage(part(u"10086", 7, 3, 1, u"one "));  // sent again by the network
    watch.onDeliveredMessage(part(u"10010", 7, 2, 1, u"other "));  // same reference, another sender
    // Not concatenated, so it is shown at once and overtakes both messages that still wait for
    // parts.
    watch.onDeliveredMessage(part(u"10086", 0, 0, 0, u"short"));
    EXPECT_EQ(bodies(), std::vector<std::u16string>{u"short"});
    // Completes the set. The text is joined by sequence, not by arrival (3, 1, 2), and is shown
    // within this call.
    watch.onDeliveredMessage(part(u"10086", 7, 3, 2, u"two "));
    EXPECT_EQ(bodies(), (std::vector<std::u16string>{u"short", u"one two three"}));
    EXPECT_EQ(notifier.shown[1].title, u"来自 10086 的新短信");

    // 10010's second part never comes: the wait ends, its first is announced.
    ASSERT_FALSE(due.empty());
    // Run early on purpose: the check must look at the time that has passed, since being called
    // does not prove the 50 ms are over.
    due.front()();
    EXPECT_EQ(notifier.shown.size(), 2u) << "not before the wait is over";
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Adds just the incomplete message; the finished one from 10086 must not be announced again.
    for (auto& work : due) work();
    EXPECT_EQ(bodies(), (std::vector<std::u16string>{u"short", u"one two three", u"other"}));
}

TEST(NoticeText, NumbersMatchAcrossTheirWritings) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    } cases[] = {
        {u"13800138000", u"13800138000", true},
        {u"+8613800138000", u"13800138000", true},
        {u"008613800138000", u"+86 138-0013-8000", true},
        {u"+4930123456", u"030123456", true},  // trunk 0 of the national form
        {u"+8613800138000", u"+8613800138001", false},
        {u"10086", u"+8610086", false},  // too short to match by its end
        {u"138001380", u"+99913800138000", false},  // more than a country code in front
        {u"", u"", false},
        {u"*123#", u"*123#", true},
        {u"1234567", u"+99991234567", false},  // four digits in front are no country code
        {u"138 0013 8000", u"0086-138-0013-8000", true},
    };
    // Both orders are tried: the answer must not depend on which side has the prefix. For
    // +4930123456 and 030123456, dropping the 0 leaves 30123456, which is the first number after
    // +49.
    for (const auto& c : cases) {
        EXPECT_EQ(sameNumber(c.a, c.b), c.same) << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
        EXPECT_EQ(sameNumber(c.b, c.a), c.same);
    }
}

TEST(NoticeText, FirstLineIsCleanAndShort) {
    EXPECT_EQ(firstLine(u"  hello\r\nsecond line"), u"hello");
    EXPECT_EQ(firstLine(u"a\tb\x1b[2Jc"), u"a b [2Jc");
    // An empty first line stays the answer; the search does not go on to later text.
    EXPECT_EQ(firstLine(u"\n\nlater"), u"");
    // The limit counts the text kept, and the ellipsis comes on top: 3 units plus one.
    EXPECT_EQ(firstLine(u"abcdef", 3), u"abc…");
    // A notice's body: all of it, line by line, cleaned the same way.
    EXPECT_EQ(messageBody(u"\r\n  Dinner\tat 8?\r\n\r\nBring wine \n\n"), u"Dinner at 8?\n\nBring wine");
    EXPECT_EQ(messageBody(u"abcdef", 4), u"abcd…");
    EXPECT_EQ(messageBody(u"\x1b[2J"), u"[2J");
    // An emoji (a surrogate pair) is never cut in half.
    EXPECT_EQ(firstLine(u"ab\U0001F600z", 3), u"ab…");
}

TEST(NoticeText, NoticesNameTheSenderWhenThePhonebookKnowsThem) {
    ArrivedMessage m;
    // Written differently from the phonebook's 13800138000, so the name is found by matching, not
    // by equality.
    m.sender = u"+8613800138000";
    m.text = u"See you at 8\nBob";
    m.storage = "SM";
    m.index = 7;
    Notice n = messageNotice(m, phonebook, kTexts);
    EXPECT_EQ(n.kind, NoticeKind::Message);
    EXPECT_EQ(n.title, u"来自 Alice 的新短信");
    EXPECT_EQ(n.body, u"See you at 8\nBob");
    EXPECT_EQ(n.storage, "SM");
    EXPECT_EQ(n.index, 7);

    m.sender = u"10086";
    EXPECT_EQ(messageNotice(m, phonebook, kTexts).title, u"来自 10086 的新短信");
    m.sender.clear();  // the stored message could not be read
    EXPECT_EQ(messageNotice(m, phonebook, kTexts).title, u"收到新短信");
    EXPECT_EQ(messageNotice(m, nullptr, kTexts).title, u"收到新短信");

    // A known caller's name takes the title and the number moves to the body; for an unknown
    // caller the number is already in the title, so the body stays empty.
    struct Case {
        const char16_t* number;
        const char16_t* title;
        const char16_t* body;
    } calls[] = {
        {u"13800138000", u"Alice 来电", u"13800138000"},
        {u"10086", u"10086 来电", u""},
        {u"", u"来电", u""},
    };
    for (const auto& c : calls) {
        const Notice call = callNotice(c.number, phonebook, kTexts);
        EXPECT_EQ(call.kind, NoticeKind::Call);
        EXPECT_EQ(call.title, c.title);
        EXPECT_EQ(call.body, c.body);
    }
    const Notice full = storageNotice(45, 50, kTexts);
    EXPECT_EQ(full.title, u"短信存储空间即将用完（45/50）");
    EXPECT_EQ(full.body, u"请删除一些短信");
}

TEST(NoticeText, DesktopServiceThenTrayThenNothing) {
    struct Case {
        bool enabled, service, tray;
        NotifierKind kind;
    } cases[] = {
        {true, true, true, NotifierKind::Desktop},      {true, true, false, NotifierKind::Desktop},
        {true, false, true, NotifierKind::TrayBalloon}, {true, false, false, NotifierKind::None},
        {false, true, true, NotifierKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseNotifier(c.enabled, c.service, c.tray), c.kind);
}

TEST(NoticeText, StorageWarnsOnceUntilItDropsBelow) {
    // These readings put the limit above 88 and at most 90 percent: 44 of 50 is 88, while 45 of 50
    // and 9 of 10 are exactly 90. A capacity of 0 gives false.
    EXPECT_FALSE(nearlyFull(44, 50));
    EXPECT_TRUE(nearlyFull(45, 50));
    EXPECT_TRUE(nearlyFull(9, 10));
    EXPECT_FALSE(nearlyFull(0, 0));
    StorageWarning warning;
    // One object sees these in order. 45 warns, 46 and 50 stay silent, 30 drops below the limit
    // and rearms it, so 47 warns again.
    const std::pair<int, bool> readings[] = {{40, false}, {45, true}, {46, false}, {50, false},
                                             {30, false}, {47, true}, {48, false}};
    for (const auto& [used, warns] : readings) EXPECT_EQ(warning.update(used, 50), warns) << used;
}

}  // namespace
}  // namespace korven::notify

namespace korven::notify {
namespace {

TEST(PhonebookNames, AnyNumberOfAnEntryFindsItsName) {
    store::CInfoStore store;
    PhonebookEntry alice{};
    // copy writes no terminator; the entry was zeroed by the braces, so the units after the name
    // are already 0.
    std::u16string(u"Alice").copy(alice.name, 240);
    std::u16string(u"010-6552 9988").copy(alice.office, 39);
    store.addEntry(alice);
    PhonebookEntry bob{};
    std::u16string(u"Bob").copy(bob.name, 240);
    std::u16string(u"+8613900139000").copy(bob.mobile, 39);
    store.addEntry(bob);
    const store::CInfoStore* open = &store;
    // The lookup asks for the store on each call through the captured reference, so clearing open
    // later takes effect without a new lookup.
    const NameLookup names = phonebookNames([&open] { return open; });
    EXPECT_EQ(names(u"13900139000"), u"Bob");
    // The office number without separators is 01065529988; its trunk 0 gives way to the country
    // code 86.
    EXPECT_EQ(names(u"+861065529988"), u"Alice");
    EXPECT_EQ(names(u"10086"), u"");
    open = nullptr;  // the information window closed
    EXPECT_EQ(names(u"13900139000"), u"");
}

}  // namespace
}  // namespace korven::notify
