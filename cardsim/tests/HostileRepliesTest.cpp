// The replies of a broken or hostile card: what each fault makes of a
// reply, whether the card still carries the command out, and how the card
// puts a dripping or endless reply on the line.
#include <gtest/gtest.h>

#include <chrono>

#include "cardsim/CardCore.h"
#include "cardsim/HostileReplies.h"
#include "cardsim/families/AllFamilies.h"
#include "cardsim/tests/LineClient.h"
#include "cardhost/testkit/SimulatedCard.h"

namespace korven::cardsim {
namespace {

using namespace std::chrono_literals;

// A plain byte search, not a line parse: either word anywhere in the bytes counts, and so does the
// "> " prompt, since a host waiting for a prompt would stop there too.
bool holdsFinalResult(std::string_view bytes) {
    for (std::string_view final : {"OK", "ERROR", "> "})
        if (bytes.find(final) != std::string_view::npos) return true;
    return false;
}

TEST(HostileReplies, TransformTheReplyTheyAreGiven) {
    struct Row {
        const char* name;
        std::string (*transform)(std::string_view);
        std::string reply;
        std::string expected;
    };
    // The NUL row gives its length, 12, because a string built from the bare literal would stop at
    // the first NUL: six bytes, each followed by one. The truncated row keeps 10 of 21 bytes and
    // so ends inside the information line, before any OK. The absurd rows replace bare numbers
    // with 2147483647, the largest 32-bit signed value, but leave quoted text and the hex line
    // alone, so the reply keeps its shape. The endless rows drop the final OK, because a repeated
    // OK would end the reply on the first round.
    const Row rows[] = {
        {"nuls", withNuls, "\r\nOK\r\n", std::string("\r\0\n\0O\0K\0\r\0\n\0", 12)},
        {"truncate_cuts_before_the_final_result", truncatedReply, "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", "\r\n+CSQ: 20"},
        {"absurd_counts_spare_quotes_and_hex", withAbsurdCounts,
         "\r\n+CPMS: \"ME\",3,200,\"SM\", 1,50\r\n\r\n+CMGL: 1,1,,23\r\n0791A0B1\r\n\r\nOK\r\n",
         "\r\n+CPMS: \"ME\",2147483647,2147483647,\"SM\", 2147483647,2147483647\r\n\r\n"
         "+CMGL: 2147483647,2147483647,,2147483647\r\n0791A0B1\r\n\r\nOK\r\n"},
        {"absurd_leaves_the_quoted_time", withAbsurdCounts, "\r\n+CCLK: \"26/12/15,10:30:00+32\"\r\n",
         "\r\n+CCLK: \"26/12/15,10:30:00+32\"\r\n"},
        {"endless_repeats_the_information", endlessPattern, "\r\n+CMGL: 1,1,,2\r\n00\r\n\r\nOK\r\n",
         "\r\n+CMGL: 1,1,,2\r\n\r\n00\r\n"},
        {"endless_of_a_bare_ok_is_a_filler_line", endlessPattern, "\r\nOK\r\n", "\r\n" + std::string(62, 'A') + "\r\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.transform(row.reply), row.expected) << row.name;
}

TEST(HostileReplies, BytesInsideAReplyGoBehindALineAndItsOwnLineEnd) {
    const std::string reply = "\r\n+CPMS: 1,50\r\n\r\nOK\r\n";
    struct Row {
        std::size_t afterLines;
        std::string expected;
    };
    // Blank lines do not count as lines. With 1 the bytes land behind "+CPMS: 1,50" and its own
    // line end, before the empty line that opens OK; 0 puts them in front of everything, and a
    // count past the last line, such as 9, puts them at the end just as 2 does.
    const Row rows[] = {
        {0, "<X>\r\n+CPMS: 1,50\r\n\r\nOK\r\n"},
        {1, "\r\n+CPMS: 1,50\r\n<X>\r\nOK\r\n"},
        {2, "\r\n+CPMS: 1,50\r\n\r\nOK\r\n<X>"},
        {9, "\r\n+CPMS: 1,50\r\n\r\nOK\r\n<X>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(withBytesInside(reply, row.afterLines, "<X>"), row.expected) << row.afterLines;
    // The prompt has no line end of its own, so the bytes go straight behind it.
    EXPECT_EQ(withBytesInside("\r\n> ", 1, "<X>"), "\r\n> <X>");
}

// Either reply must leave a host waiting for its end. The noise may contain line ends but no final
// result or prompt; the long line has neither CR nor LF, so a host that reads by lines never
// completes one.
TEST(HostileReplies, NoiseAndLongLinesHoldNoEndOfReply) {
    const std::string garbage = garbageReply();
    EXPECT_EQ(garbage.size(), 512u);
    EXPECT_NE(garbage.find("\r\n"), std::string::npos);
    EXPECT_FALSE(holdsFinalResult(garbage));
    EXPECT_NE(garbage.find('\0'), std::string::npos);  // every byte value can come
    const std::string line = longLineReply();
    EXPECT_EQ(line.size(), kLongLineBytes);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

TEST(HostileReplies, StormKeepsTheReplyInOrderBetweenUnsolicitedLines) {
    const std::string reply = "\r\n+CMGL: 1,1,,2\r\n00\r\n\r\nOK\r\n";
    const std::string storm = withUnsolicitedStorm(reply);
    std::string left = storm;
    // Each unsolicited line is cut out with its own leading and trailing line ends, so the framing
    // of the real reply survives. What remains must equal the reply byte for byte, which shows
    // that nothing was lost, reordered or split by the storm.
    for (std::string_view urc : {"\r\n+CSQ: 18,99\r\n", "\r\n+CREG: 1\r\n", "\r\n^SYSINFO:2,3,0,15,1\r\n",
                                 "\r\nRING\r\n", "\r\n+CMTI: \"SM\",1\r\n"})
        for (std::size_t at; (at = left.find(urc)) != std::string::npos;) left.erase(at, urc.size());
    EXPECT_EQ(left, reply);
    // The reply is 27 bytes, so the storm has to exceed 135.
    EXPECT_GT(storm.size(), reply.size() * 5);
    EXPECT_TRUE(storm.starts_with("\r\n+CSQ: 18,99\r\n")) << "the storm comes before the reply too";
}

TEST(HostileReplies, OnlyFaultsThatSpoilTheReplyLetTheCommandRun) {
    struct Row {
        const char* fault;
        bool written;
    };
    for (const Row& row : {Row{"fail", false}, Row{"silent", false}, Row{"garbage", false}, Row{"longline", false},
                           Row{"truncate", true}, Row{"nuls", true}, Row{"absurd", true}, Row{"storm", true},
                           Row{"drip", true}, Row{"endless", true}}) {
        // A new core for each row, so a number stored by an earlier row cannot make a later one
        // pass.
        CardCore core(makeFamilies());
        // With echo on, the set command itself would come back with the number in it, and every
        // row would look written.
        core.context().echo = false;
        ASSERT_FALSE(core.faults().add({row.fault, "AT+CSCA="})) << row.fault;
        // The fault matches "AT+CSCA=" and not "AT+CSCA?", so the query gets a sound reply and
        // shows what the card really stored, whatever became of the reply to the set command.
        core.receive("AT+CSCA=\"+8613912345678\"\rAT+CSCA?\r");
        std::string all;
        for (const auto& e : core.takeOutput()) all += e.bytes;
        EXPECT_EQ(all.find("+8613912345678") != std::string::npos, row.written) << row.fault;
    }
}

// Echo off means the bytes a test reads are reply bytes only, which the exact comparisons and the
// byte count below depend on.
testkit::CardOptions withoutEcho() {
    testkit::CardOptions options;
    options.state = {{"card", {{"echo", false}}}};
    return options;
}

TEST(HostileReplies, CardDripsAReplyOneByteASecond) {
    testkit::SimulatedCard card(withoutEcho());
    ASSERT_TRUE(card.started()) << card.error();
    test::LineClient host(card.devicePath());
    ASSERT_TRUE(card.ctl({"drip", "AT", "1"}).ok);
    host.write("AT\r");
    // "OK" cannot be complete yet, so this read lasts its full 1.5 s, long enough for one byte at
    // one a second but not for two. The next read then gets the second byte.
    EXPECT_EQ(host.readUntil("OK", 1500ms), "\r");
    EXPECT_EQ(host.readUntil("\n", 1500ms), "\n");
}

TEST(HostileReplies, CardEndsAnEndlessReplyWhenTheHostSendsAndCountsTheBytes) {
    testkit::SimulatedCard card(withoutEcho());
    ASSERT_TRUE(card.started()) << card.error();
    test::LineClient host(card.devicePath());
    // Counting starts here, so the total at the end covers just the two commands of this test.
    ASSERT_TRUE(card.ctl({"bytes", "reset"}).ok);
    ASSERT_TRUE(card.ctl({"endless", "AT+CSQ", "1"}).ok);
    host.write("AT+CSQ\r");
    // The text "never" does not occur in the flood, so the read runs for the whole 600 ms and
    // collects all that arrives.
    const std::string flood = host.readUntil("never", 600ms);
    EXPECT_GT(flood.size(), 4000u);
    EXPECT_EQ(flood.find("OK"), std::string::npos);
    host.write("AT\r");  // the host gives up and sends again: the flood stops
    std::string rest;
    for (int i = 0; i < 50 && rest.find("\r\nOK\r\n") == std::string::npos; ++i)
        rest = host.readUntil("\r\nOK\r\n", 100ms);
    ASSERT_NE(rest.find("\r\nOK\r\n"), std::string::npos);
    // The line must stay quiet after the OK: no rest of the flood may follow the answer.
    EXPECT_EQ(host.readUntil("x", 300ms), "");

    const auto counted = card.ctl({"bytes"});
    ASSERT_TRUE(counted.ok);
    // Received is 10 because "AT+CSQ\r" is 7 bytes and "AT\r" is 3; control commands do not count.
    // Sent must equal what the host read in both phases, so the card counts bytes that reached the
    // line.
    const std::string expected = "sent " + std::to_string(flood.size() + rest.size()) + " received 10";
    EXPECT_EQ(counted.reply, expected);
}

}  // namespace
}  // namespace korven::cardsim
