/*
 * Checks the handling of unsolicited results stage by stage: which receivers a result selects, how
 * split deliveries are joined, how a text is cut into results, and what the whole dispatcher then
 * does to a recording frame, a status model and a fake SMS parser. Several tests are tables whose
 * row name is printed on a mismatch. Assembler cases each build their own assembler, so no held
 * bytes pass from one to the next, while table tests on the shared dispatcher clear the recorded
 * calls before each row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/ArrivalLines.h"
#include "dispatch/ChunkAssembler.h"
#include "dispatch/RecordingFrame.h"
#include "dispatch/ResultLines.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "dispatch/tests/FakeSms.h"
#include "link/exchange/CardExchange.h"
#include "link/tests/FakePort.h"
#include "status/StatusModel.h"

namespace korven::dispatch::test {
namespace {

// The names come out in the order of this table, which follows the Routes fields, so expected
// lists must be written in that order: "+SIND: 6" gives stopRing before status.
std::vector<std::string> routeNames(const Routes& r) {
    std::vector<std::string> names;
    const std::pair<bool, const char*> all[] = {
        {r.signalQuality, "csq"},       {r.operatorReply, "cops"},     {r.registration, "creg"},
        {r.startRinging, "ring"},       {r.newMessageIndex, "cmti"},   {r.deliveredMessage, "cmt"},
        {r.statusReport, "cds"},        {r.stopRinging, "stopRing"},   {r.statusNotification, "status"}};
    for (const auto& [on, name] : all) {
        if (on) names.push_back(name);
    }
    return names;
}

// The full list of names is compared, so a receiver too many fails a row just as a missing one
// does. Rows with an empty list are lines that must reach nobody.
TEST(Routes, EveryMatchingTestRuns) {
    struct Row {
        const char* name;
        std::string chunk;
        std::vector<std::string> routes;
    };
    // The rows with 14 and 16 digits enclose the serial number's 15 from both sides. In
    // signalWithOk the "OK" adds nothing, because only the first line of the chunk is looked at.
    const std::vector<Row> rows = {
        {"signalWithOk", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", {"csq"}},
        {"operator", "\r\n+COPS: 0,2,\"46000\",2\r\n", {"cops"}},
        {"networkList", "\r\n+COPS: (2,\"CMCC\",\"CMCC\",\"46000\",2),(3,\"UNICOM\",\"UNICOM\",\"46001\",0)\r\n", {}},
        {"registration", "\r\n+CREG: 1,\"00C3\",\"0010\",2\r\n", {"creg"}},
        {"ring", "\r\nRING\r\n", {"ring"}},
        {"winstringIsNoRing", "\r\nWINSTRING: 1\r\n", {}},
        {"clipRingsEvenWithWinstring", "\r\n+CLIP: \"13800138000\",129 WINSTRING\r\n", {"ring"}},
        {"newMessageIndexOnly", "\r\n+CMTI: \"SM\",3\r\n", {"cmti"}},
        {"deliveredMessage", "\r\n+CMT: ,24\r\n0891683108200105F0040D91683110808805F0000811\r\n", {"cmt"}},
        {"statusReport", "\r\n+CDS: 25\r\n0891683108200105F006\r\n", {"cds"}},
        {"noCarrier", "\r\nNO CARRIER\r\n", {"stopRing"}},
        {"callEndedIndication", "\r\n+SIND: 6\r\n", {"stopRing", "status"}},
        {"sysinfo", "\r\n^SYSINFO:2,3,0,15,1\r\n", {"status"}},
        {"mode", "\r\n^MODE:15,8\r\n", {"status"}},
        {"serialNumber", "861234567890123\r\nOK\r\n", {"status"}},
        {"fourteenDigits", "86123456789012\r\nOK\r\n", {}},
        {"sixteenDigits", "8612345678901234\r\nOK\r\n", {}},
        // A result is known by how its line starts, never by a word inside it.
        {"ringInsideAnAnswer", "\r\n+CPBR: 1,\"10086\",129,\"RING +CSQ:\"\r\n", {}},
        {"textModeReport",
         "\r\n+CDS: 6,12,\"+8613800138000\",145,\"24/01/02,10:00:00+32\",\"24/01/02,10:00:05+32\",0\r\n",
         {"cds"}},
        {"ussdMenuSaysRing", "\r\n+CUSD: 1,\"1 RING tones\",15\r\n", {}},
        {"otherIndicator", "\r\n+SIND: 60\r\n", {"status"}},
    };
    for (const auto& row : rows) EXPECT_EQ(routeNames(routesFor(row.chunk)), row.routes) << row.name;
}

// Each row sets the deliveries against the texts that come out. A delivery that completes nothing
// yields no text, so threePieces has three deliveries and one text.
TEST(ChunkAssembler, JoinsFramedResultsSplitByThePort) {
    struct Row {
        const char* name;
        std::vector<std::string> deliveries;
        std::vector<std::string> dispatched;
    };
    // In completeLineThenPart the finished "+CSQ" goes out at once and only "^SYSINF" waits for
    // its rest. A result that was held comes out without the line break in front of it, as in
    // splitInAField. In lineBreakCutInTwo the lone CR is held back and joins the LF of the next
    // delivery, so "+CLIP" still arrives framed. The overlong row has one letter more than the
    // limit and passes unfinished, while 1100 letters are below it and wait for their line break.
    const std::vector<Row> rows = {
        {"splitInAField", {"\r\n^SYSINFO:2,3,1,3,1,0,", "3\r\n"}, {"^SYSINFO:2,3,1,3,1,0,3\r\n"}},
        {"completeLineThenPart",
         {"\r\n+CSQ: 20,99\r\n\r\n^SYSINF", "O:2,3,0,15,1\r\n"},
         {"\r\n+CSQ: 20,99\r\n\r\n", "^SYSINFO:2,3,0,15,1\r\n"}},
        {"threePieces", {"\r\n+CR", "EG: 1", ",\"00C3\",\"0010\",2\r\n"}, {"+CREG: 1,\"00C3\",\"0010\",2\r\n"}},
        {"unframedPassesAtOnce", {"+CSQ: 20,99", "^SYSINFO:2,3,0,15,1"}, {"+CSQ: 20,99", "^SYSINFO:2,3,0,15,1"}},
        {"framingAloneIsDropped", {"\r\n", "RING\r\n"}, {"RING\r\n"}},
        {"echoAndReply", {"AT\r\r\nOK\r\n"}, {"AT\r\r\nOK\r\n"}},
        {"overLongIsNotHeld",
         {"\r\n" + std::string(kLongestHeldResult + 1, 'x')},
         {"\r\n" + std::string(kLongestHeldResult + 1, 'x')}},
        {"longDeliveryIsHeldWhole", {"\r\n" + std::string(1100, 'x'), "\r\n"}, {std::string(1100, 'x') + "\r\n"}},
        {"messageHeaderWaitsForItsPdu",
         {"\r\n+CSQ: 20,99\r\n\r\n+CMT: ,24\r\n", "0791683108200505F0040D91\r\n"},
         {"\r\n+CSQ: 20,99\r\n\r\n", "+CMT: ,24\r\n0791683108200505F0040D91\r\n"}},
        {"reportHeaderWaitsForItsPdu", {"\r\n+CDS: 25\r\n", "0006D1\r\n"}, {"+CDS: 25\r\n0006D1\r\n"}},
        {"cutRightAfterALineBreak",
         {"\r\n+CMTI: \"SM\",1\r\n", "+CMT", ": ,24\r\n", "0791683108200505F0040D91\r\n"},
         {"\r\n+CMTI: \"SM\",1\r\n", "+CMT: ,24\r\n0791683108200505F0040D91\r\n"}},
        {"lineBreakCutInTwo",
         {"\r\nRING\r\n\r", "\n+CLIP: \"13800138000\",129\r\n"},
         {"\r\nRING\r\n", "\r\n+CLIP: \"13800138000\",129\r\n"}},
        // Seen at 9600 baud behind a command's reply: the port handed over the
        // CR, the LF and the message header one by one.
        {"framingByteByByte",
         {"\r", "\n", "+CMT: ,24\r\n", "0791683108200505F0040D91\r\n"},
         {"+CMT: ,24\r\n0791683108200505F0040D91\r\n"}},
    };
    for (const auto& row : rows) {
        ChunkAssembler assembler(kLongestHeldResult);
        std::vector<std::string> got;
        for (const auto& delivery : row.deliveries) {
            // The returned text is copied at once, so got does not depend on what the next feed()
            // does.
            if (auto text = assembler.feed(delivery)) got.push_back(*text);
        }
        EXPECT_EQ(got, row.dispatched) << row.name;
        // Bytes left behind here would be put in front of the next delivery.
        EXPECT_EQ(assembler.pending(), "") << row.name;
    }
}

// A delivered message as the card writes it, header and PDU line.
const std::string kDeliverChunk =
    "\r\n+CMT: ,24\r\n0891683108200105F0040D91683110808805F00000321121817423050AE8329BFD06\r\n";

TEST(ChunkAssembler, MessageHeaderWaitsWhereverTheLineIsCut) {
    // At line speed the port hands over whatever has arrived; wherever the
    // cut falls, header and PDU reach the receivers together and once.
    for (std::size_t cut = 1; cut < kDeliverChunk.size(); ++cut) {
        // The loop runs from 1 to one below the size, so both pieces hold at least one byte.
        ChunkAssembler assembler(kLongestHeldResult);
        std::string dispatched;
        int withHeader = 0;
        for (const auto& piece : {kDeliverChunk.substr(0, cut), kDeliverChunk.substr(cut)}) {
            if (auto text = assembler.feed(piece)) {
                // Counting the texts that hold the header catches a message handed over twice; the
                // last such text is kept for the checks on its content.
                withHeader += text->find("+CMT:") != std::string::npos;
                if (text->find("+CMT:") != std::string::npos) dispatched = *text;
            }
        }
        EXPECT_EQ(withHeader, 1) << "cut at " << cut;
        // The header followed directly by the first PDU digits shows that the two were not parted,
        // and the check on the ending shows that the PDU was not cut short.
        EXPECT_NE(dispatched.find("+CMT: ,24\r\n0891"), std::string::npos) << "cut at " << cut;
        EXPECT_TRUE(dispatched.ends_with("E8329BFD06\r\n")) << "cut at " << cut;
        EXPECT_EQ(assembler.pending(), "") << "cut at " << cut;
    }
}

// A result keeps all the line breaks behind it, those that frame the next result included. In
// twoOfOneKind the first result therefore ends in two line breaks and the second in one, while the
// break at the very start belongs to none.
TEST(ResultLines, EachResultWithItsLineBreak) {
    struct Row {
        const char* name;
        std::string chunk;
        std::vector<std::string> results;
    };
    // "+CDS: 25" takes the line after it as its body, but the text-mode "+CDS: 6,12,..." is
    // complete in itself, so the "RING" behind it is a separate result. The last row shows that
    // line breaks alone give no result at all.
    const std::vector<Row> rows = {
        {"twoOfOneKind", "\r\n+CSQ: 20,99\r\n\r\n+CSQ: 25,99\r\n", {"+CSQ: 20,99\r\n\r\n", "+CSQ: 25,99\r\n"}},
        {"unframed", "+CSQ: 20,99", {"+CSQ: 20,99"}},
        {"serialThenOk", "861234567890123\r\nOK\r\n", {"861234567890123\r\n", "OK\r\n"}},
        {"pduMessageKeepsItsLine",
         "\r\n+CMT: ,24\r\n0891\r\n\r\n^MODE:3\r\n",
         {"+CMT: ,24\r\n0891\r\n\r\n", "^MODE:3\r\n"}},
        {"textMessageKeepsItsLine",
         "\r\n+CMT: \"+8613800138000\",,\"24/01/02,10:00:00+32\"\r\nHello\r\n",
         {"+CMT: \"+8613800138000\",,\"24/01/02,10:00:00+32\"\r\nHello\r\n"}},
        {"pduReportKeepsItsLine", "\r\n+CDS: 25\r\n0006D1\r\n", {"+CDS: 25\r\n0006D1\r\n"}},
        {"textReportIsOneLine",
         "\r\n+CDS: 6,12,\"13800138000\",129,\"24/01/02,10:00:00+32\",\"24/01/02,10:00:05+32\",0\r\nRING\r\n",
         {"+CDS: 6,12,\"13800138000\",129,\"24/01/02,10:00:00+32\",\"24/01/02,10:00:05+32\",0\r\n", "RING\r\n"}},
        {"onlyBreaks", "\r\n\r\n", {}},
    };
    for (const auto& row : rows) {
        // The results are views into row.chunk, which outlives them; they are copied into strings
        // only for the comparison.
        const auto results = splitResults(row.chunk);
        EXPECT_EQ(std::vector<std::string>(results.begin(), results.end()), row.results) << row.name;
    }
}

// The network's menu text may hold lines that read like results of their
// own; inside the quotes of a +CUSD they are its text and nothing else.
TEST(ResultLines, QuotedUssdTextIsOneResult) {
    struct Row {
        const char* name;
        std::string chunk;
        std::vector<std::string> results;
    };
    // In ringLine the first line leaves the quote open, so "1 RING tones" is taken in, and the
    // line ending in "15" closes it; the "RING" after that stands alone. "+CUSD: 4" opens no quote
    // and ends with its own line. The quotes around "Top" do not close the text, and a text that
    // is never closed takes everything to the end of the chunk.
    const std::vector<Row> rows = {
        {"ringLine",
         "\r\n+CUSD: 1,\"Tones\r\n1 RING tones\r\n2 Back\",15\r\n\r\nRING\r\n",
         {"+CUSD: 1,\"Tones\r\n1 RING tones\r\n2 Back\",15\r\n\r\n", "RING\r\n"}},
        {"finalResultLines",
         "\r\n+CUSD: 1,\"Menu\r\nOK\r\nERROR\r\n\",15\r\n",
         {"+CUSD: 1,\"Menu\r\nOK\r\nERROR\r\n\",15\r\n"}},
        {"messageIndication",
         "\r\n+CUSD: 0,\"Got\r\n+CMTI: SM,3\r\n\",15\r\n\r\n+CSQ: 20,99\r\n",
         {"+CUSD: 0,\"Got\r\n+CMTI: SM,3\r\n\",15\r\n\r\n", "+CSQ: 20,99\r\n"}},
        {"lineFeedsOnly", "\n+CUSD: 1,\"1 RING\n2 OK\",15\n", {"+CUSD: 1,\"1 RING\n2 OK\",15\n"}},
        {"closedOnOneLine", "\r\n+CUSD: 0,\"RING\",15\r\n\r\nRING\r\n", {"+CUSD: 0,\"RING\",15\r\n\r\n", "RING\r\n"}},
        {"noQuote", "\r\n+CUSD: 4\r\n\r\nRING\r\n", {"+CUSD: 4\r\n\r\n", "RING\r\n"}},
        {"quotesInsideTheText",
         "\r\n+CUSD: 1,\"Offers\r\n1 \"Top\" RING\r\n2 Back\",15\r\n\r\nRING\r\n",
         {"+CUSD: 1,\"Offers\r\n1 \"Top\" RING\r\n2 Back\",15\r\n\r\n", "RING\r\n"}},
        {"neverClosedRunsToTheEnd", "\r\n+CUSD: 1,\"1 RING\r\n2 OK\r\n", {"+CUSD: 1,\"1 RING\r\n2 OK\r\n"}},
    };
    for (const auto& row : rows) {
        const auto results = splitResults(row.chunk);
        EXPECT_EQ(std::vector<std::string>(results.begin(), results.end()), row.results) << row.name;
    }
}

TEST(ChunkAssembler, OpenUssdTextWaitsForItsClosingQuote) {
    // Its middle lines would start a ringing or pass for a final result if a cut made them stand
    // alone.
    const std::string answer = "\r\n+CUSD: 1,\"Tones\r\n1 RING tones\r\n2 OK\",15\r\n";
    for (std::size_t cut = 1; cut < answer.size(); ++cut) {
        ChunkAssembler assembler(kLongestHeldResult);
        std::vector<std::string> got;
        // The extra "RING" shows that the answer was finished before it: were the quote still
        // taken as open, the ring would be swallowed as menu text.
        for (const auto& piece : {answer.substr(0, cut), answer.substr(cut), std::string("\r\nRING\r\n")}) {
            if (auto text = assembler.feed(piece)) {
                // Texts are split and collected across all deliveries, so the check holds however
                // many texts the assembler makes of the pieces.
                for (const auto result : splitResults(*text)) got.emplace_back(result);
            }
        }
        EXPECT_EQ(got, (std::vector<std::string>{"+CUSD: 1,\"Tones\r\n1 RING tones\r\n2 OK\",15\r\n", "RING\r\n"}))
            << "cut at " << cut;
    }
    // A quote that never closes is let go at the limit, not held for ever.
    ChunkAssembler assembler(64);
    // This first part is 18 bytes long, below the limit of 64, so it is held.
    EXPECT_FALSE(assembler.feed("\r\n+CUSD: 1,\"Menu\r\n"));
    // The 70 letters alone go beyond 64, so everything held is handed on although the quote is
    // still open.
    EXPECT_TRUE(assembler.feed(std::string(70, 'x') + "\r\n"));
    EXPECT_EQ(assembler.pending(), "");
}

// Puts the dispatcher between a recording frame, a real status model and a fake SMS parser. The
// setting is read through a lambda, so a test can change autoLoad between two chunks.
struct DispatchFixture : ::testing::Test {
    RecordingFrame frame;
    status::StatusModel model{frame};
    FakeSms sms;
    int autoLoad = 1;
    UnsolicitedDispatcher dispatcher{frame, &model, &sms, [this] { return autoLoad; }};
    std::vector<std::pair<unsigned, std::string>> hints;

    void SetUp() override {
        frame.views = [this](unsigned hint, const status::HintText& text) {
            // The characters belong to a string local to route(), so the hint is copied here and
            // not kept as a pointer.
            hints.emplace_back(hint, std::string(text.text, static_cast<std::size_t>(text.count)));
            model.onUpdate(hint, &text);
        };
    }
    void send(const std::string& chunk) { dispatcher.onPortData(chunk.data(), chunk.size()); }
};

TEST_F(DispatchFixture, SignalChunkMakesOneHintAndDrivesTheModel) {
    send("\r\n^SYSINFO:2,3,0,15,1\r\n");
    send("\r\n+COPS: 0,2,\"46000\",2\r\n");
    send("\r\n+CSQ: 150,99\r\n\r\nOK\r\n");
    // Three chunks make two hints: "^SYSINFO" reaches the model as a status notification, not
    // through the views, and "OK" selects no receiver.
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].first, status::HintOperator);
    EXPECT_EQ(hints[1], std::make_pair(unsigned(status::HintSignalQuality), std::string("+CSQ: 150,99\r\n\r\n")));
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"pane3=(TD-SCDMA)", "sync=1", "pane1= ",
                                                           "pane3=中国移动(TD-SCDMA)", "signal=163"}));
}

TEST_F(DispatchFixture, SplitResultReachesTheModelWhole) {
    send("\r\n^SYSINFO:2,3,0,1");
    // "^SYSINFO:2,3,0,1" already looks like a result, but with a last field of 1 where 15 is
    // meant. Nothing may reach the model until the line break shows that the field is complete.
    EXPECT_TRUE(frame.calls.empty());
    send("5,1\r\n");
    EXPECT_EQ(model.texts().systemMode, u"TD-SCDMA模式");
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"pane3=(TD-SCDMA)", "sync=1", "pane1= "}));
}

// Keeps the index of each stored message in the order told. The other callbacks do nothing, and
// the empty sender label means that no label is added to a box.
struct CountingListener : IArrivalListener {
    std::vector<int> stored;
    void onStoredMessage(const StoredMessageRef& ref) override { stored.push_back(ref.index); }
    void onDeliveredMessage(const SmsRecord&) override {}
    void onIncomingCall(std::string_view) override {}
    void onCallEnded() override {}
    std::u16string senderLabel(std::u16string_view) override { return {}; }
};

// 200 new messages at once, as a card sends them after the network held
// them: every one is told, in order, however the port cuts the bytes.
TEST_F(DispatchFixture, ABurstOfIndicationsLosesNone) {
    CountingListener listener;
    dispatcher.setArrivalListener(&listener);
    std::string burst;
    std::vector<int> expected;
    for (int i = 1; i <= 200; ++i) {
        burst += "\r\n+CMTI: \"SM\"," + std::to_string(i) + "\r\n";
        expected.push_back(i);
    }
    // The burst is 3692 bytes long. It goes in whole, then in 4 pieces of up to 1000 bytes, then
    // in 12 of up to 333, so that many cuts fall inside an indication and not between two.
    for (const std::size_t piece : {burst.size(), std::size_t{1000}, std::size_t{333}}) {
        listener.stored.clear();
        for (std::size_t at = 0; at < burst.size(); at += piece) send(burst.substr(at, piece));
        EXPECT_EQ(listener.stored, expected) << "pieces of " << piece;
    }
    // One result longer than the old 1,024-byte buffer reaches its receiver whole.
    send("\r\n+CSQ: 20,99" + std::string(1100, ' ') + "\r\n");
    // The indications before it made no hints, so this is the only one.
    ASSERT_EQ(hints.size(), 1u);
    // 11 characters of "+CSQ: 20,99", 1100 spaces and the 2 bytes of the line break make 1113; the
    // break in front is not part of the result.
    EXPECT_EQ(hints[0].second.size(), 1113u);
}

TEST_F(DispatchFixture, EveryResultOfAChunkRunsInOrderAndTheNewestWins) {
    send("\r\n^SYSINFO:2,3,0,15,1\r\n\r\n^SYSINFO:2,2,0,3,0\r\n\r\n+CSQ: 25,99\r\n\r\n+CSQ: 5,99\r\n");
    // The model's texts show only the newest result of each kind; the recorded calls further down
    // show that the earlier ones were run too and not skipped.
    EXPECT_EQ(model.texts().systemMode, u"GSM/GPRS模式");
    EXPECT_EQ(model.texts().serviceDomain, u"仅PS服务");
    EXPECT_EQ(model.texts().simState, u"USIM卡状态无效");
    EXPECT_EQ(model.texts().signal, u" 5");
    // The valid SIM then the invalid one: the loss is announced; the later
    // +CSQ is read on the GSM scale the second ^SYSINFO chose.
    EXPECT_EQ(frame.described(),
              (std::vector<std::string>{"pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=(GSM)", "sync=0",
                                        "pane1=SIM卡不存在或者不可用，相关业务将被禁止", "signal=164", "signal=161"}));
}

TEST_F(DispatchFixture, CallThatEndsAndRingsAgainInOneChunkKeepsRinging) {
    // The order decides the outcome: the stop falls between two starts. If the chunk's flags were
    // merged and run once, starting before stopping, the phone would end up idle while a call
    // still rings.
    send("\r\nRING\r\n\r\nNO CARRIER\r\n\r\nRING\r\n");
    EXPECT_TRUE(dispatcher.ringing().isRinging());
}

TEST_F(DispatchFixture, UssdMenuLinesStartNothing) {
    // The quote is still open at the end of this delivery, so nothing is dispatched yet.
    send("\r\n+CUSD: 1,\"Tones\r\n1 RING tones\r\n");
    // Taken alone, these lines would start the ringing, announce a message, send a signal hint and
    // stop the ringing; the quote before ",15" closes the text that holds them all.
    send("+CLIP: menu\r\n+CMTI: SM,3\r\n+CSQ: 1,99\r\nNO CARRIER\",15\r\n");
    EXPECT_FALSE(dispatcher.ringing().isRinging());
    EXPECT_EQ(frame.described(), std::vector<std::string>{});
    EXPECT_TRUE(hints.empty());
    // A real "RING" afterwards shows that the closed answer no longer holds anything back.
    send("\r\nRING\r\n");
    EXPECT_TRUE(dispatcher.ringing().isRinging());
}

TEST_F(DispatchFixture, RingBlinksOnceAndNoCarrierRestoresTheIcon) {
    send("\r\nRING\r\n");
    // Both results select the ringing again, but the expected list has a single "ringing=start",
    // since start() returns early while a call rings.
    send("\r\n+CLIP: \"13800138000\",129\r\n\r\nRING\r\n");
    dispatcher.ringing().onBlinkTimer();
    dispatcher.ringing().onBlinkTimer();
    dispatcher.ringing().onBlinkTimer();
    send("\r\nNO CARRIER\r\n");
    // The second "NO CARRIER" finds the ringing idle, so it neither blanks the pane nor sets the
    // icon again.
    send("\r\nNO CARRIER\r\n");
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"ringing=start", "tray=158", "tray=179", "tray=158", "pane1= ",
                                                           "ringing=stop", "tray=158"}));
    EXPECT_FALSE(dispatcher.ringing().isRinging());
    // Three ticks were counted; the reset gives the next call the same sequence of icons.
    EXPECT_EQ(dispatcher.ringing().blinkCount(), 0);
}

TEST_F(DispatchFixture, CallEndedIndicationStopsRingingAndReachesTheModel) {
    // An icon other than the frame's initial 158 shows that the remembered one is restored and not
    // a fixed one.
    frame.currentTrayIcon = 128;
    send("\r\nRING\r\n");
    dispatcher.ringing().onBlinkTimer();
    // The second tick leaves the ringing icon in place, so the stop has something to undo.
    dispatcher.ringing().onBlinkTimer();
    // Drops the calls made by the start and the ticks, leaving only those of the stop to compare.
    frame.calls.clear();
    send("\r\n+SIND: 6\r\n");
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"pane1= ", "ringing=stop", "tray=128"}));
}

TEST_F(DispatchFixture, NewMessageIndexFollowsAutoLoad) {
    struct Row {
        const char* name;
        int autoLoad;
        bool exists;
        bool hidden;
        std::vector<std::string> calls;
    };
    // With loading off, by 0 or by 2, only the notice appears, and it stays. With loading on, a
    // missing or hidden window first gets 32773; a visible one goes straight to 32785. The pane is
    // blanked at the end in all three loading cases.
    const std::vector<Row> rows = {
        {"autoLoadOff", 0, true, false, {"pane1=收到新短信"}},
        {"autoLoadTwo", 2, false, false, {"pane1=收到新短信"}},
        {"noWindowOpensThenLoads", 1, false, false, {"pane1=收到新短信", "command=32773", "info=32785", "pane1= "}},
        {"hiddenWindowShownThenLoads", 1, true, true, {"pane1=收到新短信", "command=32773", "info=32785", "pane1= "}},
        {"visibleWindowLoads", 1, true, false, {"pane1=收到新短信", "info=32785", "pane1= "}},
    };
    for (const auto& row : rows) {
        frame.calls.clear();
        autoLoad = row.autoLoad;
        frame.infoExists = row.exists;
        frame.infoHidden = row.hidden;
        // Stands in for the window opening on the command. The dispatcher asks for the window a
        // second time after sending it, and only these flags make that answer yes.
        frame.onCommand = [this](unsigned) { frame.infoExists = true, frame.infoHidden = false; };
        send("\r\n+CMTI: \"SM\",3\r\n");
        EXPECT_EQ(frame.described(), row.calls) << row.name;
    }
}

TEST_F(DispatchFixture, WindowThatDoesNotOpenGetsNoLoadCommand) {
    // No onCommand is set here, so infoExists stays false after 32773 and the load command is left
    // out; the pane is blanked all the same.
    send("\r\n+CMTI: \"SM\",3\r\n");
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"pane1=收到新短信", "command=32773", "pane1= "}));
}

// A message's header reached the dispatcher just before a command and its
// PDU came inside that command's reply: the exchange hands the PDU back, the
// message is read whole once, and the next message is not paired with a
// stale header.
TEST_F(DispatchFixture, AMessageSplitAroundACommandArrivesWhole) {
    // The example delivery of the dreamfabric.com/sms PDU tutorial.
    const std::string pdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
    sms.text = u"hellohello";
    // The header alone is held, because its PDU line is still due.
    send("\r\n+CMT: ,27\r\n");
    link::test::FakePort port;
    port.opened = true;
    // The PDU line comes ahead of the command's own reply, as if it had arrived while the exchange
    // was waiting.
    port.replies = {{"AT+CPMS=?\r\n", {pdu + "\r\n\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n\r\nOK\r\n"}}};
    const auto result = atlink::exchange(port, "AT+CPMS=?\r\n", atlink::ExchangeBudget{});
    // The reply holds only the command's answer, without the PDU line.
    EXPECT_EQ(result.reply, "\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n\r\nOK\r\n");
    // The returned bytes complete the header held since the first send, so the parser gets header
    // and PDU as one result.
    send(port.handedBack);
    // A second, unbroken message: two equal entries below mean that each header was paired with
    // its own PDU and that nothing stale was left over.
    send("\r\n+CMT: ,27\r\n" + pdu + "\r\n");
    EXPECT_EQ(sms.parsed,
              (std::vector<std::string>{"cmt:+CMT: ,27\r\n" + pdu + "\r\n", "cmt:+CMT: ,27\r\n" + pdu + "\r\n"}));
}

TEST_F(DispatchFixture, DeliveredMessagesAndReportsShowBoxes) {
    struct Row {
        const char* name;
        std::string chunk;
        std::u16string address;
        std::u16string text;
        std::vector<std::string> calls;
    };
    // The fake parser supplies address and text, so the PDU digits in the chunk have no bearing on
    // the boxes. For reports the text is the status: "00" gives 已发送至, "45" gives 未发送至, and an
    // empty one gives no box.
    const std::vector<Row> rows = {
        {"delivered", "\r\n+CMT: ,24\r\n0891\r\n", u"13800138000", u"你好", {"box=收到新短信: 你好"}},
        {"deliveredEmptyBody", "\r\n+CMT: ,24\r\n0891\r\n", u"13800138000", u"", {}},
        {"reportDelivered", "\r\n+CDS: 25\r\n0891\r\n", u"13800138000", u"00", {"box=已发送至：13800138000"}},
        {"reportFailed", "\r\n+CDS: 25\r\n0891\r\n", u"13800138000", u"45", {"box=未发送至：13800138000"}},
        {"reportWithoutStatus", "\r\n+CDS: 25\r\n0891\r\n", u"13800138000", u"", {}},
    };
    for (const auto& row : rows) {
        frame.calls.clear();
        // Emptied so that the size check counts this row's parser calls only, which must be one
        // even where no box appears.
        sms.parsed.clear();
        sms.address = row.address;
        sms.text = row.text;
        send(row.chunk);
        EXPECT_EQ(frame.described(), row.calls) << row.name;
        ASSERT_EQ(sms.parsed.size(), 1u) << row.name;
        // Four characters of tag are cut from the parser's entry and the leading line break from
        // the chunk, because a result begins after the breaks in front of it.
        EXPECT_EQ(sms.parsed[0].substr(4), row.chunk.substr(2)) << row.name;
    }
}

TEST_F(DispatchFixture, MissingReceiversAreSkipped) {
    // With no setting function the new-message handling ends after the notice, just as when
    // loading is off.
    UnsolicitedDispatcher bare{frame, nullptr, nullptr, nullptr};
    // "+CDS: 25" is followed by a line that is not hex, so it does not take "+CMTI" as its body.
    // The indication stays a result of its own and makes the one recorded call.
    const std::string chunk = "\r\n+CMT: ,24\r\n0891\r\n^SYSINFO:2,3,0,15,1\r\n+CDS: 25\r\n+CMTI: \"SM\",1\r\n";
    bare.onPortData(chunk.data(), chunk.size());
    // A null pointer is ignored before the assembler sees it, so it adds no call.
    bare.onPortData(nullptr, 0);
    EXPECT_EQ(frame.described(), (std::vector<std::string>{"pane1=收到新短信"}));
    EXPECT_TRUE(sms.parsed.empty());
}

} // namespace
} // namespace korven::dispatch::test

namespace korven::dispatch::test {
namespace {

TEST(ArrivalLines, StoredMessageAndCallerAreTakenFromTheirLines) {
    // A null storage marks lines that must give no reference: index 0, no index at all, or a
    // number too large to hold.
    struct Ref {
        const char* line;
        const char* storage;  // null: no reference
        int index;
    } refs[] = {
        {"+CMTI: \"SM\",7\r\n", "SM", 7},
        {"+CMTI: \"ME\", 12", "ME", 12},
        {"+CMTI: \"SM\",0", nullptr, 0},
        {"+CMTI: \"SM\"", nullptr, 0},
        {"+CMTI: \"SM\",99999999999999999999", nullptr, 0},
        {"+CMTI: \"S\x1bM$(x)\",3", "SM", 3},  // only the letters of a storage name
    };
    for (const auto& r : refs) {
        const auto ref = storedMessageRef(r.line);
        // Asserted before ref is used, so a missing reference ends the test here and is not
        // dereferenced below.
        ASSERT_EQ(ref.has_value(), r.storage != nullptr) << r.line;
        if (!ref) continue;
        EXPECT_EQ(ref->storage, r.storage);
        EXPECT_EQ(ref->index, r.index);
    }
    // The leading plus is kept as part of the number.
    EXPECT_EQ(callerNumber("+CLIP: \"+8613800138000\",145,,,,0\r\n"), "+8613800138000");
    EXPECT_EQ(callerNumber("+CLIP: \"\",128"), "");
    // The number ends at the first character that cannot belong to it, so "12;rm" gives "12".
    EXPECT_EQ(callerNumber("+CLIP: \"12;rm\",129"), "12");
    // onRinging passes plain rings through the same function, so a line without a number must give
    // an empty text.
    EXPECT_EQ(callerNumber("RING"), "");
}

}  // namespace
}  // namespace korven::dispatch::test
