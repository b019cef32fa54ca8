// Every korvenctl command that changes the card, run as a user runs it, at
// each line timing: slow and fast lines and replies that come late. Each must
// do its work once, completely, and say so; the card's records afterwards are
// what the commands asked for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::CardPace;
using cardsim::testkit::korvenctl;
using cardsim::testkit::KorvenctlRun;
using cardsim::testkit::SimulatedCard;
using nlohmann::json;

// Runs a chain of korvenctl commands on one simulated card and compares the card's records with
// what was asked. cardState gives the start: one group, two entries in me, one in sim1 and one
// memo. count reads the card's state afresh after a command, while expectDone checks the exit code
// and the JSON report. The steps build on each other, so adding or moving one changes the numbers
// expected later.
json cardState() {
    return {{"card", {{"mmiText", "ver2,01"}}},  // SIM1 only
            {"groups", {{"entries", {{{"id", 1}, {"name", "家人"}}}}}},
            {"phonebook",
             {{"me",
               {{"entries",
                 {{{"index", 1}, {"name", "张三"}, {"mobile", "13800138000"}, {"home", "021"}},
                  {{"index", 2}, {"name", "Anna"}, {"mobile", "555"}}}}}},
              {"sim1", {{"capacity", 10}, {"entries", {{{"index", 1}, {"name", "Bob"}, {"number", "1"}}}}}}}},
            {"memos",
             {{"entries",
               {{{"index", 1},
                 {"cycle", 1},
                 {"alarm", {2027, 3, 1, 9, 0}},
                 {"start", {2027, 3, 1, 0, 0}},
                 {"end", {2027, 3, 1, 0, 0}},
                 {"title", "A"}}}}}}};
}

// A missing path counts as 0, so the test fails on the number instead of on an access to a value
// that is not there.
std::size_t count(SimulatedCard& card, const json::json_pointer& at) {
    const json state = card.state();
    return state.contains(at) ? state[at].size() : 0;
}

class PacedCommands : public ::testing::TestWithParam<CardPace> {};

TEST_P(PacedCommands, EachChangeIsMadeOnceAndReported) {
    CardOptions options;
    options.state = cardState();
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(cardsim::testkit::pace(card, GetParam())) << card.error();
    const auto me = "/phonebook/me/entries"_json_pointer;
    const auto sim1 = "/phonebook/sim1/entries"_json_pointer;

    // The report must be a JSON object or array, so a command that prints something else fails
    // even with exit code 0.
    const auto expectDone = [](const KorvenctlRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(run.report.is_object() || run.report.is_array()) << run.out;
    };

    expectDone(
        korvenctl(card, {"phonebook", "add", "--storage", "sm1", "--name", "Zoë", "--mobile", "+8613600000000"}));
    EXPECT_EQ(count(card, sim1), 2u);
    expectDone(
        korvenctl(card, {"phonebook", "add", "--storage", "me", "--name", "李四", "--mobile", "139", "--group", "1"}));
    EXPECT_EQ(count(card, me), 3u);
    // Entry 2 is Anna, which leaves 张三 and 李四 for the copy below.
    expectDone(korvenctl(card, {"phonebook", "delete", "--storage", "me", "2"}));
    EXPECT_EQ(count(card, me), 2u);

    // 张三 has two numbers: two SIM entries; 李四 one.
    const KorvenctlRun copied = korvenctl(card, {"phonebook", "copy", "--from", "me", "--to", "sm1"});
    expectDone(copied);
    // The default -1 cannot pass for a real count if the field is absent. sim1 then holds Bob, Zoë
    // and the three copies, 5 of its 10 places.
    EXPECT_EQ(copied.report.value("written", -1), 3) << copied.out;
    EXPECT_EQ(count(card, sim1), 5u);

    expectDone(korvenctl(card, {"groups", "add", "Friends"}));
    EXPECT_EQ(count(card, "/groups/entries"_json_pointer), 2u);
    expectDone(korvenctl(card, {"memo", "add", "--title", "Dentist", "--start", "2027-01-04 09:30"}));
    EXPECT_EQ(count(card, "/memos/entries"_json_pointer), 2u);

    // A text of three parts goes out as three.
    const KorvenctlRun sent = korvenctl(card, {"sms", "send", "+8613800138000", std::string(400, 'x')});
    expectDone(sent);
    EXPECT_EQ(sent.report.value("parts", -1), 3) << sent.out;

    // What is on the card now comes back whole.
    korven::test::TempDir dir;
    const std::string file = (dir.path() / "card.msf").string();
    const KorvenctlRun saved = korvenctl(card, {"backup", "save", file});
    expectDone(saved);
    EXPECT_EQ(saved.report.value("ok", false), true) << saved.out;
    // Two entries in me and five in sim1 make 7.
    EXPECT_EQ(saved.report.value("phonebook", -1), 7) << saved.out;
    const KorvenctlRun listed = korvenctl(card, {"phonebook", "list", "--storage", "sm1"});
    expectDone(listed);
    // The list has one element for the one storage asked for, with its entries inside.
    ASSERT_EQ(listed.report.size(), 1u) << listed.out;
    EXPECT_EQ(listed.report[0]["entries"].size(), 5u) << listed.out;
}

INSTANTIATE_TEST_SUITE_P(Lines, PacedCommands, ::testing::ValuesIn(cardsim::testkit::kCardPaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven::cli
