// The archive's rule for "the same message", as a table: the same message
// reached through a list, a +CMT delivery and a backup is one; two
// identical texts sent twice stay two.
#include <gtest/gtest.h>

#include "archive/ArchivedMessage.h"

namespace korven::archive {
namespace {

// Checks the matching rule and the small calculations around it on values in memory, with no
// archive file involved. The helpers build messages from parts, rows() pairs an archived message
// with one seen later and the expected verdict, and a single test runs matchMessage over the whole
// table. The other tests cover what a message derives from its parts, how report status codes map
// to a delivery, and how timestamps become minutes.
ArchivedPart part(int sequence, std::u16string text, std::u16string time, int sentRef = -1) {
    return {sequence, std::move(text), std::move(time), sentRef, Delivery::None};
}

// A reference of -1 means none is known. The count is what the message claims to have, not how
// many parts are given: one part with a count of 3 is a long message still missing two.
ArchivedMessage received(std::u16string number, std::vector<ArchivedPart> parts, int ref = -1, int count = 1) {
    ArchivedMessage m;
    m.direction = Direction::Received;
    m.state = kMessageReceivedRead;
    m.number = std::move(number);
    m.parts = std::move(parts);
    m.concatReference = ref;
    m.partCount = count;
    return m;
}

// Built on received(), so it keeps reference -1 and count 1 even when given several parts. Passing
// false for here makes a copy met on a card or in a backup, rather than a send made by this
// program.
ArchivedMessage sent(std::u16string number, std::vector<ArchivedPart> parts, bool here = true) {
    ArchivedMessage m = received(std::move(number), std::move(parts));
    m.direction = Direction::Outgoing;
    m.state = kMessageStoredSent;
    m.sentHere = here;
    return m;
}

// Times as the card's list and +CMT give them (the zone dropped).
const std::u16string t1 = u"26-12-17 09:15:02";
const std::u16string t2 = u"26-12-17 09:15:04";
// Two seconds, as between t1 and t2, separate two single messages but not the parts of one long
// message. Three days separate those as well, even under the same reference.
const std::u16string tLater = u"26-12-20 10:00:00";

// The two sides are not interchangeable. With parts 1 and 2 archived, seeing all three completes
// the message; with all three archived, seeing part 2 alone is the same message.
struct Row {
    const char* name;
    ArchivedMessage archived;
    ArchivedMessage seen;
    Match expected;
};

std::vector<Row> rows() {
    // The text is fixed, so rows built with this differ only in number and time.
    const auto single = [](std::u16string number, std::u16string time) {
        return received(std::move(number), {part(1, u"明天见 see you", std::move(time))});
    };
    // A three-part message with reference 0x2A as the card lists it.
    const auto longMsg = [](std::vector<int> sequences, int ref = 42, std::u16string time2 = t2) {
        // Part 1 always has t1 and the others time2, and the count stays 3 whichever parts are
        // given. So longMsg({1, 3}) holds "part1" and "part3" and lacks the second.
        std::vector<ArchivedPart> parts;
        for (int s : sequences)
            parts.push_back(part(s, u"part" + std::u16string(1, char16_t(u'0' + s)), s == 1 ? t1 : time2));
        return received(u"+8613800138000", std::move(parts), ref, 3);
    };
    // The same three parts from a backup: chain order, no reference.
    ArchivedMessage backupLong =
        received(u"13800138000", {part(1, u"part1", t1), part(2, u"part2", t2), part(3, u"part3", t2)}, -1, 3);
    // Parts 1 and 3 of 3 kept in the store, written to a backup as a chain of two.
    ArchivedMessage backupGap = received(u"13800138000", {part(1, u"part1", t1), part(2, u"part3", t2)}, -1, 2);

    // Some rows rule out simpler comparisons. In the gap row the text "part3" is sequence 3 on one
    // side and 2 on the other, so sequence numbers alone cannot decide. Sent messages with
    // different references differ even within one second, yet a copy without a reference still
    // matches. An empty time matches a known one.
    return {
        {"list and +CMT, national and international number", single(u"+8613800138000", t1), single(u"013800138000", t1),
         Match::Same},
        {"list and another list, 00 prefix", single(u"+8613800138000", t1), single(u"008613800138000", t1),
         Match::Same},
        {"same text, another time", single(u"+8613800138000", t1), single(u"+8613800138000", t2), Match::Different},
        {"same text and time, another sender", single(u"+8613800138000", t1), single(u"+8613900139000", t1),
         Match::Different},
        {"short code is no long number's end", single(u"10086", t1), single(u"+8610086", t1), Match::Different},
        {"received and sent with the same text", single(u"+8613800138000", t1),
         sent(u"+8613800138000", {part(1, u"明天见 see you", t1)}), Match::Different},
        {"long message listed, then from a backup", longMsg({1, 2, 3}), backupLong, Match::Same},
        {"long message with a gap, then from a backup", longMsg({1, 3}), backupGap, Match::Same},
        {"long message part 2 after part 1 by +CMT", longMsg({1}), longMsg({2}), Match::Completes},
        {"long message part 1 after part 3", longMsg({3}), longMsg({1}), Match::Completes},
        {"long message listed whole after a part", longMsg({1, 2}), longMsg({1, 2, 3}), Match::Completes},
        {"long message part seen again", longMsg({1, 2, 3}), longMsg({2}), Match::Same},
        {"same reference, another message days later", longMsg({1}), longMsg({2}, 42, tLater), Match::Different},
        {"same reference, a part that differs", longMsg({1, 2}),
         received(u"+8613800138000", {part(2, u"other", t2)}, 42, 3), Match::Different},
        {"another reference", longMsg({1}), longMsg({2}, 43), Match::Different},
        {"the same text sent twice", sent(u"+8613800138000", {part(1, u"OK", t1, 7)}),
         sent(u"+8613800138000", {part(1, u"OK", t2, 8)}), Match::Different},
        {"the same text sent twice in one second", sent(u"+8613800138000", {part(1, u"OK", t1, 7)}),
         sent(u"+8613800138000", {part(1, u"OK", t1, 8)}), Match::Different},
        {"one send stored twice", sent(u"+8613800138000", {part(1, u"OK", t1, 7)}),
         sent(u"+8613800138000", {part(1, u"OK", t1, 7)}), Match::Same},
        {"a send and its copy in a backup", sent(u"+8613800138000", {part(1, u"OK", t1, 7)}),
         sent(u"13800138000", {part(1, u"OK", t1)}, false), Match::Same},
        {"the card's outbox copy of a send", sent(u"+8613800138000", {part(1, u"OK", t1, 7)}),
         sent(u"13800138000", {part(1, u"OK", u"")}, false), Match::Same},
        {"a send after its card copy", sent(u"13800138000", {part(1, u"OK", u"")}, false),
         sent(u"+8613800138000", {part(1, u"OK", t1, 7)}), Match::Same},
        {"a draft with the text of a send", sent(u"+8613800138000", {part(1, u"OK", t1, 7)}),
         [] {
             // Apart from its state, this equals the card's outbox copy above, which does match;
             // the unsent state alone makes the difference.
             ArchivedMessage d = sent(u"13800138000", {part(1, u"OK", u"")}, false);
             d.state = kMessageStoredUnsent;
             return d;
         }(),
         Match::Different},
        {"two drafts without a number", sent(u"", {part(1, u"draft", t1)}, false),
         sent(u"", {part(1, u"draft", t1)}, false), Match::Same},
    };
}

TEST(MessageIdentity, OneRuleForTheSameMessage) {
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's name tells which case
    // failed.
    for (const Row& row : rows()) EXPECT_EQ(matchMessage(row.archived, row.seen), row.expected) << row.name;
}

TEST(MessageIdentity, WholeMessageFromItsParts) {
    ArchivedMessage m = sent(u"+8613800138000", {part(1, u"ab", t1), part(2, u"cd", t2)});
    EXPECT_EQ(m.text(), u"abcd");
    // The time of the whole message is its first part's, t1, not the later t2.
    EXPECT_EQ(m.timestamp(), t1);
    EXPECT_EQ(m.delivery(), Delivery::None);
    m.parts[0].delivery = Delivery::Delivered;
    m.parts[1].delivery = Delivery::Pending;
    // One delivered part is not enough: the message stays pending until every part is delivered.
    EXPECT_EQ(m.delivery(), Delivery::Pending);
    m.parts[1].delivery = Delivery::Delivered;
    EXPECT_EQ(m.delivery(), Delivery::Delivered);
    // A single failed part outweighs a delivered one.
    m.parts[0].delivery = Delivery::Failed;
    EXPECT_EQ(m.delivery(), Delivery::Failed);
}

TEST(MessageIdentity, ReportStatusAndTimes) {
    // The codes sit on both sides of each boundary: up to 1F delivered, 20 to 3F pending, 40 and
    // 62 failed. Hex digits may be in either case. A code that is empty, too short or not hex
    // gives None instead of a guess.
    const std::pair<std::u16string, Delivery> statuses[] = {
        {u"00", Delivery::Delivered}, {u"1F", Delivery::Delivered}, {u"20", Delivery::Pending},
        {u"3f", Delivery::Pending},   {u"40", Delivery::Failed},    {u"62", Delivery::Failed},
        {u"0", Delivery::None},       {u"G0", Delivery::None},      {u"", Delivery::None}};
    for (const auto& [hex, delivery] : statuses)
        EXPECT_EQ(deliveryOfReportStatus(hex), delivery) << std::string(hex.begin(), hex.end());

    // Across a month's and a leap year's end.
    EXPECT_EQ(minutesOfTimestamp(u"24-03-01 00:00:00") - minutesOfTimestamp(u"24-02-28 23:59:00"), 24 * 60 + 1);
    // One minute on either side of midnight gives 2. In the leap year line above, 28 February
    // 23:59 to 29 February 23:59 is 1440 minutes, and one more reaches 1 March: 1441.
    EXPECT_EQ(minutesOfTimestamp(u"27-01-01 00:01:00") - minutesOfTimestamp(u"26-12-31 23:59:00"), 2);
    // The bracketed form, as the status reports in the file tests carry it, must give the same
    // minute as the plain one.
    EXPECT_EQ(minutesOfTimestamp(u"26-12-17(09:15:02)"), minutesOfTimestamp(u"26-12-17 09:15:02"));
    // -1 marks a time that cannot be read, whether a field is out of range, like month 13, or the
    // text is empty.
    EXPECT_EQ(minutesOfTimestamp(u"26-13-17 09:15:02"), -1);
    EXPECT_EQ(minutesOfTimestamp(u""), -1);
}

}  // namespace
}  // namespace korven::archive
