// Discovery, handshake and connection against korven-cardsim over a real
// pseudo-terminal, with the real port component and command router.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "contracts/IAtorix.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "link/ConnectLogic.h"
#include "link/DeviceChanges.h"
#include "link/LinkTexts.h"
#include "link/PortHolders.h"
#include "link/tests/FakeDiscovery.h"
#include "platform/CodePage.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"

namespace korven::link {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::SimulatedCard;
using namespace std::chrono_literals;

// Runs the connect logic against a simulated card and checks what it leaves behind. The fixture
// wires port, router, enumerator and handshake into one AppLink; Connect() then fills the shared
// DeviceState and port records, writes pane texts into a fake frame and lets received bytes reach
// a message target. The card must be started before Connect(), as starting it also points
// discovery at the card's own registry. The last two tests need no fixture: they run korvenctl as
// a process and read its JSON.
struct Frame final : ConnectFrame {
    std::map<int, std::u16string> panes;
    platform::MessageTarget* target = nullptr;
    void setPaneText(int pane, std::u16string_view text, std::uint32_t) override { panes[pane] = std::u16string(text); }
    void setTrayIcon(int) override {}
    void resetAfterDeviceLoss(int) override {}
    void setServiceEnabled(int) override {}
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view) override {}
    platform::MessageTarget* portDataTarget() override { return target; }
};

CardOptions unregistered() {
    CardOptions options;
    options.registerForDiscovery = false;
    return options;
}

struct EndToEnd : ::testing::Test {
    platform::PollEventLoop loop;
    platform::MessageHandlers target{loop};
    std::vector<std::string> delivered;
    std::unique_ptr<SimulatedCard> card;
    IPort* port = nullptr;
    IAtorix* router = nullptr;
    std::array<PortAttr, 5> records{};
    DeviceState state;
    AppLink app;
    CMmiHandshake handshake;
    CPortEnumerator enumerator;
    test::RecordingLog log;
    Frame frame;
    std::vector<int> pauses;
    std::unique_ptr<CConnectLogic> logic;
    std::filesystem::path ini;

    void SetUp() override {
        platform::installEventLoop(&loop);
        // The message carries an address and a byte count. The bytes are copied into a string at
        // once, so nothing here depends on how long the sender keeps its buffer.
        target.on(platform::kMsgPortData, [this](std::uintptr_t bytes, std::intptr_t count) {
            delivered.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
            return std::intptr_t{0};
        });
        // A failed ASSERT here skips the test body, but TearDown still runs; that is why it checks
        // port and router for null.
        ASSERT_TRUE(CreatePort(&port, 1));
        ASSERT_TRUE(CreateAtorix(&router));
        ini = std::filesystem::temp_directory_path() / ("korven-link-e2e-" + std::to_string(::getpid()) + ".ini");
        std::ofstream(ini) << "";
        app.iniPath = ini;
        app.records = {&records[0], &records[1], &records[2], &records[3], &records[4]};
        app.state = &state;
        app.modules.mainPort = port;
        app.modules.hasRouter = true;
        app.modules.routerSetPort = [this](IPort* p, int second) { router->setPort(p, second); };
        app.modules.routerSetNotification = [this](platform::MessageTarget* t, int a, int b, unsigned m) {
            router->setNotification(t, a, b, m);
        };
        app.modules.routerStop = [this] { router->stop(); };
        frame.target = &target;
        enumerator.setLogWriter(&log);
        logic = std::make_unique<CConnectLogic>(app, handshake, enumerator, &log);
        logic->setFrame(&frame);
        // The pauses only let a real card settle; the simulated one needs none.
        logic->setSleeper([this](int ms) { pauses.push_back(ms); });
    }
    void TearDown() override {
        // The logic goes first, since it works with the port and the router callbacks, and both
        // objects are released below.
        logic.reset();
        if (port) {
            port->stopNotification();
            port->close();
            port->release();
        }
        if (router) router->release();
        platform::installEventLoop(nullptr);
        std::filesystem::remove(ini);
    }
    // ASSERT only leaves this function, not the test that called it. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, so that they do not go on without a card.
    void startCard(CardOptions options = {}) {
        card = std::make_unique<SimulatedCard>(std::move(options));
        ASSERT_TRUE(card->started()) << card->error();
        // Discovery reads this card's private registry only.
        ::setenv("XDG_RUNTIME_DIR", card->runtimeFolder().c_str(), 1);
    }
    // Runs the loop on this thread in slices of 20 ms and asks done() between them. The condition
    // is asked once more at the end, so a change in the last slice still counts.
    template <class Done>
    bool runUntil(Done done, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) loop.runFor(20ms);
        return done();
    }
};

TEST_F(EndToEnd, FoundByQlxModemWithAnEmptyConfiguration) {
    CardOptions options;
    options.state = {{"card", {{"mmiText", "ver1,03"}}}};
    ASSERT_NO_FATAL_FAILURE(startCard(options));
    logic->Connect();
    std::string lines;
    for (const auto& line : log.lines) lines += platform::toUtf8(line) + "\n";
    ASSERT_EQ(state.connected, 1) << card->stderrText() << lines;
    EXPECT_EQ(platform::toUtf8(portAttrName(&records[0])), card->devicePath());
    // 3 is binary 11: two bits set, in line with the count of 2 below.
    EXPECT_EQ(state.simMask, 3);
    EXPECT_EQ(state.simCount, 2);
    EXPECT_EQ(state.mmiVersion, 1);
    EXPECT_EQ(frame.panes[kPaneConnection], kTextConnected);
    EXPECT_TRUE(log.has(u"SimCardRegistry begin."));

    // Unsolicited data reaches the main frame once.
    ASSERT_TRUE(card->urc("+CSQ: 20,99"));
    auto csq = [this] {
        std::string all;
        for (const auto& d : delivered) all += d;
        return all;
    };
    ASSERT_TRUE(runUntil([&] { return csq().find("+CSQ: 20,99") != std::string::npos; }));
    // Gives a second copy the time to arrive before the count is checked.
    loop.runFor(100ms);
    const std::string all = csq();
    // The text is known to be there, so equal first and last positions mean that it occurs exactly
    // once.
    EXPECT_EQ(all.find("+CSQ: 20,99"), all.rfind("+CSQ: 20,99"));
}

TEST_F(EndToEnd, ManualModeWithAnExplicitDevice) {
    ASSERT_NO_FATAL_FAILURE(startCard(unregistered()));
    std::ofstream(ini) << "[Setting]\nmanual=1\nport=" << card->devicePath() << "\n";
    app.settings.manual = 1;
    logic->Connect();
    EXPECT_TRUE(log.has(u"EnumPort begin."));  // discovery still runs
    EXPECT_EQ(state.connected, 1) << card->stderrText();
    EXPECT_EQ(platform::toUtf8(portAttrName(&records[0])), card->devicePath());
}

TEST_F(EndToEnd, PortThatNeverOpensIsTriedRetryTimes) {
    ASSERT_NO_FATAL_FAILURE(startCard(unregistered()));
    std::ofstream(ini) << "[Setting]\nport=/dev/korven-no-such-tty\n";
    app.settings = {.retryTimes = 3, .retryInternal = 40, .manual = 1};
    logic->Connect();
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(pauses, (std::vector<int>{40, 40, 40}));  // nothing was closed just before: no settle pause
    EXPECT_EQ(frame.panes[kPaneMessage], kTextConnectFailed);
}

TEST_F(EndToEnd, CardThatIsNotReadyIsNotConnected) {
    ASSERT_NO_FATAL_FAILURE(startCard());
    for (const char* fault : {"fail", "silent"}) {
        ASSERT_TRUE(card->ctl({fault, "AT##MMIREADY?"}).ok);
        // Else the text from the first round could satisfy the check in the second.
        frame.panes.clear();
        logic->Connect();
        EXPECT_EQ(state.connected, 0) << fault;
        EXPECT_FALSE(port->isOpen()) << fault;
        EXPECT_EQ(frame.panes[kPaneMessage], kTextConnectFailed) << fault;
        // Takes the fault away again, so that the next round has only its own and the last
        // Connect() meets none.
        ASSERT_TRUE(card->ctl({"clear"}).ok);
    }
    logic->Connect();
    EXPECT_EQ(state.connected, 1);
}

TEST_F(EndToEnd, UnplugDisconnectsAndPlugReconnects) {
    ASSERT_NO_FATAL_FAILURE(startCard());
    DeviceChanges changes(loop, *logic);
    ASSERT_TRUE(changes.start().folders);
    logic->Connect();
    ASSERT_EQ(state.connected, 1);

    ASSERT_TRUE(card->unplug());
    // The test itself does not disconnect or call Connect() from here on: both changes have to
    // come from the watcher while the loop runs.
    ASSERT_TRUE(runUntil([this] { return state.connected == 0; }));
    EXPECT_EQ(frame.panes[kPaneMessage], kTextDeviceNotFound);
    EXPECT_EQ(frame.panes[kPaneConnection], kTextNoDevice);
    EXPECT_FALSE(port->isOpen());

    ASSERT_TRUE(card->plug());
    ASSERT_TRUE(runUntil([this] { return state.connected == 1; }));
    EXPECT_EQ(platform::toUtf8(portAttrName(&records[0])), card->devicePath());
    EXPECT_EQ(frame.panes[kPaneConnection], kTextConnected);
}

// What a user runs in a second terminal beside korven-cardsim.
TEST(KorvenctlStatus, ConnectsAndReportsTheHandshake) {
    CardOptions options;
    options.state = {{"card", {{"mmiText", "ver2,05"}}}};
    SimulatedCard card(options);
    ASSERT_TRUE(card.started()) << card.error();
    // The variable is set for this one command only, so the environment of the test process stays
    // as it is. KORVEN_TEST_BIN must name the folder that holds korvenctl.
    const std::string command = "XDG_RUNTIME_DIR='" + card.runtimeFolder().string() + "' '" +
                                std::string(std::getenv("KORVEN_TEST_BIN")) + "/korvenctl' --json status";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = ::pclose(pipe);
    // Parsing without exceptions turns text that is no JSON into a discarded value; is_object() is
    // then false and the raw output is printed.
    const auto report = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // The fallback is the opposite of what is expected, so a missing key fails the check; the
    // numbers below use -1 for the same reason.
    EXPECT_EQ(report.value("connected", false), true) << out;
    EXPECT_EQ(report.value("device", ""), card.devicePath());
    EXPECT_EQ(report.value("simMask", -1), 5);
    EXPECT_EQ(report.value("simCount", -1), 2);
    EXPECT_EQ(report.value("mmiVersion", -1), 2);
}

// Another program has the card's port open: korvenctl names it instead of
// asking the user to plug the card in.
TEST(KorvenctlStatus, NamesTheProgramThatHoldsTheCard) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Opened without O_CLOEXEC, so the descriptor survives the exec and sleep is what holds
        // the port. O_NOCTTY keeps the terminal from becoming the child's controlling one.
        const int fd = ::open(card.devicePath().c_str(), O_RDWR | O_NOCTTY);
        if (fd >= 0) ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the holder has the port open and runs as sleep.
    bool holding = false;
    // At most 200 waits of 10 ms, about two seconds plus the scans. The name is checked too, since
    // before the exec the child still carries the test program's name.
    for (int i = 0; i < 200 && !holding; ++i) {
        const auto found = findPortHolder(card.devicePath());
        holding = found && found->program == "sleep";
        if (!holding) std::this_thread::sleep_for(10ms);
    }
    const std::string command = "XDG_RUNTIME_DIR='" + card.runtimeFolder().string() + "' '" +
                                std::string(std::getenv("KORVEN_TEST_BIN")) + "/korvenctl' --json status";
    std::string out;
    if (holding) {
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[512];
        while (std::size_t n = pipe ? std::fread(buffer, 1, sizeof buffer, pipe) : 0) out.append(buffer, n);
        if (pipe) ::pclose(pipe);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Checked only after the holder was killed and reaped: a failed ASSERT returns at once and
    // would leave the process running.
    ASSERT_TRUE(holding);
    const auto report = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << out;
    EXPECT_EQ(report.value("connected", true), false) << out;
    EXPECT_EQ(report.value("error", ""),
              card.devicePath() + " is used by sleep (pid " + std::to_string(holder) + ")") << out;
}

} // namespace
} // namespace korven::link
