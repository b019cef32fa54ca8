// A sender of more than 21 digits, as korvenctl lists it from the simulated
// card and backs it up: kept whole in the list, cut only by the backup
// file's fixed field, and then with a warning that names the number.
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

// The DELIVER of "hellohello" of the widely published worked example of the
// PDU format (service centre +27381000015), its sender replaced by an
// international number of 40 digits: 20 octets, the most an address field
// holds (23.040 clause 9.1.2.5).
const std::string kLongSender = "+8610658888123456789012345678901234567890";
const std::string kLongPdu =
    "07917283010010F5"
    "04"
    "28916801568888214365870921436587092143658709"
    "0000"
    "99309251619580"
    "0A"
    "E8329BFD4697D9EC37";
// The same example as published, a sender of 11 digits.
const std::string kShortPdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";

class LongSender : public ::testing::TestWithParam<CardPace> {
protected:
    void SetUp() override {
        CardOptions options;
        options.state = {{"card", {{"mmiText", "ver2,01"}}},
                         {"sms",
                          {{"storages",
                            {{"ME",
                              {{"capacity", 20},
                               {"messages",
                                {{{"index", 1}, {"status", 1}, {"pdu", kLongPdu}},
                                 {{"index", 2}, {"status", 1}, {"pdu", kShortPdu}}}}}}}}}}};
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

TEST_P(LongSender, ListedWhole) {
    const auto run = korvenctl({"--json", "sms", "list"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json rows = nlohmann::json::parse(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_EQ(rows[0]["address"], kLongSender);
    EXPECT_EQ(rows[0]["text"], "hellohello");
    EXPECT_EQ(rows[1]["address"], "27838890001");

    const auto plain = korvenctl({"sms", "list"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find(kLongSender + " "), std::string::npos) << plain.out;
}

TEST_P(LongSender, BackupSaysWhatItsFieldCut) {
    const std::string file = (dir.path() / "all.msf").string();
    const auto saved = korvenctl({"backup", "save", file});
    ASSERT_EQ(saved.exitCode, 0) << saved.out << saved.err;
    EXPECT_NE(saved.err.find("warning: the number " + kLongSender + " is longer than the file's field; kept as " +
                             kLongSender.substr(0, 21) + "\n"),
              std::string::npos)
        << saved.err;
    EXPECT_EQ(saved.err.find("27838890001"), std::string::npos) << saved.err;

    const auto json = korvenctl({"--json", "backup", "save", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["cutAddresses"], nlohmann::json::array({kLongSender})) << json.out;

    const auto shown = korvenctl({"--json", "backup", "show", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"" + kLongSender.substr(0, 21) + "\""), std::string::npos) << shown.out;
}

INSTANTIATE_TEST_SUITE_P(Paces, LongSender,
                         ::testing::Values(cardsim::testkit::kCardPaces[0], cardsim::testkit::kCardPaces[3]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven::cli
