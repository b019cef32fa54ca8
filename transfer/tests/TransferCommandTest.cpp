// korvenctl phonebook copy and memo sync against the simulated card.
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::transfer {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctl;
using cardsim::testkit::KorvenctlRun;
using cardsim::testkit::SimulatedCard;
using store::test::ScratchFolder;

// Returned by value, so a test can change the state before it starts a card. Slot 2 of me has two
// numbers, sim2 is full with its single entry, and sim1 is not listed.
CardOptions card() {
    CardOptions options;
    options.state = nlohmann::json::parse(R"({
      "card": {"mmiText": "ver2,03"},
      "phonebook": {"me": {"entries": [{"index": 1, "name": "Anna", "mobile": "555"},
                                       {"index": 2, "name": "张三", "mobile": "13800138000", "home": "021"}]},
                    "sim2": {"capacity": 1, "entries": [{"index": 1, "name": "Bob", "number": "1"}]}},
      "memos": {"entries": [{"index": 1, "cycle": 2, "alarm": [2027, 3, 1, 9, 0], "start": [2027, 3, 1, 0, 0],
                             "end": [2027, 3, 1, 0, 0], "title": "A"}]}
    })");
    return options;
}

TEST(TransferCommand, PhonebookCopyWritesOneSimEntryPerNumberAndReportsAFullSim) {
    SimulatedCard sim(card());
    ASSERT_TRUE(sim.started()) << sim.error();
    // The last argument picks slot 2, whose mobile and home numbers become two SIM entries:
    // written is 2 while sources is 1.
    const KorvenctlRun copied =
        korvenctl(sim, {"--lang", "zh", "phonebook", "copy", "--from", "me", "--to", "sm1", "2"});
    ASSERT_EQ(copied.exitCode, 0) << copied.report.dump();
    EXPECT_EQ(copied.report["written"], 2);
    EXPECT_EQ(copied.report["sources"], 1);
    // Read from the simulated card rather than from the report, so this checks what was stored,
    // mobile number before home number.
    const nlohmann::json onSim = sim.state()["phonebook"]["sim1"]["entries"];
    ASSERT_EQ(onSim.size(), 2u);
    EXPECT_EQ(onSim[0]["number"], "13800138000");
    EXPECT_EQ(onSim[1]["number"], "021");

    // No slot is named here. Bob holds the one place of sim2, so nothing is written, and a single
    // notice is expected, not one for each number.
    const KorvenctlRun full = korvenctl(sim, {"--lang", "zh", "phonebook", "copy", "--from", "me", "--to", "sm2"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.report["written"], 0);
    EXPECT_EQ(full.report["notices"], nlohmann::json::array({"SIM卡中电话簿存储空间已满！"}));

    EXPECT_EQ(korvenctl(sim, {"--lang", "zh", "phonebook", "copy", "--from", "me", "--to", "sm1", "9"}).exitCode,
              1);  // no such slot
    // Copying a storage to itself and copying to pc both end with 2, while the full SIM and the
    // empty slot above end with 1.
    EXPECT_EQ(korvenctl(sim, {"--lang", "zh", "phonebook", "copy", "--from", "me", "--to", "me"}).exitCode, 2);
    EXPECT_EQ(korvenctl(sim, {"--lang", "zh", "phonebook", "copy", "--from", "me", "--to", "pc"}).exitCode, 2);
}

TEST(TransferCommand, MemoSyncMergesAFileWithTheCardBothWays) {
    SimulatedCard sim(card());
    ASSERT_TRUE(sim.started()) << sim.error();
    ScratchFolder dir;
    const std::string file = (dir / "memos.msf").string();
    // The file does not exist yet, so the card's memo can only go to the computer side. The sync
    // leaves it in the file for the second card.
    const KorvenctlRun first = korvenctl(sim, {"--lang", "zh", "memo", "sync", file});
    ASSERT_EQ(first.exitCode, 0) << first.report.dump();
    EXPECT_EQ(first.report["toComputer"], 1);
    EXPECT_EQ(first.report["toCard"], 0);
    EXPECT_EQ(first.report["notices"], nlohmann::json::array({"日程同步成功！"}));

    // Another card with another memo: each side gets the other's.
    CardOptions other = card();
    // Only the title differs; alarm date and time stay the same, so the title alone must keep the
    // two memos apart.
    other.state["memos"]["entries"][0]["title"] = "B";
    SimulatedCard second(other);
    ASSERT_TRUE(second.started()) << second.error();
    const KorvenctlRun merged = korvenctl(second, {"--lang", "zh", "memo", "sync", file});
    ASSERT_EQ(merged.exitCode, 0) << merged.report.dump();
    EXPECT_EQ(merged.report["toComputer"], 1);
    EXPECT_EQ(merged.report["toCard"], 1);
    std::vector<std::string> titles;
    const nlohmann::json state = second.state();
    for (const auto& m : state["memos"]["entries"]) titles.push_back(m["title"]);
    // The order of the entries on the card is left open, so the titles are sorted before they are
    // compared.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace korven::transfer
