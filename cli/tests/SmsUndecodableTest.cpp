// A storage holding messages the codec cannot read, as korvenctl lists and
// backs it up from the simulated card: every other message is listed, each
// bad one is a row of its own with its PDU and why, at every line timing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/ProgramRun.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::CardPace;
using cardsim::testkit::SimulatedCard;

// The DELIVER of "hellohello" from the widely published worked example of
// the PDU format, with the coding scheme and body exchanged.
std::string deliverWith(const char* dcs, const char* userData) {
    return std::string("07917283010010F5040BC87238880900F100") + dcs + "99309251619580" + userData;
}

const std::string kCompressed = deliverWith("24", "0AE8329BFD4697D9EC37FF");
const std::string kHalfUcs2 = deliverWith("08", "03004100");

class SmsUndecodable : public ::testing::TestWithParam<CardPace> {
protected:
    void SetUp() override {
        CardOptions options;
        options.state = {{"card", {{"mmiText", "ver2,01"}}},
                         {"sms",
                          {{"storages",
                            {{"ME",
                              {{"capacity", 20},
                               {"messages",
                                {{{"index", 1}, {"status", 1}, {"pdu", deliverWith("00", "0AE8329BFD4697D9EC37")}},
                                 {{"index", 2}, {"status", 1}, {"pdu", kCompressed}},
                                 {{"index", 3}, {"status", 0}, {"pdu", deliverWith("A8", "0AE8329BFD4697D9EC37")}},
                                 {{"index", 4}, {"status", 1}, {"pdu", kHalfUcs2}}}}}}}}}}};
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
        ASSERT_TRUE(cardsim::testkit::pace(*card, GetParam())) << card->error();
    }

    cardsim::testkit::ProgramRun korvenctl(const std::vector<std::string>& args) {
        return cardsim::testkit::korvenctlText(*card, args);
    }

    std::unique_ptr<SimulatedCard> card;
    korven::test::TempDir dir;
};

TEST_P(SmsUndecodable, OthersAreListedAndEachBadOneIsARowOfItsOwn) {
    const auto run = korvenctl({"--json", "sms", "list"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json rows = nlohmann::json::parse(run.out);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(rows[0]["text"], "hellohello");
    EXPECT_EQ(rows[2]["text"], "hellohello");  // a reserved coding group is the default alphabet
    EXPECT_EQ(rows[1]["index"], 2);
    EXPECT_EQ(rows[1]["undecodable"], true);
    EXPECT_EQ(rows[1]["pdu"], kCompressed);
    EXPECT_EQ(rows[1]["reason"], "compressed message (not shown)");
    EXPECT_EQ(rows[3]["pdu"], kHalfUcs2);
    EXPECT_EQ(rows[3]["reason"], "the body is not what its coding scheme says");
    EXPECT_NE(run.err.find("2 messages could not be decoded"), std::string::npos) << run.err;

    const auto plain = korvenctl({"sms", "list"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_NE(plain.out.find("#2 read   cannot decode: compressed message (not shown)  PDU " + kCompressed),
              std::string::npos)
        << plain.out;
    EXPECT_EQ(korvenctl({"sms", "list", "--strict"}).exitCode, 1);
}

TEST_P(SmsUndecodable, BackupKeepsEveryEntry) {
    const std::string file = (dir.path() / "all.msf").string();
    const auto saved = korvenctl({"--json", "backup", "save", file});
    ASSERT_EQ(saved.exitCode, 0) << saved.out << saved.err;
    const auto shown = korvenctl({"--json", "backup", "show", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    const std::string out = shown.out;
    EXPECT_NE(out.find("hellohello"), std::string::npos) << out;
    // The row names why, then as much of the PDU as a message's text holds.
    EXPECT_NE(out.find("] " + kCompressed.substr(0, 40)), std::string::npos) << out;
    EXPECT_NE(out.find("] " + kHalfUcs2.substr(0, 40)), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Paces, SmsUndecodable,
                         ::testing::Values(cardsim::testkit::kCardPaces[0], cardsim::testkit::kCardPaces[3]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven::cli
