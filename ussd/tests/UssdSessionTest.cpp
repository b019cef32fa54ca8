// The USSD dialogue without a card: what goes out for each step, what the
// answers arriving in pieces make of it, and the deadline.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ussd/UssdSession.h"

namespace korven::ussd {
namespace {

using Kind = LinkReply::Kind;
using namespace std::chrono_literals;

// The card's side of each command, in order; a command with nothing
// scripted gets silence.
class ScriptedLink final : public UssdLink {
public:
    // Replies are used up strictly in order, whatever the command, so a test must script one entry
    // for each command it expects, the character set query included. With the queue empty the call
    // returns Silent, which lets a test leave out a trailing reply.
    LinkReply send(std::string_view line) override {
        // Stored as an owned string, because the view need not outlive the call.
        sent.emplace_back(line);
        if (replies.empty()) return {Kind::Silent, {}};
        LinkReply next = replies.front();
        replies.pop_front();
        return next;
    }
    std::deque<LinkReply> replies;
    std::vector<std::string> sent;
};

const LinkReply kGsmSet{Kind::Ok, "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n"};
const LinkReply kOk{Kind::Ok, "\r\nOK\r\n"};
// Time is passed in by hand, so deadlines are tested without sleeping or reading the real clock.
const auto kStart = UssdSession::Clock::time_point{} + 1h;

// The last piece may be shorter, since substr stops at the end of the text. A piece of zero would
// loop forever.
void feedInPieces(UssdSession& session, const std::string& bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        session.onPortData(std::string_view(bytes).substr(at, piece));
}

TEST(UssdSession, AnswerThatComesAfterTheOk) {
    ScriptedLink link;
    link.replies = {kGsmSet, kOk};
    UssdSession session(link);
    ASSERT_TRUE(session.send(u"*100#", kStart));
    EXPECT_EQ(session.state(), SessionState::Waiting);
    EXPECT_EQ(session.deadline(), kStart + UssdSession::kDefaultWait);
    // Pieces of 5 bytes split both lines in the middle, so the session has to join them, and the
    // +CSQ line must be passed over. The 8 hex-coded bytes hold 64 bits, enough for nine 7-bit
    // characters: C2 gives 42, "B", and its top bit carries into "a".
    feedInPieces(session, "\r\n+CSQ: 20,99\r\n\r\n+CUSD: 0,\"C2303BEC1E977535\",15\r\n", 5);
    EXPECT_EQ(session.state(), SessionState::Finished);
    EXPECT_EQ(session.outcome(), Outcome::Answered);
    EXPECT_EQ(session.answer().text, u"Balance:5");
    EXPECT_EQ(link.sent, (std::vector<std::string>{"AT+CSCS?\r\n", "AT+CUSD=1,\"*100#\",15\r\n"}));
}

TEST(UssdSession, AnswerInsideTheReplyOfTheRequest) {
    ScriptedLink link;
    // Here the answer comes ahead of the OK in the same reply, so onPortData is never called. The
    // text is not hex and must be taken as it stands.
    link.replies = {kGsmSet, {Kind::Ok, "\r\n+CUSD: 0,\"Balance 5\",15\r\n\r\nOK\r\n"}};
    UssdSession session(link);
    session.send(u"*100#", kStart);
    EXPECT_EQ(session.outcome(), Outcome::Answered);
    EXPECT_EQ(session.answer().text, u"Balance 5");
}

TEST(UssdSession, MenuThenReplyInUcs2) {
    ScriptedLink link;
    // Each send asks for the character set again, so two sends use four replies.
    link.replies = {
        {Kind::Ok, "\r\n+CSCS: \"UCS2\"\r\n\r\nOK\r\n"}, kOk, {Kind::Ok, "\r\n+CSCS: \"UCS2\"\r\n\r\nOK\r\n"}, kOk};
    UssdSession session(link);
    session.send(u"*200#", kStart);
    session.onPortData("\r\n+CUSD: 1,\"004D0065006E0075000A0031\",15\r\n");
    EXPECT_EQ(session.state(), SessionState::ReplyWanted);
    EXPECT_EQ(session.answer().text, u"Menu\n1");
    // While the menu waits for the user no deadline runs.
    EXPECT_FALSE(session.deadline().has_value());
    session.send(u"1", kStart + 5s);
    // Under UCS2 the text goes out as four hex digits per UTF-16 unit, so "1" becomes 0031.
    EXPECT_EQ(link.sent.back(), "AT+CUSD=1,\"0031\",15\r\n");
    session.onPortData("\r\n+CUSD: 0,\"0042\",15\r\n");
    EXPECT_EQ(session.outcome(), Outcome::Answered);
    EXPECT_EQ(session.answer().text, u"B");
}

TEST(UssdSession, NoAnswerBeforeTheDeadlineCancelsTheRequest) {
    ScriptedLink link;
    link.replies = {kGsmSet, kOk, kOk};
    UssdSession session(link, 2s);
    session.send(u"*300#", kStart);
    // The deadline itself counts as expired: with a wait of 2s, 1999ms still leaves the session
    // waiting and 2000ms ends it.
    session.tick(kStart + 1999ms);
    EXPECT_EQ(session.state(), SessionState::Waiting);
    EXPECT_FALSE(session.send(u"*100#", kStart + 1999ms));  // one request at a time
    session.tick(kStart + 2s);
    EXPECT_EQ(session.outcome(), Outcome::NoAnswer);
    EXPECT_EQ(link.sent.back(), "AT+CUSD=2\r\n");
    // Query, request and cancel make three; the send refused while waiting put nothing on the
    // link.
    EXPECT_EQ(link.sent.size(), 3u);
}

TEST(UssdSession, OutcomesOfTheCardAndTheNetwork) {
    struct Row {
        const char* name;
        std::vector<LinkReply> replies;
        std::string later;
        Outcome outcome;
    };
    // A failed query does not stop the request, and silence after the request keeps the session
    // waiting, while Closed at either step ends it as CardGone.
    const Row rows[] = {
        {"refused", {kGsmSet, {Kind::Error, "\r\n+CME ERROR: 3\r\n"}}, "", Outcome::CardRefused},
        {"goneAtTheQuery", {{Kind::Closed, ""}}, "", Outcome::CardGone},
        {"goneAtTheRequest", {kGsmSet, {Kind::Closed, ""}}, "", Outcome::CardGone},
        {"queryFailsStillSends", {{Kind::Error, "\r\nERROR\r\n"}, kOk}, "\r\n+CUSD: 0,\"x\",15\r\n", Outcome::Answered},
        {"okComesLate", {kGsmSet, {Kind::Silent, ""}}, "\r\n+CUSD: 0,\"x\",15\r\n\r\nOK\r\n", Outcome::Answered},
        {"terminated", {kGsmSet, kOk}, "\r\n+CUSD: 2\r\n", Outcome::Terminated},
        // The network's last word is delivered: that is an answer.
        {"endedWithAText", {kGsmSet, kOk}, "\r\n+CUSD: 2,\"Session ended by the network\",15\r\n", Outcome::Answered},
        {"otherClient", {kGsmSet, kOk}, "\r\n+CUSD: 3\r\n", Outcome::OtherClient},
        {"notSupported", {kGsmSet, kOk}, "\r\n+CUSD: 4\r\n", Outcome::NotSupported},
        {"networkTimeout", {kGsmSet, kOk}, "\r\n+CUSD: 5\r\n", Outcome::NetworkTimeout},
    };
    for (const auto& row : rows) {
        ScriptedLink link;
        link.replies.assign(row.replies.begin(), row.replies.end());
        UssdSession session(link);
        session.send(u"*100#", kStart);
        // For rows with no later text this feeds an empty view, which must leave the outcome
        // alone.
        session.onPortData(row.later);
        EXPECT_EQ(session.outcome(), row.outcome) << row.name;
        EXPECT_NE(session.state(), SessionState::Waiting) << row.name;
    }
}

TEST(UssdSession, TextThatCannotGoLeavesTheDialogueWhereItWas) {
    ScriptedLink link;
    link.replies = {kGsmSet, kOk, kGsmSet};
    UssdSession session(link);
    session.send(u"*200#", kStart);
    session.onPortData("\r\n+CUSD: 1,\"Menu\",15\r\n");
    // The quote would close the quoted parameter early and turn the rest into a second command, so
    // the text is refused before any AT+CUSD is sent.
    session.send(u"1\";AT+CFUN=0", kStart);
    EXPECT_EQ(session.outcome(), Outcome::BadRequest);
    EXPECT_EQ(session.lastRequest().error, RequestError::Unsafe);
    EXPECT_EQ(session.state(), SessionState::ReplyWanted);
    EXPECT_EQ(session.answer().text, u"Menu");
    EXPECT_EQ(link.sent.back(), "AT+CSCS?\r\n");  // only the query went out
}

TEST(UssdSession, CancelEndsTheCardsSessionEvenOneLeftByAnotherProcess) {
    ScriptedLink link;
    link.replies = {kOk};
    UssdSession session(link);
    // Nothing was sent through this session, yet cancel still issues the command, and without a
    // character set query first.
    session.cancel();
    EXPECT_EQ(session.outcome(), Outcome::Cancelled);
    EXPECT_EQ(link.sent, std::vector<std::string>{"AT+CUSD=2\r\n"});
}

TEST(UssdCode, DialCharactersOnly) {
    EXPECT_TRUE(isUssdCode(u"*100#"));
    // Digits, star, hash and plus pass; an empty string, a quote or letters do not.
    EXPECT_TRUE(isUssdCode(u"#111*2+1#"));
    EXPECT_FALSE(isUssdCode(u""));
    EXPECT_FALSE(isUssdCode(u"*100#\""));
    EXPECT_FALSE(isUssdCode(u"balance"));
}

}  // namespace
}  // namespace korven::ussd
