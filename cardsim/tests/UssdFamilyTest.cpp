// The simulated card's USSD: the OK at once, the network's answer later in
// the form the state asks for, the menu's session, and what ends it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cardsim/families/UssdFamily.h"

namespace korven::cardsim {
namespace {

// Stands in for the line and the clock. Immediate bytes collect in `now`; delayed answers are kept
// as uncalled functions and their delay is ignored, so a test decides when they fall due and never
// has to sleep.
struct Output final : CardOutput {
    std::string now;
    std::vector<std::function<std::string()>> later;
    void unsolicited(const std::string& bytes) override { now += bytes; }
    void expectText(std::function<std::string(const std::string&, bool)>) override {}
    void saveState() override {}
    void unsolicitedLater(int, std::function<std::string()> produce) override { later.push_back(std::move(produce)); }
    // What the card sends once every pending answer is due.
    std::string due() {
        // The queue is emptied before the functions run, so each answer is produced once, and one
        // queued meanwhile would wait for the next call.
        std::string all;
        for (auto& produce : std::exchange(later, {})) all += produce();
        return all;
    }
};

// The family, context and output persist across the calls of one test, so a session opened by one
// command is seen by the next. The fallback texts make an unhandled line or control word show up
// in a comparison.
struct Card : ::testing::Test {
    UssdFamily family;
    CardContext card;
    Output out;
    std::string at(std::string_view line) { return family.handle(line, card, out).value_or("<not handled>"); }
    std::string ctl(const std::vector<std::string>& words) {
        return family.control(words, card, out).value_or("<none>");
    }
};

TEST_F(Card, AnswersInEachForm) {
    struct Row {
        const char* name;
        std::vector<std::string> setup;
        const char* charset;
        std::string answer;
    };
    // Packed text puts 7-bit characters into bytes: "Hello" is 35 bits, so 5 bytes. "1234567" is
    // 49 bits in 7 bytes, leaving 7 spare bits that are filled with CR (0D), hence the last byte
    // 1A; zero bits there would read as an eighth character, "@". The "ucs2:15" form sends the
    // same hex as "ucs2" but reports 15 instead of 72.
    const Row rows[] = {
        {"textInGsm", {"ussd-code", "*1#", "text", "Balance", "5$"}, "GSM", "\r\n+CUSD: 0,\"Balance 5$\",15\r\n"},
        {"textInUcs2", {"ussd-code", "*1#", "text", "Hi"}, "UCS2", "\r\n+CUSD: 0,\"00480069\",15\r\n"},
        {"packed", {"ussd-code", "*1#", "packed", "Hello"}, "GSM", "\r\n+CUSD: 0,\"C8329BFD06\",15\r\n"},
        {"packedCrPad", {"ussd-code", "*1#", "packed", "1234567"}, "GSM", "\r\n+CUSD: 0,\"31D98C56B3DD1A\",15\r\n"},
        {"unpacked", {"ussd-code", "*1#", "unpacked", "Hi"}, "GSM", "\r\n+CUSD: 0,\"4869\",15\r\n"},
        {"ucs2", {"ussd-code", "*1#", "ucs2", "余额"}, "GSM", "\r\n+CUSD: 0,\"4F59989D\",72\r\n"},
        {"ucs2UnderDcs15", {"ussd-code", "*1#", "ucs2:15", "余额"}, "GSM", "\r\n+CUSD: 0,\"4F59989D\",15\r\n"},
        {"terminated", {"ussd-result", "*1#", "terminated"}, "GSM", "\r\n+CUSD: 2\r\n"},
        {"error", {"ussd-result", "*1#", "error"}, "GSM", "\r\n+CUSD: 4\r\n"},
        {"timeout", {"ussd-result", "*1#", "timeout"}, "GSM", "\r\n+CUSD: 5\r\n"},
        {"unknownCode", {"ussd-remove", "*100#"}, "GSM", "\r\n+CUSD: 4\r\n"},
    };
    for (const auto& row : rows) {
        // A fresh family for each row keeps codes and open sessions from carrying over.
        UssdFamily fresh;
        card.charset = row.charset;
        const auto set = fresh.control(row.setup, card, out);
        ASSERT_TRUE(set && !set->starts_with("usage")) << row.name;
        const std::string code = row.setup[1];
        // Under UCS2 the code has to be sent as hex too: "*1#" is 002A, 0031, 0023.
        const std::string request =
            card.charset == "UCS2" ? "AT+CUSD=1,\"002A00310023\",15" : "AT+CUSD=1,\"" + code + "\",15";
        EXPECT_EQ(fresh.handle(request, card, out), "\r\nOK\r\n") << row.name;
        EXPECT_EQ(out.due(), row.answer) << row.name;
    }
}

TEST_F(Card, MenuWaitsForTheReply) {
    EXPECT_EQ(at("AT+CUSD=1,\"*200#\",15"), "\r\nOK\r\n");
    // Status 1 means the network expects a reply, so the "2" sent next is taken as a menu choice,
    // not as a code of its own.
    EXPECT_EQ(out.due(), "\r\n+CUSD: 1,\"1 Balance\n2 Bonus\",15\r\n");
    EXPECT_EQ(ctl({"ussd-session"}), "open");
    EXPECT_EQ(at("AT+CUSD=1,\"2\",15"), "\r\nOK\r\n");
    EXPECT_EQ(out.due(), "\r\n+CUSD: 0,\"C2B7BB3ED781623018A82904\",15\r\n");  // "Bonus: 100 MB" packed
    EXPECT_EQ(ctl({"ussd-session"}), "none");
    // The first choice closed the session, so the menu must be opened again before a wrong choice
    // can be tried.
    at("AT+CUSD=1,\"*200#\",15");
    out.due();
    at("AT+CUSD=1,\"9\",15");
    EXPECT_EQ(out.due(), "\r\n+CUSD: 0,\"Invalid choice\",15\r\n");
}

TEST_F(Card, OneRequestAtATimeUntilCancelled) {
    card.verboseErrors = true;
    ctl({"ussd-result", "*100#", "silent"});
    EXPECT_EQ(at("AT+CUSD=1,\"*100#\",15"), "\r\nOK\r\n");
    // A silent code queues no answer, yet the request stays pending and blocks the next one until
    // AT+CUSD=2 cancels it.
    EXPECT_TRUE(out.later.empty());
    EXPECT_EQ(at("AT+CUSD=1,\"*101#\",15"), "\r\n+CME ERROR: 3\r\n");
    EXPECT_EQ(at("AT+CUSD=2"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CUSD=1,\"*101#\",15"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CUSD=2"), "\r\nOK\r\n");
    // The function queued for *101# is still in the list and does run here; it has to notice the
    // cancel and produce nothing.
    EXPECT_EQ(out.due(), "");  // the cancelled answer never comes
}

TEST_F(Card, TheNetworkEndsAnOpenMenu) {
    at("AT+CUSD=1,\"*200#\",15");
    out.due();
    EXPECT_EQ(ctl({"ussd-end"}), "ended");
    // The notice goes out at once, so it is found in `now` and not among the delayed answers.
    EXPECT_EQ(out.now, "\r\n+CUSD: 2\r\n");
    EXPECT_EQ(ctl({"ussd-session"}), "none");
}

TEST_F(Card, RefusesMalformedRequests) {
    card.verboseErrors = true;
    // In turn: a mode above 2, a quote left open, an empty code, and a coding scheme that is not a
    // number.
    for (const char* line : {"AT+CUSD=3", "AT+CUSD=1,\"*100#", "AT+CUSD=1,\"\",15", "AT+CUSD=1,\"*100#\",x"})
        EXPECT_EQ(at(line), "\r\n+CME ERROR: 4\r\n") << line;
    card.charset = "UCS2";
    EXPECT_EQ(at("AT+CUSD=1,\"*100#\",15"), "\r\n+CME ERROR: 4\r\n");  // not UCS2 hex
    EXPECT_EQ(at("AT+CUSD=?"), "\r\n+CUSD: (0-2)\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CUSD?"), "\r\n+CUSD: 1\r\n\r\nOK\r\n");
}

TEST_F(Card, StateKeepsTheCodes) {
    ctl({"ussd-code", "*5#", "packed:0", "Five"});
    ctl({"ussd-option", "*5#", "1", "ucs2", "One"});
    nlohmann::json state;
    family.save(state);
    UssdFamily other;
    other.load(state, card);
    nlohmann::json again;
    other.save(again);
    // Saving what was loaded must give the same JSON, so no code, option or form is lost on the
    // way.
    EXPECT_EQ(state, again);
    // The 0 from "packed:0" is a real value and must not be mistaken for an absent one.
    EXPECT_EQ(state["ussd"]["codes"]["*5#"]["dcs"], 0);
    // An unknown form is refused with an exception instead of being replaced by a default.
    EXPECT_THROW(other.load(nlohmann::json{{"ussd", {{"codes", {{"*1#", {{"form", "morse"}}}}}}}}, card),
                 std::runtime_error);
}

}  // namespace
}  // namespace korven::cardsim
