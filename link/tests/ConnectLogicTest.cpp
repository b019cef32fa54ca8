// The connection's algorithms against a scripted port, a recording frame and
// injected discovery: no card, no window, no waiting.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "link/ConnectLogic.h"
#include "link/LinkTexts.h"
#include "link/tests/FakeDiscovery.h"
#include "link/tests/FakePort.h"

namespace korven::link {
namespace {

// Takes the place of the window and keeps what the connection asks of it. The panes hold just
// their latest text and colour, while the vectors keep the whole history in order, so a test can
// check both the last value and how often something happened.
struct RecordingFrame final : ConnectFrame {
    std::map<int, std::pair<std::u16string, std::uint32_t>> panes;
    std::vector<int> trayIcons;
    std::vector<int> resets;
    std::vector<int> serviceStates;
    int connectionViewShown = 0;
    int infoCloseRequests = 0;
    std::vector<std::u16string> messages;

    void setPaneText(int pane, std::u16string_view text, std::uint32_t colour) override {
        panes[pane] = {std::u16string(text), colour};
    }
    void setTrayIcon(int icon) override { trayIcons.push_back(icon); }
    void resetAfterDeviceLoss(int report) override { resets.push_back(report); }
    void setServiceEnabled(int state) override { serviceStates.push_back(state); }
    void showConnectionView() override { ++connectionViewShown; }
    void requestInfoWindowClose() override { ++infoCloseRequests; }
    void showMessage(std::u16string_view text) override { messages.emplace_back(text); }
    platform::MessageTarget* portDataTarget() override { return nullptr; }
    // Looking up a pane that was never set inserts an empty one, so it reads as u"". Tests rely on
    // this to show that a pane was left alone.
    std::u16string pane(int i) { return panes[i].first; }
};

// A full positive answer: version 2 and SIM mask 5, binary 101, which makes two SIMs.
const std::string kReady = "\r\nver2,05\r\nMMI\r\nOK\r\n";

// Wires the connection logic to fakes for the port, discovery, log, frame, sleep and clock. The
// logic is declared last and so destroyed first, while the objects it was built from still exist.
struct Connection : ::testing::Test {
    std::filesystem::path ini;
    test::FakePort mainPort, subPort;
    std::array<PortAttr, 5> records{};
    DeviceState state;
    AppLink app;
    CMmiHandshake handshake;
    // Points into the list that the enumerator owns, so that tests can change the discovered ports
    // after setup.
    test::ListSource* source = nullptr;
    std::unique_ptr<CPortEnumerator> enumerator;
    test::RecordingLog log;
    RecordingFrame frame;
    std::vector<int> pauses;
    // The clock that the logic sees. It moves only when a test adds to it.
    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> moduleCalls;
    std::unique_ptr<CConnectLogic> logic;

    void SetUp() override {
        // Process id and test name keep tests that run at the same time from sharing a file.
        ini = std::filesystem::temp_directory_path() /
              ("korven-link-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
        writeIni("");
        app.iniPath = ini;
        app.records = {&records[0], &records[1], &records[2], &records[3], &records[4]};
        app.state = &state;
        app.modules.mainPort = &mainPort;
        app.modules.subPort = &subPort;
        // Makes a callback that notes its module's name and whether it was handed the main port.
        // Anything else, a null port included, is noted as "other".
        auto record = [this](std::string name) {
            return [this, name](IPort* p) { moduleCalls.push_back(name + (p == &mainPort ? " main" : " other")); };
        };
        app.modules.setSmsPort = record("sms");
        app.modules.setPhonebookPort = record("pb");
        app.modules.setGroupPort = record("group");
        app.modules.setMemoPort = record("memo");
        app.modules.hasRouter = true;
        app.modules.routerSetPort = [this](IPort* p, int second) {
            moduleCalls.push_back(std::string("router ") + (p == &mainPort ? "main " : "sub ") + std::to_string(second));
        };
        app.modules.routerSetNotification = [this](platform::MessageTarget*, int, int, unsigned m) {
            moduleCalls.push_back("router notify " + std::to_string(m));
        };
        app.modules.routerStop = [this] { moduleCalls.push_back("router stop"); };

        // The port with the QlxModem name is second on purpose: a logic that simply took the first
        // port would pick the wrong one.
        auto list = std::make_unique<test::ListSource>(
            u"Test", std::vector<PortCandidate>{test::port(u"/dev/ttyUSB0", u"Other Adapter (ttyUSB0)"),
                                               test::port(u"/dev/pts/7", u"QlxModem AT Port (pts/7)")});
        // Taken before the move. Moving a unique_ptr hands over ownership but leaves the object
        // where it is, so the pointer stays good.
        source = list.get();
        std::vector<std::unique_ptr<PortSource>> sources;
        sources.push_back(std::move(list));
        // The probe answers 0 for every port here; a test that wants a port in use supplies its
        // own.
        enumerator = std::make_unique<CPortEnumerator>(std::move(sources), [](std::u16string_view) { return 0; });
        // Enough for a full connection: the readiness question and the AT check both succeed. A
        // test that wants a failure replaces the list.
        mainPort.replies = {{"AT##MMIREADY?\r\n", {kReady}}, {"AT\r\n", {"\r\nOK\r\n"}}};
        makeLogic();
    }
    void TearDown() override { std::filesystem::remove(ini); }

    // Kept apart from SetUp because the logic is built from the current enumerator: a test that
    // replaces the enumerator must call this again. The sleeper only records the pause asked for,
    // so no test waits.
    void makeLogic() {
        logic = std::make_unique<CConnectLogic>(app, handshake, *enumerator, &log);
        logic->setFrame(&frame);
        logic->setSleeper([this](int ms) { pauses.push_back(ms); });
        logic->setClock([this] { return now; });
    }
    // Replaces the whole file, so sections from an earlier call do not remain.
    void writeIni(const std::string& text) { std::ofstream(ini) << text; }
    int opens() const { return mainPort.opens; }
};

TEST_F(Connection, FoundByQlxModemWithAnEmptyConfiguration) {
    logic->Connect();
    EXPECT_EQ(state.connected, 1);
    EXPECT_EQ(portAttrName(&records[0]), u"/dev/pts/7");
    EXPECT_EQ(records[0].BaudRate, 115200u);
    EXPECT_EQ(portAttrName(&records[4]), u"/dev/pts/7");  // AT port and modem port are the same
    EXPECT_EQ(logic->deviceIndex(), 1);
    EXPECT_EQ(state.simMask, 5);
    EXPECT_EQ(state.simCount, 2);
    EXPECT_EQ(state.mmiVersion, 2);
    // The port is closed before it is opened, even on a first connection. Other tests count on
    // this order when they look for the open at position 1.
    EXPECT_EQ(mainPort.calls.at(0), "close");
    EXPECT_EQ(mainPort.calls.at(1), "open /dev/pts/7 115200");
    EXPECT_EQ(mainPort.calls.at(2), "notify 1226");
    // The whole list is compared, so both the order and the absence of extra calls count. The
    // router is told the same message number, 1226, as the main port.
    EXPECT_EQ(moduleCalls, (std::vector<std::string>{"sms main", "pb main", "group main", "memo main", "router main 0",
                                                     "router notify 1226"}));
    EXPECT_EQ(mainPort.written.back(), "AT\r\n");  // the check, its answer awaited on the main port
    EXPECT_EQ(frame.pane(kPaneConnection), kTextConnected);
    EXPECT_EQ(frame.panes[kPaneConnection].second, kColourConnected);
    EXPECT_EQ(frame.trayIcons.back(), kIconConnected);
    EXPECT_EQ(frame.serviceStates, std::vector<int>{1});
    EXPECT_TRUE(pauses.empty());  // nothing was closed or plugged just before
    for (auto line : {u"Connect.", u"EnumPort begin.", u"CheckModem...", u"m_pPortAttrMain->ComName = /dev/pts/7 ",
                      u"m_pPortAttrUsbModem->ComName = /dev/pts/7 "})
        EXPECT_TRUE(log.has(line));
}

TEST_F(Connection, DeviceSectionsAndBaudRate) {
    writeIni("[DeviceCount]\nCount=2\n[DeviceGeneral1]\nDevice=Nothing Like It\n[DeviceGeneral2]\nDevice=Other\n"
             "[DeviceBaudRate]\nBaudRate=9600\n");
    // CheckModem is called directly here, so the ports must be listed first; Connect does both
    // itself.
    enumerator->EnumPort(nullptr, nullptr, 0);
    EXPECT_TRUE(logic->CheckModem());
    // "Nothing Like It" matches no port, while "Other" is part of "Other Adapter (ttyUSB0)", so
    // the second section wins. The configured 9600 reaches records[0] but not records[4], which
    // keeps 115200.
    EXPECT_EQ(logic->deviceIndex(), 2);
    EXPECT_EQ(portAttrName(&records[0]), u"/dev/ttyUSB0");
    EXPECT_EQ(records[0].BaudRate, 9600u);
    EXPECT_EQ(records[4].BaudRate, 115200u);

    // With no device sections there is nothing to look for, so the attempt ends before any port is
    // opened.
    writeIni("[DeviceCount]\nCount=0\n");
    logic->Connect();
    EXPECT_TRUE(log.has(u"FindSerialUsbModemComm failed."));
    EXPECT_EQ(frame.pane(kPaneMessage), kTextDeviceNotFound);
    EXPECT_EQ(opens(), 0);
}

TEST_F(Connection, RetryTimesAttemptsWithPauses) {
    app.settings.retryTimes = 3;
    app.settings.retryInternal = 250;
    // One more refusal than there are attempts, so a fourth open would show in the count and not
    // succeed by way of an empty queue.
    mainPort.openResults = {false, false, false, false};
    logic->Connect();
    EXPECT_EQ(opens(), 3);
    // A pause follows each refused open, the last one too: three attempts give three pauses.
    EXPECT_EQ(pauses, (std::vector<int>{250, 250, 250}));
    EXPECT_EQ(state.connected, 0);
    EXPECT_FALSE(mainPort.opened);
    EXPECT_EQ(frame.pane(kPaneMessage), kTextConnectFailed);
    EXPECT_TRUE(frame.serviceStates.empty());

    pauses.clear();
    mainPort.openResults = {false, true};
    logic->Connect();
    // The count runs on from the first half: 3 opens before, then one refused and one that
    // succeeds make 5. Only the refused one is followed by a pause.
    EXPECT_EQ(opens(), 5);
    EXPECT_EQ(state.connected, 1);
    EXPECT_EQ(pauses, (std::vector<int>{250}));
}

TEST_F(Connection, CardNotReadyLeavesThePortClosed) {
    struct Row { const char* name; std::vector<std::string> reply; };
    // The port opens in each row and only the answer is at fault: an error, no reply, or mask 16,
    // which is one above the highest mask accepted.
    const std::vector<Row> rows = {{"error", {"\r\nERROR\r\n"}}, {"silence", {}}, {"bad mask", {"ver2,16\r\nMMI\r\nOK\r\n"}}};
    for (const auto& row : rows) {
        mainPort.replies = {{"AT##MMIREADY?\r\n", row.reply}};
        mainPort.calls.clear();
        moduleCalls.clear();
        frame.panes.clear();
        logic->Connect();
        EXPECT_EQ(state.connected, 0) << row.name;
        EXPECT_FALSE(mainPort.opened) << row.name;
        EXPECT_EQ(mainPort.calls.back(), "close") << row.name;
        EXPECT_EQ(frame.pane(kPaneMessage), kTextConnectFailed) << row.name;
        EXPECT_EQ(frame.pane(kPaneConnection), u"") << row.name;
        // The modules must not be handed a port whose card did not answer properly.
        EXPECT_EQ(std::count(moduleCalls.begin(), moduleCalls.end(), "sms main"), 0) << row.name;
    }
}

TEST_F(Connection, TextsComeFromTheLanguageWhenItHasThem) {
    mainPort.openResults = {false};
    // An empty string from the lookup means that the language lacks the text, and the built-in one
    // is shown instead.
    logic->setTextLookup([](unsigned id) { return id == kIdConnectFailed ? std::u16string(u"Connection failed!") : u""; });
    logic->Connect();
    EXPECT_EQ(frame.pane(kPaneMessage), u"Connection failed!");

    mainPort.openResults = {true};
    logic->Connect();
    EXPECT_EQ(frame.pane(kPaneConnection), kTextConnected);  // not in that language: the built-in text
}

TEST_F(Connection, CheckAtRules) {
    struct Row { const char* name; std::vector<std::string> answer; int connected; };
    // The readiness question succeeds in each row, so the answer to AT alone decides. The
    // successful row has to stay last, because the direct CheckAT calls after the loop need a
    // connected state. It also brings the echoed command in a read of its own before the OK.
    const std::vector<Row> rows = {
        {"error", {"\r\nERROR\r\n"}, 0},
        {"no answer is no success", {}, 0},
        {"cme error", {"\r\n+CME ERROR: 10\r\n"}, 0},
        {"ok", {"AT\r\r\n", "OK\r\n"}, 1},
    };
    for (const auto& row : rows) {
        mainPort.replies = {{"AT##MMIREADY?\r\n", {kReady}}, {"AT\r\n", row.answer}};
        frame.panes.clear();
        logic->Connect();
        EXPECT_EQ(state.connected, row.connected) << row.name;
        EXPECT_EQ(mainPort.opened, row.connected == 1) << row.name;
        EXPECT_EQ(frame.pane(kPaneConnection), row.connected ? kTextConnected : u"") << row.name;
        if (!row.connected) {
            EXPECT_EQ(frame.pane(kPaneMessage), kTextConnectFailed) << row.name;
        }
    }
    EXPECT_TRUE(logic->CheckAT());
    // The answer to AT is still scripted, so what makes the check fail is first the missing router
    // and then the cleared connected flag.
    app.modules.hasRouter = false;
    EXPECT_FALSE(logic->CheckAT());
    app.modules.hasRouter = true;
    state.connected = 0;
    EXPECT_FALSE(logic->CheckAT());
}

TEST_F(Connection, PausesOnlyForWhatWasClosedOrPluggedJustBefore) {
    logic->Connect();
    ASSERT_EQ(state.connected, 1);
    EXPECT_TRUE(pauses.empty());
    logic->Toggle(1);  // disconnect: no pause on the way out
    EXPECT_TRUE(pauses.empty());
    // The pause is counted from the close: 300 of the 500 ms have passed, so 200 are left. After
    // 600 ms, as further down, nothing is left.
    now += std::chrono::milliseconds(300);
    logic->Toggle(1);  // reconnect 300 ms after the close: the rest of 500
    EXPECT_EQ(pauses, std::vector<int>{200});
    EXPECT_EQ(state.connected, 1);

    pauses.clear();
    logic->Toggle(1);
    now += std::chrono::milliseconds(600);
    logic->Toggle(1);  // long enough ago
    EXPECT_TRUE(pauses.empty());

    logic->Toggle(1);
    pauses.clear();
    // Five seconds clear whatever the close still asked for, so the 500 ms recorded next come from
    // the arrival alone.
    now += std::chrono::seconds(5);
    logic->onPortArrival();  // a device just plugged settles first
    EXPECT_EQ(pauses, std::vector<int>{500});
}

TEST_F(Connection, ManualModeOpensTheGivenDevice) {
    // With nothing to discover, the device can come only from the configuration. Its path is given
    // in the ini file alone, while the speed is read from the settings.
    source->ports().clear();
    app.settings.manual = 1;
    app.settings.baud = 9600;
    writeIni("[Setting]\nmanual=1\nport=/dev/pts/42\n");
    logic->Connect();
    EXPECT_TRUE(log.has(u"EnumPort begin."));  // discovery still runs and is logged
    EXPECT_FALSE(log.has(u"CheckModem..."));
    EXPECT_EQ(mainPort.calls.at(1), "open /dev/pts/42 9600");
    EXPECT_EQ(state.connected, 1);

    // A number names the discovered port of that number.
    source->ports() = {test::port(u"/dev/ttyUSB3", u"Adapter (ttyUSB3)")};
    app.settings.port = 1;  // the first device discovery ever numbered
    writeIni("[Setting]\nmanual=1\nport=1\n");
    // Disconnects first. The record is then cleared so that the next open is again at position 1,
    // after the close.
    logic->Toggle(1);
    mainPort.calls.clear();
    logic->Connect();
    EXPECT_EQ(mainPort.calls.at(1), "open /dev/ttyUSB3 9600");
}

TEST_F(Connection, RemovalOfTheCardDisconnects) {
    logic->Connect();
    ASSERT_EQ(state.connected, 1);
    // Drops the calls made while connecting, so that the front of the list is the first step of
    // the disconnection.
    moduleCalls.clear();

    logic->onPortRemoval(u"/dev/ttyUSB0");   // unrelated adapter
    logic->onPortRemoval(u"/dev/pts/77");    // a name that merely contains the card's
    EXPECT_EQ(state.connected, 1);
    EXPECT_EQ(frame.connectionViewShown, 0);

    // Only the exact name counts. The router is stopped first; the frame is then reset, shows that
    // no device is there and is asked to close the information window.
    logic->onPortRemoval(u"/dev/pts/7");
    EXPECT_EQ(state.connected, 0);
    EXPECT_FALSE(mainPort.opened);
    EXPECT_EQ(moduleCalls.front(), "router stop");
    EXPECT_EQ(frame.pane(kPaneConnection), kTextNoDevice);
    EXPECT_EQ(frame.panes[kPaneConnection].second, kColourDisconnected);
    EXPECT_EQ(frame.pane(kPaneMessage), kTextDeviceNotFound);
    EXPECT_EQ(frame.resets, std::vector<int>{1});
    EXPECT_EQ(frame.serviceStates.back(), 0);
    EXPECT_EQ(frame.trayIcons.back(), kIconNoDevice);
    EXPECT_EQ(frame.connectionViewShown, 1);
    EXPECT_EQ(frame.infoCloseRequests, 1);
}

TEST_F(Connection, WithMuxAnyRemovalDisconnects) {
    app.settings.useMux = 1;
    // The two names pick the ports for the two roles: QlxModem for the serial side and Other for
    // the modem side, whose port /dev/ttyUSB0 lands in records[2].
    writeIni("[DeviceMux1]\nDeviceSer1=QlxModem\nDeviceMod1=Other\n");
    logic->Connect();
    ASSERT_EQ(state.connected, 1);
    EXPECT_EQ(portAttrName(&records[2]), u"/dev/ttyUSB0");
    EXPECT_TRUE(log.has(u"strDeviceArraySer[0] = QlxModem "));
    EXPECT_TRUE(log.has(u"strDeviceArrayMod[1] =  "));
    logic->onPortRemoval(u"/dev/ttyS9");  // the empty second-port name matches
    EXPECT_EQ(state.connected, 0);

    // No discovered port is called Absent, so the pair is incomplete and the message is about the
    // mux driver and not about the card.
    writeIni("[DeviceMux1]\nDeviceSer1=QlxModem\nDeviceMod1=Absent\n");
    logic->Connect();
    EXPECT_TRUE(log.has(u"Mux,FindSerialMuxComm failed."));
    EXPECT_EQ(frame.pane(kPaneMessage), kTextMuxDriverMissing);
}

TEST_F(Connection, ArrivalAndResumeConnectOnlyWhileDisconnected) {
    logic->onResume();
    ASSERT_EQ(state.connected, 1);
    // Remembered so that the later checks can tell whether an event opened the port again.
    const int opened = opens();
    logic->onResume();
    logic->onPortArrival();
    EXPECT_EQ(opens(), opened);

    logic->Toggle(0);  // a quiet disconnection leaves the connection pane alone
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(frame.pane(kPaneConnection), kTextConnected);
    logic->onPortArrival();
    EXPECT_EQ(state.connected, 1);

    app.modules.mainPort = nullptr;  // no port object: device changes are ignored
    // Cleared by hand so that the missing port is the only thing left to hold the events back. The
    // one extra open counted below belongs to the arrival before this.
    state.connected = 0;
    logic->onPortArrival();
    logic->onResume();
    EXPECT_EQ(opens(), opened + 1);
}

TEST_F(Connection, DeviceReadyCheck) {
    // Set by hand because no Connect has run; the check expects a port that is already open.
    mainPort.opened = true;
    EXPECT_EQ(logic->IsDeviceReady(1), 1);
    EXPECT_EQ(state.connected, 1);
    mainPort.replies.clear();
    EXPECT_EQ(logic->IsDeviceReady(1), 0);
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(frame.messages, std::vector<std::u16string>{kTextDeviceNoAnswer});
    // With 0 the same failure is reported only by the result, so the number of messages stays at
    // 1.
    EXPECT_EQ(logic->IsDeviceReady(0), 0);
    EXPECT_EQ(frame.messages.size(), 1u);
}

TEST_F(Connection, NothingHappensWithoutAFrame) {
    logic->setFrame(nullptr);
    logic->Connect();
    EXPECT_EQ(opens(), 0);
    EXPECT_EQ(state.connected, 0);
}

TEST_F(Connection, ACardPortHeldByAnotherProgramIsNamedWithItsHolder) {
    // Replaces the enumerator and with it the list that source points to, so source must not be
    // used after this. The sources are built in a function because a vector of unique_ptr cannot
    // be filled from a braced list, which would have to copy them.
    enumerator = std::make_unique<CPortEnumerator>(
        [] {
            std::vector<std::unique_ptr<PortSource>> sources;
            sources.push_back(std::make_unique<test::ListSource>(
                u"Test", std::vector<PortCandidate>{test::port(u"/dev/ttyUSB2", u"QlxModem AT Port (ttyUSB2)")}));
            return sources;
        }(),
        [](std::u16string_view) {
            return ProbeResult(EBUSY, "/dev/ttyUSB2 is used by ModemManager (pid 812)", PortHolder{812, "ModemManager"});
        });
    makeLogic();
    logic->Connect();
    EXPECT_EQ(state.connected, 0);
    // The port matches by name, but the probe's EBUSY keeps it from being opened, and the probe's
    // own text goes to the message pane and the log.
    EXPECT_EQ(opens(), 0);
    EXPECT_EQ(frame.pane(kPaneMessage), u"/dev/ttyUSB2 is used by ModemManager (pid 812)");
    EXPECT_TRUE(log.has(u"/dev/ttyUSB2 is used by ModemManager (pid 812)"));
}

} // namespace
} // namespace korven::link
