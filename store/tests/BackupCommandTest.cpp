// korvenctl backup save against the simulated card: a download that does
// not bring everything must not replace a complete backup.
#include <cstdio>

#include <gtest/gtest.h>

#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctl;
using cardsim::testkit::KorvenctlRun;
using cardsim::testkit::SimulatedCard;
using namespace test;

// Two contacts and one group: the 2 is the phonebook count the first save must report, and the
// group gives the groups part something to fetch.
CardOptions cardWithContacts() {
    CardOptions options;
    options.state = nlohmann::json::parse(R"({
      "card": {"mmiText": "ver2,01"},
      "phonebook": {"me": {"entries": [{"index": 1, "name": "张三", "mobile": "13800138000"},
                                       {"index": 2, "name": "Anna", "mobile": "555"}]}},
      "groups": {"entries": [{"id": 1, "name": "家人"}]}
    })");
    return options;
}

TEST(BackupCommand, AnIncompleteDownloadLeavesTheBackupAsItWas) {
    SimulatedCard card(cardWithContacts());
    ASSERT_TRUE(card.started()) << card.error();
    ScratchFolder dir;
    const std::string file = (dir / "B.msf").string();

    const KorvenctlRun complete = korvenctl(card, {"backup", "save", file});
    ASSERT_EQ(complete.exitCode, 0) << complete.report.dump();
    // The fallback is the opposite of the expected value here and in the checks below, so a key
    // absent from the report fails the test instead of passing by default.
    EXPECT_EQ(complete.report.value("ok", false), true);
    EXPECT_EQ(complete.report.value("phonebook", 0), 2);
    const auto good = readBytes(file);
    ASSERT_GT(good.size(), 2 * 984u);

    struct Row {
        const char* failing;  // the command the card refuses
        const char* part;     // how the report names the failed part
    } rows[] = {{"AT##MMI60", "groups: "}, {"AT+CPMS", "messages: "}};
    // The refused command stays refused for both saves of a row, the plain one and the partial
    // one, until it is cleared.
    for (const Row& row : rows) {
        ASSERT_TRUE(card.ctl({"fail", row.failing}).ok);
        const KorvenctlRun failed = korvenctl(card, {"backup", "save", file});
        EXPECT_EQ(failed.exitCode, 1) << row.failing;
        EXPECT_EQ(failed.report.value("ok", true), false) << row.failing;
        EXPECT_EQ(failed.report.value("written", true), false) << row.failing;
        ASSERT_TRUE(failed.report.contains("incomplete")) << failed.report.dump();
        // Exactly one part may be named, so one refused command must not mark the other parts as
        // incomplete.
        ASSERT_EQ(failed.report["incomplete"].size(), 1u) << failed.report.dump();
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // wording after the part's name is left open.
        EXPECT_EQ(failed.report["incomplete"][0].get<std::string>().rfind(row.part, 0), 0u) << failed.report.dump();
        EXPECT_EQ(readBytes(file), good) << row.failing;

        // Asked for, what did come is written; the exit still says it failed.
        const KorvenctlRun partial = korvenctl(card, {"backup", "save", "--partial", file});
        EXPECT_EQ(partial.exitCode, 1) << row.failing;
        EXPECT_EQ(partial.report.value("written", false), true) << partial.report.dump();
        EXPECT_EQ(partial.report.value("complete", true), false) << partial.report.dump();
        // The partial save has just replaced the file, so a complete one must be made again before
        // the next row. That row compares with the bytes of the first save, so a repeated save of
        // an unchanged card has to give identical bytes.
        ASSERT_TRUE(card.ctl({"clear"}).ok);
        ASSERT_EQ(korvenctl(card, {"backup", "save", file}).exitCode, 0);
    }
}

} // namespace
} // namespace korven::store
