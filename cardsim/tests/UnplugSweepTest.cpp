// Every korvenctl command with the card unplugged at a sweep of points: after
// a share of the bytes the card sends in a complete run, and after a share of
// those the host sends. No crash, no hang, a clear error (or the complete
// answer when the card went only after it), no half-written or lost record,
// and the card works for the next command once it is back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cardsim/tests/CardCommands.h"
#include "cardsim/tests/CtlRun.h"
#include "cardhost/testkit/SimulatedCard.h"

namespace korven::cardsim::test {
namespace {

using namespace std::chrono_literals;
constexpr auto kHardLimit = 20s;

struct Point {
    const char* name;
    const char* counter;  // "sent" (card to host) or "received" (host to card)
    int eighths;  // the share of that counter's total in a complete run
};

const Point kPoints[] = {
    {"sent_0", "sent", 0},         {"sent_1", "sent", 1},         {"sent_2", "sent", 2},
    {"sent_3", "sent", 3},         {"sent_4", "sent", 4},         {"sent_5", "sent", 5},
    {"sent_6", "sent", 6},         {"sent_7", "sent", 7},         {"received_1", "received", 1},
    {"received_2", "received", 2}, {"received_3", "received", 3}, {"received_4", "received", 4},
    {"received_5", "received", 5}, {"received_6", "received", 6}, {"received_7", "received", 7},
};

ProgramFolder& programFolder() {
    static ProgramFolder folder(kTimeoutIni);
    return folder;
}

const std::string kOldBackup = "the backup made last week";

struct CardRun {
    CtlResult result;
    CtlResult next;  // the same command once the card is back
    std::multiset<std::string> before, after;
    std::string backup;
    unsigned long long sent = 0, received = 0;
};

std::vector<std::string> argsFor(const CardCommand& command, const std::filesystem::path& backup) {
    std::vector<std::string> args = command.args;
    for (auto& a : args)
        if (a == "{backup}") a = backup.string();
    return args;
}

// point null: a complete run, counting the bytes each way.
CardRun runOnce(const CardCommand& command, const Point* point, const CardRun* clean) {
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
    card.ctl({"bytes", "reset"});
    if (point) {
        const auto total = std::string(point->counter) == "sent" ? clean->sent : clean->received;
        card.ctl({"unplug-at", point->counter, std::to_string(total * static_cast<unsigned>(point->eighths) / 8)});
    }
    const auto args = argsFor(command, backup);
    run.result = programFolder().run(args, card.runtimeFolder(), kHardLimit);
    std::istringstream counted(card.ctl({"bytes"}).reply);
    std::string word;
    counted >> word >> run.sent >> word >> run.received;
    card.ctl({"clear"});
    card.plug();
    run.after = cardRecords(card.state());
    std::ifstream in(backup, std::ios::binary);
    run.backup.assign(std::istreambuf_iterator<char>(in), {});
    if (point) run.next = programFolder().run(args, card.runtimeFolder(), kHardLimit);
    return run;
}

const CardRun& cleanRun(const CardCommand& command) {
    static std::map<std::string, CardRun> runs;
    auto it = runs.find(command.name);
    if (it == runs.end()) it = runs.emplace(command.name, runOnce(command, nullptr, nullptr)).first;
    return it->second;
}

std::vector<CardCommand> sweptCommands() {
    std::vector<CardCommand> out;
    for (const auto& c : cardCommands())
        if (std::string(c.name) != "memo_list" && std::string(c.name) != "groups_list" &&
            std::string(c.name) != "clock")
            out.push_back(c);
    return out;
}

using Case = std::tuple<CardCommand, Point>;
class UnplugSweep : public ::testing::TestWithParam<Case> {};

TEST_P(UnplugSweep, FailsCleanlyAndTheNextCommandWorks) {
    const auto& [command, point] = GetParam();
    const CardRun& clean = cleanRun(command);
    ASSERT_EQ(clean.result.exitCode, 0) << "a card left plugged: " << clean.result.err;
    ASSERT_GT(clean.sent, 0u);

    const CardRun run = runOnce(command, &point, &clean);
    const CtlResult& r = run.result;
    SCOPED_TRACE(std::string("korvenctl stderr: ") + r.err.substr(0, 2000));
    ASSERT_FALSE(r.killed) << "still running after " << kHardLimit.count() << " s";
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    if (r.exitCode == 0) {
        if (command.sameAnswer) {
            EXPECT_EQ(withoutPtyNumber(r.out), withoutPtyNumber(clean.result.out))
                << "a success must give the complete answer";
        }
    } else {
        EXPECT_FALSE(r.err.empty() && r.out.empty()) << "a failure says why";
        EXPECT_EQ(run.backup, kOldBackup) << "a failed backup leaves the old file";
    }
    EXPECT_EQ(partialChangeFault(run.before, clean.after, run.after), "");
    EXPECT_FALSE(run.next.killed);
    EXPECT_EQ(run.next.exitCode, 0) << "the next command, the card back: " << run.next.err.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Table, UnplugSweep,
                         ::testing::Combine(::testing::ValuesIn(sweptCommands()), ::testing::ValuesIn(kPoints)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "__" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace korven::cardsim::test
