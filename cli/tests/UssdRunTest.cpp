// korvenctl ussd against the simulated card at a slow and a fast line: each
// kind of answer the card gives, a menu continued by a second run, and the
// request that must not reach the card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/SimulatedCard.h"
#include "cardhost/testkit/ProgramRun.h"

namespace korven::cli {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctlPath;
using cardsim::testkit::runProgram;
using cardsim::testkit::SimulatedCard;

// Runs the real korvenctl program against a simulated card, with each test repeated at 9600 and
// 115200 baud. SetUp() starts a new card for every test and scripts the codes that must fail or
// stay silent. korvenctl() starts a separate process per call, so a menu can only continue if its
// session outlives the run that opened it. json() adds the output check, while session() asks the
// card itself, independently of what the program reports.
class UssdRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        CardOptions options;
        options.baud = GetParam();
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
        for (const auto& words : std::vector<std::vector<std::string>>{{"ussd-result", "*300#", "silent"},
                                                                       {"ussd-result", "*301#", "terminated"},
                                                                       {"ussd-result", "*400#", "error"},
                                                                       {"ussd-result", "*401#", "timeout"}})
            ASSERT_TRUE(card->ctl(words).ok);
    }

    cardsim::testkit::ProgramRun korvenctl(std::vector<std::string> args) {
        // The language is fixed because the tests compare English text. Called through json(), the
        // arguments become --lang en --json ussd ...
        args.insert(args.begin(), {"--lang", "en"});
        // Each run gets the runtime folder of this test's own card.
        return runProgram(korvenctlPath(), args, {{"XDG_RUNTIME_DIR=" + card->runtimeFolder().string()}});
    }
    nlohmann::json json(std::vector<std::string> args, int expectedExit) {
        args.insert(args.begin(), "--json");
        const auto run = korvenctl(args);
        EXPECT_EQ(run.exitCode, expectedExit) << run.out << run.err;
        // Parsing without exceptions: output that is not JSON gives a discarded value here, after
        // the check above has already reported the exit code and both streams.
        return nlohmann::json::parse(run.out, nullptr, false);
    }
    std::string session() { return card->ctl({"ussd-session"}).reply; }

    std::unique_ptr<SimulatedCard> card;
};

TEST_P(UssdRun, EachKindOfAnswer) {
    struct Row {
        const char* code;
        int exit;
        const char* status;
        const char* text;
        const char* form;
    };
    // The first three rows differ in how the card encodes its answer, but all must come out as
    // readable text. *300# is left out because it never answers and needs a deadline.
    const Row rows[] = {
        {"*100#", 0, "answered", "Your balance is 12.50 CNY.", "text"},
        {"*101#", 0, "answered", "余额 12.50 元", "ucs2Hex"},
        {"*102#", 0, "answered", "Balance 12.50 CNY", "packedHex"},
        {"*301#", 1, "terminated", "", "none"},
        {"*400#", 1, "notSupported", "", "none"},
        {"*401#", 1, "networkTimeout", "", "none"},
    };
    for (const auto& row : rows) {
        const auto j = json({"ussd", row.code}, row.exit);
        // value() falls back to "", so a missing key and an empty one both match the rows without
        // text.
        EXPECT_EQ(j.value("status", ""), row.status) << row.code << j.dump();
        EXPECT_EQ(j.value("text", ""), row.text) << row.code;
        EXPECT_EQ(j.value("form", ""), row.form) << row.code;
    }
}

TEST_P(UssdRun, MenuContinuesInTheNextRunAndCancelEndsIt) {
    auto run = korvenctl({"ussd", "*200#"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1 Balance\n2 Bonus\n");
    // The hint goes to stderr, which leaves stdout with the menu alone.
    EXPECT_NE(run.err.find("korvenctl ussd --reply TEXT"), std::string::npos) << run.err;
    EXPECT_EQ(session(), "open");

    // Nothing of a text that would break the command reaches the card.
    const auto refused = json({"ussd", "--reply", "1\";+CFUN=0"}, 2);
    EXPECT_EQ(refused.value("status", ""), "badRequest");
    EXPECT_EQ(refused.value("message", ""), "The character '\"' cannot be sent.");
    // Still open, so the refused reply neither used up nor closed the menu; the valid reply below
    // depends on that.
    EXPECT_EQ(session(), "open");

    run = korvenctl({"ussd", "--reply", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Bonus: 100 MB\n");
    EXPECT_EQ(session(), "none");

    // The reply above ended the session, so a new menu is opened to give --cancel something to
    // end.
    korvenctl({"ussd", "*200#"});
    EXPECT_EQ(json({"ussd", "--cancel"}, 0).value("status", ""), "cancelled");
    EXPECT_EQ(session(), "none");
}

TEST_P(UssdRun, NoAnswerEndsAtTheDeadlineAndFreesTheCard) {
    const auto j = json({"ussd", "*300#", "--timeout", "2"}, 1);
    EXPECT_EQ(j.value("status", ""), "noAnswer");
    EXPECT_EQ(session(), "none");  // the request was cancelled on the card
    // A request left pending would block this one; an answer shows the card is free again.
    EXPECT_EQ(json({"ussd", "*100#"}, 0).value("status", ""), "answered");
}

TEST_P(UssdRun, UsageErrors) {
    // No code, a code that is not one, two actions at once, and a zero timeout. Exit code 2 sets
    // these apart from a failed request, which gives 1.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"ussd"}, {"ussd", "balance"}, {"ussd", "*100#", "--cancel"}, {"ussd", "*100#", "--timeout", "0"}}) {
        const auto run = korvenctl(args);
        EXPECT_EQ(run.exitCode, 2) << args.back() << run.err;
    }
}

// Test names may hold only letters, digits and underscores, hence baud9600 and baud115200.
INSTANTIATE_TEST_SUITE_P(Lines, UssdRun, ::testing::Values(9600, 115200),
                         [](const auto& info) { return "baud" + std::to_string(info.param); });

}  // namespace
}  // namespace korven::cli
