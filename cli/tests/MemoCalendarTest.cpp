// korvenctl memo export / import of iCalendar files against the simulated
// card: the card's memos into one .ics and back, and a calendar program's
// file with an event a memo cannot be made of.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctlPath;
using cardsim::testkit::runProgram;
using cardsim::testkit::SimulatedCard;

// Runs korvenctl as a separate program against a simulated card and checks the calendar text it
// writes and the memos it reads back. MemoCalendar starts one card with two memos for each test
// and passes its runtime folder to the program through the environment. The first test feeds the
// exported file to the import; the second imports a handwritten file with two unusable events.
// MemoExportImport builds its own card of six memos at a given pace and compares both imports with
// an earlier memo list.
class MemoCalendar : public ::testing::Test {
protected:
    void SetUp() override {
        CardOptions options;
        // Dates are year, month, day, hour, minute. The weekdays value 0x22 has bits 1 and 5 set,
        // which the export writes as MO,FR, so bit 0 stands for Sunday.
        options.state = {{"card", {{"mmiText", "ver2,01"}}},
                         {"memos",
                          {{"entries",
                            {{{"cycle", 1},
                              {"alarm", {2026, 12, 24, 18, 30}},
                              {"start", {2026, 12, 24, 0, 0}},
                              {"end", {2026, 12, 24, 0, 0}},
                              {"title", "Party, 聚会"}},
                             {{"cycle", 3},
                              {"weekdays", 0x22},
                              {"alarm", {2027, 1, 4, 7, 5}},
                              {"start", {2027, 1, 4, 0, 0}},
                              {"end", {2027, 6, 30, 0, 0}},
                              {"title", "Gym"}}}}}}};
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
    }

    // XDG_RUNTIME_DIR leads the program to this test's card. In a POSIX TZ the sign is reversed,
    // so CST-8 is eight hours ahead of UTC; the UTC times expected below depend on it.
    cardsim::testkit::ProgramRun korvenctl(const std::vector<std::string>& args) {
        return runProgram(korvenctlPath(), args,
                          {{"XDG_RUNTIME_DIR=" + card->runtimeFolder().string(), "LANG=C", "TZ=CST-8"}});
    }

    std::unique_ptr<SimulatedCard> card;
    korven::test::TempDir dir;
};

TEST_F(MemoCalendar, CardMemosGoIntoOneCalendarAndReadBack) {
    const std::string file = (dir.path() / "memos.ics").string();
    const auto out = korvenctl({"--json", "memo", "export", file});
    ASSERT_EQ(out.exitCode, 0) << out.out << out.err;
    EXPECT_EQ(nlohmann::json::parse(out.out)["memos"], 2);
    const std::string ics = korven::test::readAll(file);
    // Midnight on 24 December at UTC+8 is 16:00 UTC on the 23rd, and the 18:30 alarm is 10:30 UTC.
    // The comma in the title needs a backslash because a bare one separates values in iCalendar
    // text.
    for (const char* line :
         {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", "DTSTART:20261223T160000Z\r\n", "SUMMARY:Party\\, 聚会\r\n",
          "TRIGGER;VALUE=DATE-TIME:20261224T103000Z\r\n", "RRULE:FREQ=WEEKLY;BYDAY=MO,FR\r\n"})
        EXPECT_NE(ics.find(line), std::string::npos) << line << "\n" << ics;

    const auto in = korvenctl({"--json", "memo", "import", file});
    ASSERT_EQ(in.exitCode, 0) << in.out << in.err;
    const auto memos = nlohmann::json::parse(in.out)["memos"];
    ASSERT_EQ(memos.size(), 2u) << in.out;
    EXPECT_EQ(memos[0]["title"], "Party, 聚会");
    EXPECT_EQ(memos[0]["alarm"], "2026-12-24 18:30");
    EXPECT_EQ(memos[1]["title"], "Gym");
    EXPECT_EQ(memos[1]["cycle"], 3);
    EXPECT_EQ(memos[1]["weekdays"], 0x22);
    EXPECT_EQ(memos[1]["end"], "2027-06-30 00:00");
}

TEST_F(MemoCalendar, EventsThatCannotBeMemosAreListedWithTheirReason) {
    // The first event is good: China Standard Time is UTC+8 like TZ, so 09:30 stays 09:30, and
    // without an end it ends when it starts.
    const auto file = dir.write(
        "outlook.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VEVENT\r\nDTSTART;TZID=\"China Standard Time\":20250110T093000\r\nSUMMARY:Review\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART;TZID=Atlantis/Capital:20250110T093000\r\nSUMMARY:Lost\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nSUMMARY:No start\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const auto run = korvenctl({"memo", "import", file.string()});
    // One memo was read, yet the two rejected events make the exit code 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("2025-01-10 09:30 .. 2025-01-10 09:30  Review"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("outlook.ics:7 (2): unknown time zone Atlantis/Capital\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("outlook.ics:11 (3): the event has no start\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("0000-00-00"), std::string::npos) << run.out;
    // The closing line is in the chosen language too, never the built-in Chinese.
    EXPECT_NE(run.err.find("The following files failed to import:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("下面的文件"), std::string::npos) << run.err;
    const auto ru = korvenctl({"--lang", "ru", "memo", "import", file.string()});
    EXPECT_NE(ru.err.find("Не удалось импортировать файлы:"), std::string::npos) << ru.err;
    EXPECT_NE(ru.err.find(file.string() + "\n"), std::string::npos) << ru.err;
}

// The card's memos exported and imported again give back every field, in
// .vcs files (one a memo) and in one .ics, on a slow and a fast line.
class MemoExportImport : public ::testing::TestWithParam<cardsim::testkit::CardPace> {};

// One title contains =3D, the quoted-printable form of an equals sign, which must come back as
// typed and not decoded.
TEST_P(MemoExportImport, EveryFieldOfEveryMemoComesBack) {
    CardOptions options;
    nlohmann::json entries = nlohmann::json::array();
    // Every cycle, times of their own apart from the alarm, a full title.
    const char* titles[] = {
        "Party, 聚会",
        "Gym",
        "Review =3D: x",
        "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长",
        "Rent",
        "Quiet"};
    // Cycle n falls on day 4 + n, so the six memos start on 5 to 10 January, and takes title n -
    // 1, so there must be a title for each cycle. wideText is set for the two Chinese titles.
    for (int cycle = 1; cycle <= 6; ++cycle)
        entries.push_back({{"cycle", cycle},
                           {"weekdays", cycle == 3 ? 0x22 : 0},
                           {"alarm", {2027, 1, 4 + cycle, 9, 15}},
                           {"start", {2027, 1, 4 + cycle, 9, 30}},
                           {"end", {2027, 6, 30, 10, 45}},
                           {"title", titles[cycle - 1]},
                           {"wideText", cycle == 1 || cycle == 4}});
    options.state = {{"card", {{"mmiText", "ver2,01"}}}, {"memos", {{"entries", entries}}}};
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(cardsim::testkit::pace(card, GetParam())) << card.error();
    korven::test::TempDir dir;
    auto korvenctl = [&](const std::vector<std::string>& args) {
        return runProgram(korvenctlPath(), args,
                          {{"XDG_RUNTIME_DIR=" + card.runtimeFolder().string(), "LANG=C", "TZ=CST-8"}});
    };
    // This listing is the reference for both imports, so they are compared with what korvenctl
    // itself reads from the card.
    const auto listed = korvenctl({"--json", "memo", "list"});
    ASSERT_EQ(listed.exitCode, 0) << listed.out << listed.err;
    const nlohmann::json cardMemos = nlohmann::json::parse(listed.out)["memos"];
    ASSERT_EQ(cardMemos.size(), 6u) << listed.out;

    const std::string ics = (dir.path() / "all.ics").string();
    ASSERT_EQ(korvenctl({"--json", "memo", "export", ics}).exitCode, 0);
    // A folder as target gives one file a memo. all.ics is already in that folder, so the import
    // list is taken from the files the export reports, not from the folder.
    const auto vcsExport = korvenctl({"--json", "memo", "export", dir.path().string()});
    ASSERT_EQ(vcsExport.exitCode, 0) << vcsExport.out << vcsExport.err;
    std::vector<std::string> vcsFiles = {"--json", "memo", "import"};
    const nlohmann::json exported = nlohmann::json::parse(vcsExport.out);
    for (const auto& row : exported["files"]) vcsFiles.push_back(row["file"].get<std::string>());
    ASSERT_EQ(vcsFiles.size(), 3u + 6u) << vcsExport.out;

    // An assertion that fails in here leaves just this lambda, so the second import is still
    // tried. Memos are compared by position, so the imports must keep the card's order.
    auto expectEveryField = [&](const std::vector<std::string>& args) {
        const auto in = korvenctl(args);
        ASSERT_EQ(in.exitCode, 0) << in.out << in.err;
        const nlohmann::json memos = nlohmann::json::parse(in.out)["memos"];
        ASSERT_EQ(memos.size(), cardMemos.size()) << in.out;
        for (std::size_t i = 0; i < memos.size(); ++i)
            for (const char* key : {"title", "cycle", "alarm", "start", "end", "weekdays", "wideText"})
                EXPECT_EQ(memos[i][key], cardMemos[i][key]) << key << " of memo " << i << " from " << args.back();
    };
    std::vector<std::string> icsImport = {"--json", "memo", "import"};
    icsImport.push_back(ics);
    expectEveryField(icsImport);
    expectEveryField(vcsFiles);
}

INSTANTIATE_TEST_SUITE_P(Paces, MemoExportImport,
                         ::testing::Values(cardsim::testkit::kCardPaces[0], cardsim::testkit::kCardPaces[3]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven::cli
