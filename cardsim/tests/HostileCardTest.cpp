// Every korvenctl command against a card that answers its work command as a
// broken or hostile card would: no crash, no hang, bounded memory, a clear
// error and a non-zero exit (or, where the reply still holds the answer,
// the same result as from a sound card), and nothing on the card or in the
// backup file changed by a command that failed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>

#include "cardsim/FaultRules.h"
#include "cardsim/tests/CardCommands.h"
#include "cardsim/tests/CtlRun.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"

namespace korven::cardsim::test {
namespace {

using namespace std::chrono_literals;
// A dripping card ends each exchange within about three seconds (the reply
// rate floor); a backup runs a dozen exchanges, so it may take half a minute.
constexpr auto kHardLimit = 60s;
constexpr long kMemoryMarginKb = 64L * 1024;

struct Mode {
    const char* name;
    FaultKind kind;
};

const Mode kModes[] = {
    {"drip", FaultKind::Drip},   {"garbage", FaultKind::Garbage},   {"longline", FaultKind::LongLine},
    {"nuls", FaultKind::Nuls},   {"truncate", FaultKind::Truncate}, {"absurd", FaultKind::Absurd},
    {"storm", FaultKind::Storm}, {"endless", FaultKind::Endless},   {"silent", FaultKind::Silent},
};

ProgramFolder& programFolder() {
    static ProgramFolder folder(kTimeoutIni);
    return folder;
}

std::vector<std::string> argsFor(const CardCommand& command, const std::filesystem::path& backup) {
    std::vector<std::string> args = command.args;
    for (auto& a : args)
        if (a == "{backup}") a = backup.string();
    return args;
}

const std::string kOldBackup = "the backup made last week";

struct CardRun {
    CtlResult result;
    std::multiset<std::string> before, after;
    std::string backup;  // the backup file's bytes afterwards
};

// One card, optionally with a fault on the command's work, one command.
CardRun runOnce(const CardCommand& command, const char* fault) {
    testkit::CardOptions options;
    options.state = demoCardState();
    testkit::SimulatedCard card(options);
    CardRun run;
    if (!card.started()) {
        run.result.err = card.error();
        return run;
    }
    // One path for every run, so that outputs that name it compare.
    const auto backup = programFolder().path() / "backup.msf";
    std::ofstream(backup) << kOldBackup;
    run.before = cardRecords(card.state());
    if (fault && !card.ctl({fault, command.workCommand}).ok) return run;
    run.result = programFolder().run(argsFor(command, backup), card.runtimeFolder(), kHardLimit);
    card.ctl({"clear"});
    run.after = cardRecords(card.state());
    std::ifstream in(backup, std::ios::binary);
    run.backup.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

const CardRun& cleanRun(const CardCommand& command) {
    static std::map<std::string, CardRun> runs;
    auto it = runs.find(command.name);
    if (it == runs.end()) it = runs.emplace(command.name, runOnce(command, nullptr)).first;
    return it->second;
}

using Case = std::tuple<Mode, CardCommand>;
class HostileCard : public ::testing::TestWithParam<Case> {};

TEST_P(HostileCard, FailsCleanlyOrAnswersAsASoundCard) {
    const auto& [mode, command] = GetParam();
    const CardRun& clean = cleanRun(command);
    ASSERT_EQ(clean.result.exitCode, 0) << "a sound card: " << clean.result.err;

    const CardRun run = runOnce(command, mode.name);
    const CtlResult& r = run.result;
    SCOPED_TRACE(std::string("korvenctl stderr: ") + r.err.substr(0, 2000));
    ASSERT_FALSE(r.killed) << "still running after " << kHardLimit.count() << " s";
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_LE(r.maxRssKb, clean.result.maxRssKb + kMemoryMarginKb) << "peak memory in KiB";
    if (r.exitCode == 0) {
        if (command.sameAnswer) {
            EXPECT_EQ(withoutPtyNumber(r.out), withoutPtyNumber(clean.result.out))
                << "a success must give the sound card's answer";
        }
        return;
    }
    EXPECT_FALSE(r.err.empty() && r.out.empty()) << "a failure says why";
    EXPECT_EQ(run.backup, kOldBackup) << "a failed backup leaves the old file";
    if (carriesOut(mode.kind)) {
        EXPECT_EQ(partialChangeFault(run.before, clean.after, run.after), "");
    } else {
        EXPECT_TRUE(run.after == run.before) << "the card did not carry the command out, so nothing changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileCard,
                         ::testing::Combine(::testing::ValuesIn(kModes), ::testing::ValuesIn(cardCommands())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "__" + std::get<1>(info.param).name;
                         });

// A reply that never ends, on a paced line: each command fails with a
// clear error once the reply outgrows what the command can plausibly bring
// (its entries times the largest record), in seconds at the slow speed as
// at the fast one, and changes nothing.
constexpr auto kEndlessLimit = 30s;

const CardCommand& commandNamed(std::string_view name) {
    for (const auto& command : cardCommands())
        if (command.name == name) return command;
    throw std::invalid_argument("no such command");
}

using PacedCase = std::tuple<testkit::CardPace, std::string>;
class EndlessReply : public ::testing::TestWithParam<PacedCase> {};

TEST_P(EndlessReply, FailsWithAClearErrorInSeconds) {
    const auto& [pace, name] = GetParam();
    const CardCommand& command = commandNamed(name);
    testkit::CardOptions options;
    options.state = demoCardState();
    testkit::SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(testkit::pace(card, pace)) << card.error();
    const auto before = cardRecords(card.state());
    ASSERT_TRUE(card.ctl({"endless", command.workCommand}).ok);
    const auto backup = programFolder().path() / "backup.msf";
    const CtlResult r = programFolder().run(argsFor(command, backup), card.runtimeFolder(), kEndlessLimit);
    card.ctl({"clear"});
    SCOPED_TRACE(std::string("korvenctl stderr: ") + r.err.substr(0, 2000));
    RecordProperty("elapsed_ms", static_cast<int>(r.elapsed.count()));
    ASSERT_FALSE(r.killed) << "still reading after " << kEndlessLimit.count() << " s";
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_FALSE(r.err.empty() && r.out.empty()) << "a failure says why";
    EXPECT_TRUE(cardRecords(card.state()) == before);
}

const testkit::CardPace kEndlessPaces[] = {testkit::kCardPaces[0], testkit::kCardPaces[2]};

INSTANTIATE_TEST_SUITE_P(Paced, EndlessReply,
                         ::testing::Combine(::testing::ValuesIn(kEndlessPaces),
                                            ::testing::Values("status", "sms_list", "sms_read", "phonebook_list",
                                                              "memo_list", "groups_list")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "__" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace korven::cardsim::test
