/*
 * Checks how the application core starts and exits, using factory doubles that write their calls
 * into a journal, so that order can be compared as lists of names. The fixture gives each test its
 * own program folder, lock folder and journal. A test writes KORVEN.ini if it needs one, starts a
 * core from options(), then looks at the journal, the core's accessors and the files in the
 * folder. The last group runs in child processes and checks that the router is stopped when a
 * fatal signal or std::terminate ends the program.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include <sys/stat.h>

#include "core/AppCore.h"
#include "core/FaultHandler.h"
#include "core/tests/ModuleDoubles.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

using Calls = std::vector<std::string>;

class AppCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factories are plain function pointers with no room for a context, so the journal is
        // reached through this global, which must be set before a core starts.
        test::g_journal = &journal;
        lockFolder = dir.path() / "run";
        mkdir(lockFolder.c_str(), 0700);
    }
    // The cores are locals of the test bodies, so their destructors, which still make journal
    // calls, have run by now.
    void TearDown() override { test::g_journal = nullptr; }

    AppCoreOptions options() const {
        AppCoreOptions o;
        // No such file is created; the tests need only the path, from which the places of
        // KORVEN.ini and the logs follow.
        o.programPath = dir.path() / "KORVEN";
        o.lockFolder = lockFolder;
        o.factories = test::fakeFactories();
        return o;
    }
    void writeIni(const std::string& text) { dir.write("KORVEN.ini", text); }
    // Copies the calls made since a mark taken earlier from calls.size(); a start past the end is
    // not allowed.
    Calls callsFrom(std::size_t start) const { return Calls(journal.calls.begin() + long(start), journal.calls.end()); }

    test::TempDir dir;
    std::filesystem::path lockFolder;
    test::Journal journal;
};

// The order without multiplexing: six calls for seven kinds of module, because the second port is
// left out.
const Calls kCreateAll = {"CreatePort", "CreateSMS", "CreatePB", "CreatePBG", "CreateMemo", "CreateAtorix"};

TEST_F(AppCoreTest, CreatesInOrderAndReleasesInTheExitOrderClearingEveryPointer) {
    AppCore core(options());
    ASSERT_EQ(core.startUp(), StartupResult::Ok);
    EXPECT_EQ(journal.calls, kCreateAll);
    for (PortAttr* record : {core.portAttrMain(), core.portAttrSub(), core.portAttrVModem1(), core.portAttrVModem2(),
                             core.portAttrUsbModem()}) {
        ASSERT_NE(record, nullptr);
        // Compared byte by byte with a zeroed record, so a field that starts with another value
        // fails here.
        PortAttr zero{};
        EXPECT_EQ(std::memcmp(record, &zero, sizeof zero), 0);
    }
    // UseMux defaults to 0, so there is no second port object, although its record exists.
    EXPECT_EQ(core.subPort(), nullptr);
    EXPECT_TRUE(journal.logFiles.empty());  // Log/Enable is 0
    EXPECT_EQ(core.device().connected, 0);
    EXPECT_EQ(core.device().simMask, 0);
    EXPECT_EQ(core.device().simCount, 1);
    EXPECT_EQ(core.device().mmiVersion, 1);
    EXPECT_EQ(core.phonebookLimits, (std::array<int, 3>{240, 0, 0}));

    std::size_t mark = journal.calls.size();
    core.exitInstance();
    // Not the creation order reversed: notification and router are stopped while the port is still
    // open, the port is then the first object released, groups go before the phonebook, and the
    // router object goes last.
    EXPECT_EQ(callsFrom(mark), (Calls{"port1.stopNotification", "router.stop", "port1.close", "port1.closeLogFile",
                                      "port1.release", "sms.closeLog", "sms.release", "pbg.closeLog", "pbg.release",
                                      "pb.closeLog", "pb.release", "memo.closeLog", "memo.release",
                                      "router.release"}));
    EXPECT_EQ(core.mainPort(), nullptr);
    EXPECT_EQ(core.sms(), nullptr);
    EXPECT_EQ(core.phonebook(), nullptr);
    EXPECT_EQ(core.groups(), nullptr);
    EXPECT_EQ(core.memo(), nullptr);
    EXPECT_EQ(core.router(), nullptr);
    EXPECT_EQ(core.portAttrMain(), nullptr);
    EXPECT_EQ(core.portAttrUsbModem(), nullptr);
    // A second exit (the destructor's) does nothing more.
    mark = journal.calls.size();
    core.exitInstance();
    EXPECT_EQ(journal.calls.size(), mark);
}

TEST_F(AppCoreTest, MultiplexedCardGetsASecondPortClosedAndReleasedAfterTheMain) {
    writeIni("[MUX]\nUseMux=1\n");
    AppCore core(options());
    ASSERT_EQ(core.startUp(), StartupResult::Ok);
    EXPECT_EQ(journal.calls, (Calls{"CreatePort", "CreatePort", "CreateSMS", "CreatePB", "CreatePBG", "CreateMemo",
                                    "CreateAtorix"}));
    ASSERT_NE(core.subPort(), nullptr);
    std::size_t mark = journal.calls.size();
    core.exitInstance();
    Calls exit = callsFrom(mark);
    // These eight calls are the whole port part of the exit. The second port is closed before the
    // main one but released after it.
    EXPECT_EQ(Calls(exit.begin(), exit.begin() + 8),
              (Calls{"port1.stopNotification", "router.stop", "port2.close", "port1.close", "port1.closeLogFile",
                     "port1.release", "port2.closeLogFile", "port2.release"}));
}

TEST_F(AppCoreTest, AFailingFactoryEndsCreationAndWhatWasMadeIsReleased) {
    // Multiplexing is on so that all seven creations take place, one for each entry of the two
    // arrays below.
    writeIni("[MUX]\nUseMux=1\n");
    const Module failing[] = {Module::MainPort, Module::SubPort, Module::Sms, Module::Phonebook,
                              Module::Groups,   Module::Memo,    Module::Router};
    const char* made[] = {"port1", "port2", "sms", "pb", "pbg", "memo", "router"};
    for (int failAt = 0; failAt < 7; ++failAt) {
        SCOPED_TRACE(failAt);
        // Assigned in place, so g_journal still points at it while its calls and counters start
        // afresh.
        journal = test::Journal{};
        journal.failAt = failAt;
        {
            AppCore core(options());
            EXPECT_EQ(core.startUp(), StartupResult::ModulesFailed);
            EXPECT_EQ(core.failedModule(), failing[failAt]);
            EXPECT_EQ(journal.factoryCalls, failAt + 1);  // nothing after the failure
            EXPECT_EQ(startupFailureText(StartupResult::ModulesFailed), u"资源空间不足");
        }  // the exit path runs in the destructor
        // With failAt 2 both ports were made and must be released once each, while sms, whose
        // factory failed, and the four after it must show no release.
        for (int i = 0; i < 7; ++i) {
            int releases = int(std::count(journal.calls.begin(), journal.calls.end(), std::string(made[i]) + ".release"));
            EXPECT_EQ(releases, i < failAt ? 1 : 0) << made[i];
        }
    }
}

TEST_F(AppCoreTest, LogEnableGivesThePortsSmsAndPhonebookTheirLogFiles) {
    writeIni("[Log]\nEnable=1\n");
    AppCore core(options());
    ASSERT_EQ(core.startUp(), StartupResult::Ok);
    auto base = (dir.path() / "KORVEN").u16string();
    // One port, SMS and phonebook give three names, in creation order; the counts below make sure
    // that groups and memo are not even asked to open one.
    EXPECT_EQ(journal.logFiles, (std::vector<std::u16string>{base + u"_com.log", base + u"_sms.log", base + u"_pb.log"}));
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "pbg.setLogFile"), 0);
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "memo.setLogFile"), 0);
    // The program log sits beside the program.
    EXPECT_EQ(core.log().FileName(), base + u".log");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "KORVEN.log"));
}

TEST_F(AppCoreTest, MultiplexedPortLogsCarryTheStartTime) {
    writeIni("[Log]\nEnable=1\n[MUX]\nUseMux=1\n");
    AppCore core(options());
    ASSERT_EQ(core.startUp(), StartupResult::Ok);
    // Two ports, SMS and phonebook make four; the port names come first.
    ASSERT_EQ(journal.logFiles.size(), 4u);
    std::string prefix = (dir.path() / "KORVEN").string();
    // Four digits for the year, five fields two wide and a last one two or three wide, padded with
    // spaces: "_2026_ 1_ 5_ 9_ 3_ 7_ 42" matches.
    std::string stamp = "_\\d{4}(_[ \\d]\\d){5}_[ \\d]{1,2}\\d";
    // Narrowed unit by unit, which keeps the name intact only while the temporary folder's path is
    // ASCII.
    std::string mainName(journal.logFiles[0].begin(), journal.logFiles[0].end());
    std::string subName(journal.logFiles[1].begin(), journal.logFiles[1].end());
    EXPECT_TRUE(std::regex_match(mainName.substr(prefix.size()), std::regex(stamp + "_com_main\\.log"))) << mainName;
    EXPECT_TRUE(std::regex_match(subName.substr(prefix.size()), std::regex(stamp + "_com_sub\\.log"))) << subName;
    // Cuts the 13 characters of "_com_main.log" and the 12 of "_com_sub.log"; the stamps left over
    // agree only if both names use one reading of the clock.
    EXPECT_EQ(mainName.substr(0, mainName.size() - 13), subName.substr(0, subName.size() - 12));  // same moment
}

TEST_F(AppCoreTest, SecondInstanceIsRefusedUnlessMutexIsZero) {
    // Started without a KORVEN.ini, so Mutex has its default of 1. It lives to the end of the test
    // and so holds the lock through both halves.
    AppCore first(options());
    ASSERT_EQ(first.startUp(), StartupResult::Ok);
    std::size_t mark = journal.calls.size();
    {
        AppCore second(options());
        EXPECT_EQ(second.startUp(), StartupResult::AlreadyRunning);
        EXPECT_EQ(startupFailureText(StartupResult::AlreadyRunning), u"程序已经打开！");
        EXPECT_EQ(callsFrom(mark), Calls{});  // no module was created
    }
    writeIni("[Window]\nMutex=0\n");
    AppCore second(options());
    EXPECT_EQ(second.startUp(), StartupResult::Ok);
    // Mutex=0 lifts the refusal but not the check: the state still tells of the other instance.
    EXPECT_EQ(second.instanceState(), platform::InstanceLock::State::AlreadyRunning);
}

TEST_F(AppCoreTest, AnUnusableLockIsReportedNotSilentlyIgnored) {
    struct Row {
        const char* name;
        const char* ini;
        bool reported;
    };
    // The lock fails in both rows; it is worth reporting only where the rule is switched on.
    const Row rows[] = {{"mutexOn", "", true}, {"mutexOff", "[Window]\nMutex=0\n", false}};
    for (const auto& row : rows) {
        writeIni(row.ini);
        AppCoreOptions o = options();
        // This folder is never made, so the lock file cannot be opened, and start-up has to
        // succeed all the same.
        o.lockFolder = dir.path() / "no-such-folder";
        {
            AppCore core(o);
            ASSERT_EQ(core.startUp(), StartupResult::Ok) << row.name;
            EXPECT_EQ(core.instanceState(), platform::InstanceLock::State::Unavailable) << row.name;
            EXPECT_EQ(core.instanceRuleUnenforced(), row.reported) << row.name;
        }
        // Both rows share this file, so the second passes only because the log starts empty on
        // each run; otherwise the first row's message would be found again.
        std::ifstream file(dir.path() / "KORVEN.log");
        const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Searched in two pieces because the temporary folder's path, different on each run,
        // stands between them.
        const bool logged = log.find("Single-instance check off: open ") != std::string::npos &&
                            log.find("no-such-folder/KORVEN: No such file or directory") != std::string::npos;
        EXPECT_EQ(logged, row.reported) << row.name << ": " << log;
    }
}

TEST_F(AppCoreTest, AMissingLanguageLibraryLeavesTheBuiltInLanguage) {
    writeIni("[Lang]\nlang=1\n");
    AppCore core(options());
    EXPECT_EQ(core.startUp(), StartupResult::Ok);
    // The setting keeps what was asked for; only the null library shows that the built-in texts
    // are in use.
    EXPECT_EQ(core.settings().lang, 1);
    EXPECT_EQ(core.language(), nullptr);
}

TEST_F(AppCoreTest, AProgramPathTooLongForTheConfigBufferIsRefused) {
    AppCoreOptions o = options();
    // The 250 characters of the folder and the 11 of "/KORVEN.ini" make 261 before the temporary
    // folder's own path is added.
    o.programPath = dir.path() / std::string(250, 'k') / "korven";  // its folder's KORVEN.ini cannot fit
    AppCore core(o);
    EXPECT_EQ(core.startUp(), StartupResult::ConfigPathTooLong);
    // The path is checked before any module is created, so there is nothing to release.
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(AppCoreTest, TheConnectionBorrowsTheRecordsStateAndModules) {
    writeIni("[PortOpenRetry]\nRetryTimes=-1\n[Setting]\nport=5\n");
    AppCore core(options());
    ASSERT_EQ(core.startUp(), StartupResult::Ok);
    link::AppLink& app = core.appLink();
    EXPECT_EQ(app.iniPath, dir.path() / "KORVEN.ini");
    // The file says -1: the link gets the settings after correction, not the raw values.
    EXPECT_EQ(app.settings.retryTimes, 1);
    EXPECT_EQ(app.settings.port, 5);
    EXPECT_EQ(app.records.main, core.portAttrMain());
    EXPECT_EQ(app.records.usbModem, core.portAttrUsbModem());
    EXPECT_EQ(app.state, &core.device());
    EXPECT_EQ(app.modules.mainPort, core.mainPort());
    EXPECT_TRUE(app.modules.hasRouter);
    app.modules.setSmsPort(core.mainPort());
    app.modules.routerStop();
    // The link's functions must reach the core's own modules, so the last two journal entries are
    // the two calls just made.
    EXPECT_EQ(callsFrom(journal.calls.size() - 2), (Calls{"sms.setPort", "router.stop"}));
    // The connection's own close replaces the built-in one at exit.
    int closes = 0;
    core.setClosePorts([&] { ++closes; });
    // Exit is run here and not left to the destructor, because closes is declared after core and
    // would be gone by then.
    core.exitInstance();
    EXPECT_EQ(closes, 1);
}

// A router that says when it is stopped, for the child of a death test.
class LoudRouter final : public IAtorix {
public:
    int setPort(IPort*, int) override { return 1; }
    const char* send(int, std::int32_t, const char16_t*, int) override { return nullptr; }
    int setNotification(platform::MessageTarget*, int, int, unsigned) override { return 1; }
    int stop() override {
        // Goes to stderr because that is the stream a death test matches its pattern against.
        std::fputs("router stopped\n", stderr);
        return 1;
    }
    // The object is a static of the test, so there is nothing to delete.
    void release() override {}
};

TEST(FaultHandlerDeathTest, AFatalSignalOrTerminateStopsTheRouterFirst) {
    // In this style each child starts the test binary anew instead of going on from a fork, so a
    // handler set in one child is not there in the next.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static, so that the lambda below can name it without a capture and still convert to a plain
    // function pointer.
    static LoudRouter router;
    EXPECT_DEATH(
        {
            installFaultHandler();
            setFaultRouter(&router);
            std::raise(SIGSEGV);
        },
        "router stopped");
    // std::terminate starts in the terminate handler and not with a signal, so it is checked apart
    // from SIGSEGV.
    EXPECT_DEATH(
        {
            installFaultHandler();
            setFaultRouter(&router);
            std::terminate();
        },
        "router stopped");
    // The core hands the router it created to the handler.
    EXPECT_DEATH(
        {
            test::Journal journal;
            test::g_journal = &journal;
            test::TempDir dir;
            AppCoreOptions o;
            o.programPath = dir.path() / "KORVEN";
            o.lockFolder = dir.path();
            o.factories = test::fakeFactories();
            o.factories.createAtorix = +[](IAtorix** out) {
                *out = &router;
                // Reports success: if the core took this for a failure, started would be false, no
                // signal would be raised and the death test would fail.
                return 1;
            };
            AppCore core(o);
            const bool started = core.startUp() == StartupResult::Ok;
            // The dying child never runs the folder's destructor.
            std::filesystem::remove_all(dir.path());
            if (started) std::raise(SIGSEGV);
        },
        "router stopped");
    // Without a router the signal still ends the program as before.
    EXPECT_DEATH(
        {
            installFaultHandler();
            setFaultRouter(nullptr);
            std::raise(SIGBUS);
        },
        "");
}

} // namespace
} // namespace korven
