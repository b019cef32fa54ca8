// The message archive through korvenctl against the simulated card: what
// sms list, read, send, backup and monitor see is kept once, search and
// threads answer from it without the card, a backup imported twice adds
// nothing, a status report reaches the sent message while monitor holds
// the card, and a message the archive cannot keep is not deleted.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "archive/Archive.h"
#include "archive/MessagesSeen.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/ProgramRun.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "platform/tests/TempDir.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"

namespace korven::cli {
namespace {

using namespace std::chrono_literals;
using cardsim::testkit::archiveHome;
using cardsim::testkit::CardPace;
using cardsim::testkit::korvenctl;
using cardsim::testkit::KorvenctlRun;
using cardsim::testkit::SimulatedCard;
using nlohmann::json;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
    return done();
}

// korvenctl monitor holding the card in the background, ended with Ctrl-C.
class HeldCard {
public:
    HeldCard(const SimulatedCard& card, const std::filesystem::path& out) : out_(out) {
        std::vector<std::string> args = {cardsim::testkit::korvenctlPath(), "--lang", "en", "monitor"};
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + card.runtimeFolder().string(),
                                        "XDG_DATA_HOME=" + archiveHome(card).string(), "LC_ALL=C.UTF-8"};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (out_.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HeldCard() { stop(); }
    bool connected() const { return korven::test::readAll(out_).find("connected") != std::string::npos; }
    std::string errors() const { return korven::test::readAll(out_.string() + ".err"); }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGINT);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::filesystem::path out_;
    pid_t pid_ = -1;
};

json run(const SimulatedCard& card, const std::vector<std::string>& args) {
    const KorvenctlRun r = korvenctl(card, args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << r.out << r.err;
    return r.report;
}

json threadOf(const SimulatedCard& card, const std::string& number) { return run(card, {"sms", "thread", number}); }

class ArchiveRun : public ::testing::TestWithParam<CardPace> {};

TEST_P(ArchiveRun, EveryMessageSeenIsKeptOnceAndFoundWithoutTheCard) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(cardsim::testkit::pace(card, GetParam())) << card.error();
    korven::test::TempDir dir;
    ASSERT_TRUE(card.ctl({"sms-new", "me", "+8613800138000", "明天上午十点开会", "see", "you"}).ok);
    ASSERT_TRUE(card.ctl({"sms-long", "me", "+8613900139000", "3",
                          std::string(300, 'x') + " the end of a long message in three parts"})
                    .ok);

    // Listed twice: kept once; a long message is one message of three parts.
    run(card, {"sms", "list"});
    run(card, {"sms", "list"});
    json threads = run(card, {"sms", "threads"});
    ASSERT_EQ(threads.size(), 2u) << threads.dump();
    json longOne = threadOf(card, "13900139000");
    ASSERT_EQ(longOne.size(), 1u);
    EXPECT_EQ(longOne[0]["parts"], 3);
    EXPECT_EQ(longOne[0]["complete"], true);

    // Sent with a report request: kept as sent and waiting; the card's
    // outbox copy of it, listed later, is the same message.
    run(card, {"sms", "send", "+8613700137000", "hello from korvenctl", "--report"});
    run(card, {"sms", "list"});
    json sent = threadOf(card, "013700137000");
    ASSERT_EQ(sent.size(), 1u) << sent.dump();
    EXPECT_EQ(sent[0]["direction"], "sent");
    EXPECT_EQ(sent[0]["delivery"], "pending");

    {
        // monitor holds the card; korvenctl's archive commands still answer.
        HeldCard held(card, dir.path() / "monitor.out");
        ASSERT_TRUE(waitFor([&] { return held.connected(); })) << held.errors();
        ASSERT_TRUE(card.ctl({"sms-report", "+8613700137000"}).ok);
        EXPECT_TRUE(waitFor([&] { return threadOf(card, "+8613700137000")[0]["delivery"] == "delivered"; }))
            << held.errors();
        ASSERT_TRUE(card.ctl({"sms-deliver", "+8613600136000", "直接送达", "without", "storing"}).ok);
        ASSERT_TRUE(card.ctl({"sms-long", "sm", "+8613500135000", "2", std::string(200, 'y') + " arrived stored"}).ok);
        EXPECT_TRUE(waitFor([&] { return run(card, {"sms", "search", "直接送达"}).size() == 1; })) << held.errors();
        EXPECT_TRUE(waitFor([&] {
            const json m = threadOf(card, "13500135000");
            return m.size() == 1 && m[0]["complete"] == true;
        })) << held.errors();
    }

    // Search: the trigram index and the short scan, Chinese included.
    for (const auto& [query, hits] : std::vector<std::pair<std::string, std::size_t>>{
             {"十点开会", 1}, {"开会", 1}, {"会", 1}, {"the end of", 1}, {"HELLO", 1}, {"nothing like it", 0}})
        EXPECT_EQ(run(card, {"sms", "search", query}).size(), hits) << query;

    // Deleted from the card, kept in the archive.
    run(card, {"sms", "delete", "--all"});
    EXPECT_EQ(run(card, {"sms", "threads"}).size(), 5u);

    // A backup of what the card holds now, imported: nothing new, however often.
    ASSERT_TRUE(card.ctl({"sms-new", "me", "+8613800138000", "after", "the", "delete"}).ok);
    const std::string backup = (dir.path() / "card.msf").string();
    run(card, {"backup", "save", backup});
    for (int i = 0; i < 2; ++i) {
        const json imported = run(card, {"archive", "import", backup});
        EXPECT_EQ(imported["files"][0]["added"], 0) << imported.dump();
    }
    EXPECT_EQ(threadOf(card, "+8613800138000").size(), 2u);

    // Into an empty archive: added once (the new message and the long one still on the SIM).
    const auto importInto = [&](const std::filesystem::path& home) {
        const auto r =
            cardsim::testkit::runProgram(cardsim::testkit::korvenctlPath(), {"--json", "archive", "import", backup},
                                         {{"XDG_DATA_HOME=" + home.string()}});
        return json::parse(r.out, nullptr, false);
    };
    EXPECT_EQ(importInto(dir.path() / "fresh")["files"][0]["added"], 2);
    EXPECT_EQ(importInto(dir.path() / "fresh")["files"][0]["added"], 0);

    // Export: every message, as JSON and CSV.
    const json all = run(card, {"archive", "export"});
    EXPECT_EQ(all.size(), 6u) << all.dump();
    const KorvenctlRun csv = cardsim::testkit::korvenctl(card, {"archive", "export", "--csv"});
    EXPECT_EQ(csv.exitCode, 2) << "--json and --csv together";
}

INSTANTIATE_TEST_SUITE_P(Paces, ArchiveRun,
                         ::testing::Values(cardsim::testkit::kCardPaces[0], cardsim::testkit::kCardPaces[2]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveRunFaults, AMessageTheArchiveCannotKeepStaysOnTheCard) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(card.ctl({"sms-new", "me", "+8613800138000", "keep", "me"}).ok);
    // A folder where the archive's file should be: it cannot be opened.
    std::filesystem::create_directories(archiveHome(card) / "korven" / "archive.sqlite");
    const KorvenctlRun del = korvenctl(card, {"sms", "delete", "1"});
    EXPECT_EQ(del.exitCode, 1) << del.out << del.err;
    const json state = card.state();
    EXPECT_EQ(state["sms"]["storages"]["ME"]["messages"].size(), 1u) << state.dump();
    // Turned off, the archive is not asked.
    const KorvenctlRun off = korvenctl(card, {"--no-archive", "sms", "delete", "1"});
    EXPECT_EQ(off.exitCode, 0) << off.out << off.err;
}

TEST(ArchiveRunFaults, ImportWhileAnotherProcessWritesLosesNothing) {
    korven::test::TempDir dir;
    const std::filesystem::path home = dir.path() / "data";
    // A backup of 400 messages, as the window saves one.
    store::CInfoStore backup;
    for (int i = 0; i < 400; ++i) {
        MessageEntry e{};
        const std::u16string text = u"backup message " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                    std::u16string(1, char16_t(u'0' + i / 26 % 10)) +
                                    std::u16string(1, char16_t(u'0' + i / 260));
        text.copy(e.text, text.size());
        std::u16string(u"+8613800138000").copy(e.address, 14);
        std::u16string(u"26-12-17 09:00:00").copy(e.timestamp, 17);
        e.location = kStorageComputer;
        e.state = kMessageReceivedRead;
        backup.addMessage(e);
    }
    const std::filesystem::path file = dir.path() / "old.msf";
    ASSERT_TRUE(store::writeMessageStore(&backup, file).ok);

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        archive::OpenedArchive opened = archive::Archive::open(home / "korven" / "archive.sqlite");
        if (!opened.archive) ::_exit(3);
        for (int i = 0; i < 300; ++i) {
            const std::u16string text = u"written meanwhile " + std::u16string(1, char16_t(u'a' + i % 26)) +
                                        std::u16string(1, char16_t(u'0' + i / 26));
            if (!opened.archive
                     ->store(std::vector{
                         archive::sentMessage(u"+8613900139000", {text}, {i % 256}, -1, false, u"26-12-17 09:00:00")})
                     .status.ok())
                ::_exit(4);
        }
        ::_exit(0);
    }
    const auto r =
        cardsim::testkit::runProgram(cardsim::testkit::korvenctlPath(), {"--json", "archive", "import", file.string()},
                                     {{"XDG_DATA_HOME=" + home.string()}});
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    archive::OpenedArchive opened = archive::Archive::open(home / "korven" / "archive.sqlite");
    ASSERT_TRUE(opened.archive);
    std::int64_t n = 0;
    ASSERT_TRUE(opened.archive->count(n).ok());
    EXPECT_EQ(n, 700);
}

}  // namespace
}  // namespace korven::cli
