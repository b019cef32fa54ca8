// The one reply framer: where a reply ends, which lines are the card's own
// unsolicited results, and which answer lines belong to another command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/exchange/ReplyFramer.h"

namespace korven::atlink {
namespace {

struct FramingRow {
    const char* name;
    std::vector<std::string> chunks;
    std::optional<FinalResult> result;
    std::string reply;   // bytes up to and including the final result
    std::string behind;  // bytes after it in the same chunk
    bool lfMayFollow = false;
    const char* command = "AT\r\n";
    bool promptEnds = false;
};

class Framing : public ::testing::TestWithParam<FramingRow> {};

TEST_P(Framing, FindsTheEndOfTheReply) {
    const auto& row = GetParam();
    ReplyFramer framer(row.command, {row.promptEnds, false});
    std::string behind;
    for (const auto& chunk : row.chunks)
        if (auto end = framer.feed(chunk)) behind += chunk.substr(*end);
    EXPECT_EQ(framer.result(), row.result);
    EXPECT_EQ(framer.reply(), row.reply);
    EXPECT_EQ(behind, row.behind);
    EXPECT_EQ(framer.lfMayFollow(), row.lfMayFollow);
}

const std::string kTextList = "\r\n+CMGL: 1,\"REC READ\",\"+8613800000001\",,\"24/01/02,10:00:00+32\"\r\nERROR\r\n"
                              "+CMGL: 2,\"REC READ\",\"+8613800000002\",,\"24/01/02,10:01:00+32\"\r\nOK\r\n"
                              "+CMGL: 3,\"REC UNREAD\",\"+8613800000003\",,\"24/01/02,10:02:00+32\"\r\nlast\r\n\r\nOK\r\n";

INSTANTIATE_TEST_SUITE_P(
    Replies, Framing,
    ::testing::Values(
        FramingRow{"Ok", {"\r\nOK\r\n"}, FinalResult::Ok, "\r\nOK\r\n", ""},
        FramingRow{"EchoThenOk", {"AT\r\r\nOK\r\n"}, FinalResult::Ok, "AT\r\r\nOK\r\n", ""},
        FramingRow{
            "InfoThenOk", {"\r\n+CSQ: 20,99\r\n\r\nOK\r\n"}, FinalResult::Ok, "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", ""},
        FramingRow{"SplitInsideTheResult", {"\r\nMM", "I\r\nO", "K\r\n"}, FinalResult::Ok, "\r\nMMI\r\nOK\r\n", ""},
        FramingRow{"OneByteAtATime", {"\r", "\n", "O", "K", "\r", "\n"}, FinalResult::Ok, "\r\nOK\r\n", ""},
        FramingRow{"Error", {"\r\nERROR\r\n"}, FinalResult::Error, "\r\nERROR\r\n", ""},
        FramingRow{"CmeError", {"\r\n+CME ERROR: 10\r\n"}, FinalResult::CmeError, "\r\n+CME ERROR: 10\r\n", ""},
        FramingRow{"CmsError", {"\r\n+CMS ERROR: 500\r\n"}, FinalResult::CmsError, "\r\n+CMS ERROR: 500\r\n", ""},
        FramingRow{"Prompt",
                   {"AT+CMGS=23\r\r\n> "},
                   FinalResult::Prompt,
                   "AT+CMGS=23\r\r\n> ",
                   "",
                   false,
                   "AT+CMGS=23\r\n",
                   true},
        // Where the reply ends does not depend on how the reads split.
        FramingRow{"PromptBlankInTheNextRead",
                   {"AT+CMGS=23\r\r\n>", " "},
                   FinalResult::Prompt,
                   "AT+CMGS=23\r\r\n> ",
                   "",
                   false,
                   "AT+CMGS=23\r\n",
                   true},
        FramingRow{"PromptWithoutBlank",
                   {"\r\n>", "\r\n+CSQ: 5,99\r\n"},
                   FinalResult::Prompt,
                   "\r\n>",
                   "\r\n+CSQ: 5,99\r\n",
                   false,
                   "AT+CMGS=23\r\n",
                   true},
        FramingRow{"PromptOnlyWhereAsked", {"\r\n> x\r\nOK\r\n"}, FinalResult::Ok, "\r\n> x\r\nOK\r\n", ""},
        FramingRow{"BytesBehindTheResultStayOut",
                   {"\r\nOK\r\n\r\n+CSQ: 5,99\r\n"},
                   FinalResult::Ok,
                   "\r\nOK\r\n",
                   "\r\n+CSQ: 5,99\r\n"},
        FramingRow{"CrAtTheEndOfAChunk", {"\r\nOK\r"}, FinalResult::Ok, "\r\nOK\r", "", true},
        FramingRow{"OkInsideALineIsNotFinal",
                   {"\r\n+CMGR: \"OK\"\r\nOKAY\r\n"},
                   std::nullopt,
                   "\r\n+CMGR: \"OK\"\r\nOKAY\r\n",
                   ""},
        FramingRow{"NoCarrierDoesNotEndAReply", {"\r\nNO CARRIER\r\n"}, std::nullopt, "\r\nNO CARRIER\r\n", ""},
        FramingRow{"NothingYet", {"\r\nver2,05\r\nMMI\r\n"}, std::nullopt, "\r\nver2,05\r\nMMI\r\n", ""},
        // A stored text message reading "ERROR" or "OK" is a message, not the end of the list.
        FramingRow{"TextBodiesAreData", {kTextList}, FinalResult::Ok, kTextList, "", false, "AT+CMGL=\"ALL\"\r\n"},
        // A text-mode status report has no text line: the OK behind it ends the list.
        FramingRow{"StatusReportHasNoBody",
                   {"\r\n+CMGL: 4,\"REC READ\",6,12\r\n\r\nOK\r\n"},
                   FinalResult::Ok,
                   "\r\n+CMGL: 4,\"REC READ\",6,12\r\n\r\nOK\r\n",
                   "",
                   false,
                   "AT+CMGL=\"ALL\"\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(UnsolicitedLines, LeaveTheReplyAndKeepTheirOrder) {
    struct Row {
        const char* name;
        const char* reply;
        const char* command;
        const char* expectedReply;
        const char* expectedUnsolicited;
    };
    const Row rows[] = {
        {"csqDuringAnotherCommand", "\r\n+CSQ: 20,99\r\n\r\nQlx\r\n\r\nOK\r\n", "AT+CGMI\r\n", "\r\nQlx\r\n\r\nOK\r\n",
         "\r\n+CSQ: 20,99\r\n"},
        {"csqIsTheAnswerOfAtCsq", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", "AT+CSQ\r\n", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", ""},
        {"echoKept", "AT\r\r\nRING\r\n\r\nOK\r\n", "AT\r\n", "AT\r\r\nOK\r\n", "\r\nRING\r\n"},
        {"cmtTakesItsPdu", "\r\n+CMT: ,23\r\n0791AB\r\n\r\nOK\r\n", "AT\r\n", "\r\nOK\r\n",
         "\r\n+CMT: ,23\r\n0791AB\r\n"},
        {"twoInARow", "\r\n+CREG: 1\r\n\r\n^MODE: 5\r\n\r\nOK\r\n", "AT+CPBS?\r\n", "\r\nOK\r\n",
         "\r\n+CREG: 1\r\n\r\n^MODE: 5\r\n"},
        {"sindAnswerOfSind", "\r\n+SIND: 0\r\n\r\nOK\r\n", "AT+SIND?\r\n", "\r\n+SIND: 0\r\n\r\nOK\r\n", ""},
        {"cmtiIsNotCmt", "\r\n+CMTI: \"SM\",3\r\n\r\nOK\r\n", "AT\r\n", "\r\nOK\r\n", "\r\n+CMTI: \"SM\",3\r\n"},
        {"inTheMiddleOfAList", "\r\n+CPBR: 1,\"10086\"\r\n\r\nRING\r\n+CPBR: 2,\"10010\"\r\n\r\nOK\r\n",
         "AT+CPBR=1,2\r\n", "\r\n+CPBR: 1,\"10086\"\r\n+CPBR: 2,\"10010\"\r\n\r\nOK\r\n", "\r\nRING\r\n"},
        {"ringAsATextBodyStays", "\r\n+CMGR: \"REC READ\",\"+861\",,\"24/01/02,10:00:00\"\r\nRING\r\n\r\nOK\r\n",
         "AT+CMGR=1\r\n", "\r\n+CMGR: \"REC READ\",\"+861\",,\"24/01/02,10:00:00\"\r\nRING\r\n\r\nOK\r\n", ""},
        // A late USSD answer during another command, its menu over several
        // lines (one reads "OK") and a blank one.
        {"cusdMenuDuringAnotherCommand",
         "\r\n+CUSD: 1,\"Menu\r\nOK\r\n\r\n2 Bonus\",15\r\n\r\n+CPBS: \"SM\",1,250\r\n\r\nOK\r\n", "AT+CPBS?\r\n",
         "\r\n+CPBS: \"SM\",1,250\r\n\r\nOK\r\n", "\r\n+CUSD: 1,\"Menu\r\nOK\r\n\r\n2 Bonus\",15\r\n"},
        {"cusdBeforeTheOkOfAtCusd", "\r\n+CUSD: 0,\"Balance\r\nOK\",15\r\n\r\nOK\r\n", "AT+CUSD=1,\"*100#\",15\r\n",
         "\r\n+CUSD: 0,\"Balance\r\nOK\",15\r\n\r\nOK\r\n", ""},
        {"cusdWithoutText", "\r\n+CUSD: 2\r\n\r\nOK\r\n", "AT\r\n", "\r\nOK\r\n", "\r\n+CUSD: 2\r\n"},
        // A status report in text mode (27.005 3.4.1 layout) is whole in its
        // line: the OK behind it ends the reply.
        {"textModeCdsHasNoBody",
         "\r\n+CDS: 6,12,\"+8613800138000\",145,\"24/01/02,10:00:00+32\",\"24/01/02,10:00:05+32\",0\r\n\r\nOK\r\n",
         "AT+CPMS?\r\n", "\r\nOK\r\n",
         "\r\n+CDS: 6,12,\"+8613800138000\",145,\"24/01/02,10:00:00+32\",\"24/01/02,10:00:05+32\",0\r\n"},
        {"pduModeCdsTakesItsPdu", "\r\n+CDS: 25\r\n0791AB\r\n\r\nOK\r\n", "AT\r\n", "\r\nOK\r\n",
         "\r\n+CDS: 25\r\n0791AB\r\n"},
    };
    for (const auto& row : rows) {
        ReplyFramer framer(row.command);
        framer.feed(row.reply);
        EXPECT_EQ(framer.reply(), row.expectedReply) << row.name;
        EXPECT_EQ(framer.takeUnsolicited(), row.expectedUnsolicited) << row.name;
        EXPECT_FALSE(framer.mismatched()) << row.name;
    }
}

// The delivered-message example of the widely copied PDU tutorial
// (dreamfabric.com/sms: "hellohello" from +27838890001).
constexpr const char* kTutorialPdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";

// A message header that went to the notification target just before the
// command: its body line comes first in the reply and is not the reply's.
TEST(ReplyFramer, ABodyWhoseHeaderCameBeforeTheCommandLeavesTheReply) {
    const std::string pdu = kTutorialPdu;
    const std::string cpms = "\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n\r\nOK\r\n";
    struct Row {
        const char* name;
        Body owed;
        std::string reply;
        std::string expectedReply;
        std::string expectedUnsolicited;
        std::string command = "AT+CPMS=?\r\n";
    };
    const Row rows[] = {
        {"pduKnownOwed", Body::PduLine, pdu + "\r\n" + cpms, cpms, pdu + "\r\n"},
        {"pduSeenByItsShape", Body::None, "\r\n" + pdu + "\r\n" + cpms, cpms, "\r\n" + pdu + "\r\n"},
        {"pduBehindTheEcho", Body::None, "AT+CPMS=?\r" + pdu + "\r\n" + cpms, "AT+CPMS=?\r" + cpms, pdu + "\r\n"},
        {"textBodyKnownOwed", Body::TextLine, "Hello OK\r\n" + cpms, cpms, "Hello OK\r\n"},
        // The rest of a USSD menu whose first lines came before the command.
        {"ussdRestOwed", Body::ToClosingQuote, "OK\",15\r\n" + cpms, cpms, "OK\",15\r\n"},
        // Not a body: hex behind an answer line, and a sent PDU echoed.
        // A PDU owed but a result came: the header lost its PDU.
        {"owedPduNeverCame", Body::PduLine, "\r\n+CMTI: \"SM\",3\r\n" + cpms, cpms, "\r\n+CMTI: \"SM\",3\r\n"},
        {"pduOfARead", Body::None, "\r\n+CMGR: 1,,27\r\n" + pdu + "\r\n\r\nOK\r\n",
         "\r\n+CMGR: 1,,27\r\n" + pdu + "\r\n\r\nOK\r\n", "", "AT+CMGR=1\r\n"},
        {"echoOfASentPdu", Body::None, pdu + "\r\n\r\n+CMGS: 5\r\n\r\nOK\r\n", pdu + "\r\n\r\n+CMGS: 5\r\n\r\nOK\r\n",
         "", pdu + "\x1a"},
    };
    for (const auto& row : rows) {
        ReplyFramer framer(row.command, {false, true, row.owed});
        framer.feed(row.reply);
        EXPECT_EQ(framer.result(), FinalResult::Ok) << row.name;
        EXPECT_EQ(framer.reply(), row.expectedReply) << row.name;
        EXPECT_EQ(framer.takeUnsolicited(), row.expectedUnsolicited) << row.name;
    }
}

TEST(ReplyFramer, KnowsWhenHandedBackBytesStillOweABody) {
    struct Row {
        const char* bytes;
        Body owed;
    };
    const Row rows[] = {
        {"\r\n+CMT: ,27\r\n", Body::PduLine},
        {"\r\n+CMT: \"Alice, home\",27\r\n", Body::PduLine},
        {"\r\n+CSQ: 5,99\r\n\r\n+CDS: 25\r\n", Body::PduLine},
        // 27.005 text mode, with and without the header's extra fields (AT+CSDH=1).
        {"\r\n+CMT: \"+8613800138000\",,\"24/01/02,10:00:00+32\"\r\n", Body::TextLine},
        {"\r\n+CMT: \"+8613800138000\",,\"24/01/02,10:00:00+32\",145,4,0,0,\"+8613800100500\",145,5\r\n",
         Body::TextLine},
        {"\r\n+CMT: ,27\r\n0791AB\r\n", Body::None},
        {"\r\n+CMT: ,27\r\n+CMT: ,27\r\n", Body::PduLine},  // the first lost its PDU
        {"\r\n+CDS: 6,12,\"+8613800138000\",145\r\n", Body::None},
        {"\r\n+CMT: ,2", Body::None},  // still being sent: the drain waits for it
        {"\r\nRING\r\n", Body::None},
        // A USSD menu cut between its lines; whole once its quote closes.
        {"\r\n+CUSD: 1,\"Menu\r\n1 RING tones\r\n", Body::ToClosingQuote},
        {"\r\n+CUSD: 1,\"Menu\r\n1 RING tones\r\nOK\",15\r\n", Body::None},
    };
    for (const auto& row : rows) EXPECT_EQ(bodyAwaitedAfter(row.bytes), row.owed) << row.bytes;
}

TEST(ReplyFramer, UssdResultIsWholeOnceItsQuoteCloses) {
    EXPECT_TRUE(cusdResultComplete("+CUSD: 2"));
    EXPECT_TRUE(cusdResultComplete("+CUSD: 0,\"Balance 5\",15"));
    EXPECT_TRUE(cusdResultComplete("+CUSD: 0,\"Say \"hi\"\", 72 "));
    EXPECT_TRUE(cusdResultComplete("+CUSD: 0,\"no coding\""));
    EXPECT_FALSE(cusdResultComplete("+CUSD: 1,\"Menu:"));
    EXPECT_FALSE(cusdResultComplete("+CUSD: 1,\""));
    EXPECT_FALSE(cusdResultComplete("+CUSD: 1,\"Choose \"A\" or"));
}

// Found by the framer fuzzer (a lone " " after AT+CPMS=? with the prompt
// allowed and nothing separated): bytes of a line that has not ended are
// held, neither reply nor unsolicited yet, and counted by size(); once the
// line ends every byte is in one of them, however the reads split.
TEST(ReplyFramer, HoldsALineUntilItEndsAndLosesNoByte) {
    struct Row {
        const char* name;
        std::vector<std::string> chunks;
        std::size_t held;  // bytes of the unended line (and the line ends before it)
        std::string ending;  // what ends it
        FramerOptions options;
    };
    const Row rows[] = {
        {"fuzzerInput", {" "}, 1, "\r\nOK\r\n", {true, false}},
        {"lineEndsOnly", {"\r\n", "\r"}, 3, "OK\r\n", {}},
        {"unsolicitedCut", {"\r\n+CS", "Q: 5"}, 9, ",99\r\n\r\nOK\r\n", {}},
        {"promptNotYetWhole", {"\r\n", "x"}, 3, "\r\n>", {true, true}},
    };
    for (const auto& row : rows) {
        ReplyFramer framer("AT+CPMS=?\r\n", row.options);
        std::size_t fed = 0;
        for (const auto& chunk : row.chunks) {
            EXPECT_FALSE(framer.feed(chunk)) << row.name;
            fed += chunk.size();
        }
        EXPECT_EQ(framer.size() - framer.reply().size(), row.held) << row.name;
        const auto end = framer.feed(row.ending);
        ASSERT_TRUE(end) << row.name;
        fed += *end;
        EXPECT_EQ(framer.size(), framer.reply().size()) << row.name;
        EXPECT_EQ(framer.reply().size() + framer.takeUnsolicited().size(), fed) << row.name;
    }
}

TEST(ReplyFramer, AnswerOfAnotherCommandIsAMismatch) {
    struct Row {
        const char* command;
        const char* reply;
        bool mismatched;
    };
    const Row rows[] = {
        {"AT+CMGL=4\r\n", "\r\n+CPMS: 3,50,3,50,3,50\r\n\r\nOK\r\n", true},
        {"AT+CMGR=1\r\n", "\r\n+CPMS: 3,50,3,50,3,50\r\n\r\nOK\r\n", true},
        {"AT+CPMS?\r\n", "\r\n+CPMS: \"SM\",3,50\r\n\r\nOK\r\n", false},
        {"AT+CMGL=4\r\n", "\r\n+CMGL: 1,1,,23\r\n0791AB\r\n\r\nOK\r\n", false},
        {"AT\r\n", "\r\n+CPMS: 3,50\r\n\r\nOK\r\n", false},  // no named answer to hold it against
    };
    for (const auto& row : rows) {
        ReplyFramer framer(row.command);
        framer.feed(row.reply);
        EXPECT_EQ(framer.mismatched(), row.mismatched) << row.command;
    }
}

} // namespace
} // namespace korven::atlink
