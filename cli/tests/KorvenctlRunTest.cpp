// korvenctl against the simulated card, as a user runs it: the progress line
// on a terminal, in a log and as JSON; what it prints from hostile card data
// and arguments; and what it says when an entry cannot be stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/SimulatedCard.h"
#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctlPath;
using cardsim::testkit::runProgram;
using cardsim::testkit::SimulatedCard;

// The terminal sequence that sets the window title: ESC ] 0 ; text BEL. A terminal that received
// these bytes raw would act on them instead of showing them.
constexpr char kTitleSequence[] = "\x1b]0;owned\x07";

// The card's starting content, whose counts the tests repeat as literals: 30 persons and Mallory
// make 31 entries in card memory, Bob on SIM1 makes 32 in all, and there is one memo. Change an
// entry here and those texts must change too.
nlohmann::json cardState() {
    nlohmann::json me = nlohmann::json::array();
    // The last digit is i % 10, so all numbers have 11 digits and repeat after ten persons: 7, 17
    // and 27 share 13800138007. Only the names tell the entries apart.
    for (int i = 1; i <= 30; ++i) me.push_back({{"name", "Person " + std::to_string(i)}, {"mobile", "1380013800" + std::to_string(i % 10)}});
    me.push_back({{"name", std::string("Mallory") + kTitleSequence}, {"mobile", "110"}});
    return {{"card", {{"mmiText", "ver2,01"}}},  // SIM1 only
            {"phonebook",
             {{"me", {{"entries", me}}},
              {"sim1", {{"numberLength", 20}, {"entries", {{{"name", "Bob"}, {"number", "+4912345"}}}}}}}},
            {"memos", {{"entries", {{{"cycle", 6}, {"alarm", {2026, 12, 24, 18, 30}}, {"start", {2026, 12, 24, 0, 0}},
                                      {"end", {2026, 12, 24, 0, 0}}, {"title", "Party"}}}}}}};
}

// GoogleTest builds a new fixture for each test, so each starts with its own card and temporary
// folder. Entries added or faults set in one test do not reach the next.
class KorvenctlRun : public ::testing::Test {
protected:
    void SetUp() override {
        CardOptions options;
        options.state = cardState();
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
        // These are the "3 messages" of the backup tests. They arrive through the card's control
        // command, as cardState() holds none. A failed ASSERT in SetUp also keeps the test body
        // from running.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(card->ctl({"sms-new", "me", "+8613800000000", "hello " + std::to_string(i)}).ok);
    }

    // Points korvenctl at this fixture's card through the runtime folder. With terminal set the
    // program runs on a terminal, and out then holds stdout and stderr in one stream; otherwise
    // they stay apart in out and err.
    cardsim::testkit::ProgramRun korvenctl(const std::vector<std::string>& args, bool terminal = false) {
        return runProgram(korvenctlPath(), args, {{"XDG_RUNTIME_DIR=" + card->runtimeFolder().string()}, terminal});
    }

    // Asks the card for its present state at each call, so a count taken before a command can be
    // compared with one taken after it.
    int simEntries() { return static_cast<int>(card->state()["phonebook"]["sim1"]["entries"].size()); }

    std::unique_ptr<SimulatedCard> card;
    korven::test::TempDir dir;
};

TEST_F(KorvenctlRun, ProgressRedrawsOnATerminalAndEndsBeforeTheResult) {
    const std::string file = (dir.path() / "card.msf").string();
    const auto run = korvenctl({"backup", "save", file}, true);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string& out = run.out;  // stdout and stderr, as the terminal got them
    // The result's position splits the output: the progress checks look before it, and the checks
    // that nothing is redrawn look after it.
    const auto result = out.find(file + ": 3 messages, 32 phonebook entries, 1 memos");
    ASSERT_NE(result, std::string::npos) << out;
    // The line redrew itself: the card memory's phonebook drawn more than once.
    std::size_t draws = 0;
    // The leading \r marks a redraw from the start of the line. When no further draw is found,
    // find returns npos, the largest size_t, so the one comparison with result also ends the loop.
    for (auto at = out.find("\rPhonebook Card memory  "); at < result; at = out.find("\rPhonebook Card memory  ", at + 1)) ++draws;
    EXPECT_GE(draws, 2u) << out;
    EXPECT_NE(out.find("Phonebook Card memory  31/31  ████████████████"), std::string::npos) << out;
    EXPECT_NE(out.find("Messages Card memory  "), std::string::npos) << out;
    // It ended with a newline, and the result stands on a line of its own.
    EXPECT_EQ(out.substr(result - 2, 2), "\r\n") << out;
    // ESC [ K erases to the end of the line, and here closes a draw. The last one before the
    // result is therefore the end of the final progress line.
    const auto lastDraw = out.rfind("\x1b[K", result);
    ASSERT_NE(lastDraw, std::string::npos);
    // Skips the three bytes of ESC [ K. A line end must follow at once; the terminal turns the
    // program's \n into \r\n.
    EXPECT_EQ(out.substr(lastDraw + 3, 2), "\r\n") << out;
    EXPECT_EQ(out.find("\x1b[K", result), std::string::npos) << out;
    // The first \r after the result must be the second to last byte, which leaves room only for
    // the closing \r\n.
    EXPECT_EQ(out.find('\r', result), out.size() - 2) << out;  // only the result's own line end
}

TEST_F(KorvenctlRun, PlainStatusLinesWhenNotOnATerminalAndNoneWithJson) {
    const std::string file = (dir.path() / "card.msf").string();
    const auto plain = korvenctl({"backup", "save", file});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind(file + ": 3 messages, 32 phonebook entries, 1 memos (", 0), 0) << plain.out;
    // One newline means the summary is all that stdout holds; the status lines belong on stderr.
    EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 1) << plain.out;
    EXPECT_EQ(plain.err.find('\r'), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find("Phonebook Card memory: 31/31 ("), std::string::npos) << plain.err;
    // The newline in front shows that the calendar's status starts a line of its own and follows
    // earlier output.
    EXPECT_NE(plain.err.find("\nCalendar: 1/1 ("), std::string::npos) << plain.err;

    const auto json = korvenctl({"--json", "backup", "save", file});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(nlohmann::json::parse(json.out)["phonebook"], 32);

    // --json alone keeps stderr empty; adding --progress puts one JSON object per line there,
    // while stdout still holds nothing but the result.
    const auto events = korvenctl({"--json", "--progress", "phonebook", "list"});
    EXPECT_EQ(events.exitCode, 0) << events.err;
    std::istringstream lines(events.err);
    int ends = 0;
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not JSON gives a discarded value instead of
        // throwing, so the next check fails and prints that line.
        const auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(e.is_object()) << line;
        ends += e["event"] == "end";
    }
    EXPECT_EQ(ends, 2) << events.err;  // card memory and SIM1
    EXPECT_TRUE(nlohmann::json::parse(events.out).is_array());
}

TEST_F(KorvenctlRun, SmsListShowsTheLibrarysProgressThenTheMessages) {
    // The Chinese character is outside the GSM 7-bit alphabet, so the text travels as UCS2, where
    // ESC is a plain character. ESC [ 2 J would clear the screen if it were printed raw.
    ASSERT_TRUE(card->ctl({"sms-new", "me", "+8613800000001", std::string("清") + "\x1b[2J"}).ok);
    const auto run = korvenctl({"sms", "list"}, true);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto first = run.out.find("#1 ");
    ASSERT_NE(first, std::string::npos) << run.out;
    // Searches backwards from the first message, so the progress must have been drawn before the
    // list began.
    EXPECT_NE(run.out.rfind("\rMessages Card memory  ", first), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("清\\x1b[2J"), std::string::npos) << run.out;  // UCS2 carries it
    // Progress itself uses ESC on a terminal, so the check starts at the first message: from there
    // on no raw ESC may appear.
    EXPECT_EQ(run.out.find('\x1b', first), std::string::npos) << run.out;
}

TEST_F(KorvenctlRun, ControlSequencesFromTheCardAreShownNotObeyed) {
    const auto list = korvenctl({"phonebook", "list", "--storage", "me"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos) << list.out;
    // The control bytes come out as readable text, \x1b and \x07 spelled with a backslash, and the
    // printable characters between them stay as they are.
    EXPECT_NE(list.out.find("Mallory\\x1b]0;owned\\x07"), std::string::npos) << list.out;
    // The same from a file that carries it.
    const std::string file = (dir.path() / "card.msf").string();
    ASSERT_EQ(korvenctl({"--json", "backup", "save", file}).exitCode, 0);
    const auto show = korvenctl({"backup", "show", file});
    EXPECT_EQ(show.out.find('\x1b'), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Mallory\\x1b]0;owned\\x07"), std::string::npos) << show.out;
    // JSON keeps the text exactly: its escapes are safe.
    const auto json = nlohmann::json::parse(korvenctl({"--json", "phonebook", "list", "--storage", "me"}).out);
    // Index 30 is Mallory, who follows the thirty persons at 0 to 29. After parsing, the name must
    // equal the original bytes, not the spelled-out form of the plain listing.
    EXPECT_EQ(json[0]["entries"][30]["name"], std::string("Mallory") + kTitleSequence);
}

TEST_F(KorvenctlRun, JsonNeverAbortsOnFileNamesThatAreNotUtf8) {
    // The byte 0xff cannot occur in UTF-8, and nlohmann::json by default throws when it has to
    // write such a string.
    const std::string file = (dir.path() / "card\xff.msf").string();
    const auto run = korvenctl({"--json", "backup", "save", file});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    // The report spells the byte as the four characters \xff, while the file on disk keeps the raw
    // byte, as the next line checks.
    EXPECT_EQ(report["file"], (dir.path() / "card\\xff.msf").string());
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto show = korvenctl({"--json", "backup", "show", file});
    EXPECT_EQ(show.exitCode, 0);
    // In the report of save, "phonebook" is the number 32; here it is the list itself, so its size
    // is compared.
    EXPECT_EQ(nlohmann::json::parse(show.out)["phonebook"].size(), 32u);
    // The same rule for an error message: an argument that is not UTF-8 must be spelled out before
    // it goes into the JSON document.
    const auto bad = korvenctl({"--json", "phonebook", "list", "--storage", "\xfe"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(nlohmann::json::parse(bad.out)["error"], "unknown storage \\xfe (me, sm1 .. sm4)");
}

// Every row must be turned down by korvenctl before the card is asked. Three signs show it: the
// reason is named, the card's own refusal text is absent, and SIM1 holds as many entries as
// before.
TEST_F(KorvenctlRun, EntriesTheCardCannotHoldWholeAreRefusedWithTheReason) {
    const int before = simEntries();
    const struct {
        std::vector<std::string> fields;
        std::string says;
    } cases[] = {
        {{"--name", "Eve", "--mobile", "12a"}, "holds characters other than 0-9 + * # P W N; nothing was sent"},
        {{"--name", "Eve", "--mobile", std::string(39, '1')}, "the number has 39 digits; SIM1 holds at most 20"},
        // As long as one argument may be (the system refuses 128 kB).
        {{"--name", "Eve", "--mobile", std::string(100000, '1')}, "a field is longer than an entry holds (--mobile)"},
        {{"--name", "Eve\xff"}, "--name is not valid UTF-8"},
        {{"--name", std::string(15, 'E')}, "the name is too long: SIM1 holds at most 14 characters"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"phonebook", "add", "--storage", "sm1"};
        args.insert(args.end(), c.fields.begin(), c.fields.end());
        const auto run = korvenctl(args);
        // Code 1, not 2: the options are well formed, but the entry cannot be stored.
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err.substr(0, 300);
        EXPECT_EQ(run.err.find("refused the entry"), std::string::npos) << run.err.substr(0, 300);
        // --json goes in front, before the command. Each row thus runs twice, and the count after
        // the loop covers both runs.
        args.insert(args.begin(), "--json");
        const auto json = nlohmann::json::parse(korvenctl(args).out);
        EXPECT_EQ(json["ok"], false);
    }
    EXPECT_EQ(simEntries(), before);
    // A refusal by the card itself is still called one.
    ASSERT_TRUE(card->ctl({"fail", "AT+CPBW"}).ok);
    // The values are valid, so the entry gets as far as the card, where the fault set for AT+CPBW
    // makes it fail. This is the one case that may blame the card.
    const auto refused = korvenctl({"phonebook", "add", "--storage", "sm1", "--name", "Eve", "--mobile", "123"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("the card refused the entry"), std::string::npos) << refused.err;
    // Lifts the fault; while it stands, the add below would be refused as well.
    ASSERT_TRUE(card->ctl({"clear"}).ok);
    // Twenty digits are exactly SIM1's numberLength, so the limit itself must still be accepted,
    // where 39 digits were not.
    const auto added = korvenctl({"phonebook", "add", "--storage", "sm1", "--name", "Eve", "--mobile", std::string(20, '1')});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(simEntries(), before + 1);
}

TEST_F(KorvenctlRun, GroupNamesAndMemoTitlesThatAreNotUtf8AreRefused) {
    // Taken before any command runs, to be compared with the state after all three.
    const auto before = card->state();
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"groups", "add", "Family\xff"}, "NAME is not valid UTF-8"},
        {{"memo", "add", "--title", "Party\xc3"}, "--title is not valid UTF-8"},
        {{"sms", "send", "10086", "hi\xff"}, "TEXT is not valid UTF-8"},
    };
    // The two kinds of bad bytes are 0xff, which fits nowhere in UTF-8, and 0xc3, which opens a
    // two-byte character that the end of the text cuts off.
    for (const auto& c : cases) {
        const auto run = korvenctl(c.args);
        EXPECT_NE(run.exitCode, 0) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    const auto after = card->state();
    // Only groups, memos and message storages are compared, so a change elsewhere in the card's
    // state does not fail the test.
    EXPECT_EQ(after["groups"], before["groups"]);
    EXPECT_EQ(after["memos"], before["memos"]);
    EXPECT_EQ(after["sms"]["storages"], before["sms"]["storages"]);
}

} // namespace
} // namespace korven::cli
