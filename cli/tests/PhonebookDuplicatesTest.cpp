// korvenctl phonebook duplicates against the simulated card: the card's
// memory, its SIM and a backup file's computer entries, read as a user runs
// it, at more than one line timing.
#include <fstream>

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

// Checks how korvenctl groups phonebook entries that look like one person, as JSON and as plain
// text. cardState puts three entries each into me and sim1: Zhang Wei matches by name in different
// case, Wang Fang and Mum share a number once +86 is set aside, and the two Li Na have different
// numbers and must stay apart. The fixture starts a card with this state and sets its pace before
// each test. The second test adds a computer entry from a backup file that joins one of the Li Na.
nlohmann::json cardState() {
    return {{"card", {{"mmiText", "ver2,01"}}},  // SIM1 only
            {"phonebook",
             {{"me",
               {{"entries",
                 {{{"index", 1}, {"name", "Zhang Wei"}, {"mobile", "13800138000"}, {"office", "01062345678"}},
                  {{"index", 2}, {"name", "Li Na"}, {"mobile", "13900000001"}},
                  {{"index", 3}, {"name", "Wang Fang"}, {"mobile", "+8613600000000"}}}}}},
              {"sim1",
               {{"entries",
                 {{{"index", 1}, {"name", "zhang wei"}, {"number", "+8613800138000"}},
                  {{"index", 2}, {"name", "Li Na"}, {"number", "13900000002"}},  // another Li Na
                  {{"index", 3}, {"name", "Mum"}, {"number", "13600000000"}}}}}}}}};
}

class PhonebookDuplicates : public ::testing::TestWithParam<CardPace> {
protected:
    void SetUp() override {
        CardOptions options;
        options.state = cardState();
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

// Joins storage and index without a separator: sm11 is entry 1 of sm1, and sm13 is its entry 3.
std::vector<std::string> placesOf(const nlohmann::json& group) {
    std::vector<std::string> out;
    for (const auto& e : group["entries"])
        out.push_back(e["storage"].get<std::string>() + std::to_string(e["index"].get<int>()));
    return out;
}

TEST_P(PhonebookDuplicates, ListsEachPersonKeptTwiceWithWhereEachCopyIs) {
    const auto run = korvenctl({"--json", "phonebook", "duplicates"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["groups"].size(), 2u) << run.out;
    EXPECT_EQ(report["groups"][0]["reason"], "name");
    EXPECT_EQ(placesOf(report["groups"][0]), (std::vector<std::string>{"me1", "sm11"}));
    EXPECT_EQ(report["groups"][1]["reason"], "numbers");
    EXPECT_EQ(placesOf(report["groups"][1]), (std::vector<std::string>{"me3", "sm13"}));
    // The names differ, so the number alone made this group: +8613600000000 against 13600000000.
    EXPECT_EQ(report["groups"][1]["entries"][1]["name"], "Mum");

    const auto plain = korvenctl({"phonebook", "duplicates"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // Each copy is printed with its own spelling and number form, not with the form used for
    // comparing.
    EXPECT_NE(plain.out.find("2 duplicate groups among 6 entries\n1 (same name):\n  me      1  Zhang Wei  13800138000  "
                             "office=01062345678\n  sm1     1  zhang wei  +8613800138000\n"),
              std::string::npos)
        << plain.out;
}

TEST_P(PhonebookDuplicates, TheComputersEntriesOfABackupCountToo) {
    // A card as a phone exports it, imported into a backup file's computer entries.
    const std::string vcf = (dir.path() / "li.vcf").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // korvenctl reads it. Without spaces and +86 the number is 13900000002, that of sm1 entry 2;
    // the number of me entry 2 ends in 1.
    std::ofstream(vcf) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Li;Na;;;\r\nFN:Li Na\r\nTEL;TYPE=CELL:+86 139 0000 0002\r\n"
                          "END:VCARD\r\n";
    const std::string msf = (dir.path() / "pc.msf").string();
    ASSERT_EQ(korvenctl({"phonebook", "import", vcf, "--storage", "pc", "--to", msf}).exitCode, 0);
    const auto run = korvenctl({"--json", "phonebook", "duplicates", "--msf", msf});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json groups = nlohmann::json::parse(run.out)["groups"];
    ASSERT_EQ(groups.size(), 3u) << run.out;
    // The new group comes first, and me2 is not in it: same name, other number.
    EXPECT_EQ(placesOf(groups[0]), (std::vector<std::string>{"pc1", "sm12"}));

    // A backup that is not there is a failed run with exit code 1; a surplus argument is a usage
    // error with exit code 2.
    EXPECT_EQ(korvenctl({"phonebook", "duplicates", "--msf", (dir.path() / "none.msf").string()}).exitCode, 1);
    EXPECT_EQ(korvenctl({"phonebook", "duplicates", "extra"}).exitCode, 2);
}

// The pace's name becomes the test's suffix, where GoogleTest wants letters, digits or underscores
// and no name twice.
INSTANTIATE_TEST_SUITE_P(Paces, PhonebookDuplicates,
                         ::testing::Values(cardsim::testkit::kCardPaces[0], cardsim::testkit::kCardPaces[3]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven::cli
