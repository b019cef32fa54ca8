// The program against korven-cardsim over a pseudo-terminal: start-up finds
// and connects the card, the card's unsolicited results reach the status bar
// and the tray icon, and unplugging and plugging disconnect and reconnect.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QTimer>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/tests/TestProgram.h"
#include "cardhost/testkit/SimulatedCard.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using korven::cardsim::testkit::SimulatedCard;

namespace {

constexpr std::uint32_t kGreen = 0x00A000;  // RGB 0, 160, 0 as 0x00BBGGRR
constexpr std::uint32_t kRed = 0x0000F0;    // RGB 240, 0, 0

class ProgramOnCard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(card.started()) << card.error();
        test = std::make_unique<TestProgram>(card, "[AutoTest]\r\nAutoLoadSMS=0\r\n");
        program = test->program.get();
        boxes = test->boxes;
        ASSERT_TRUE(test->started) << (boxes->shown.empty() ? "" : boxes->shown[0].text.toStdString());
        frame = program->mainFrame();
    }

    bool connected() {
        return frame->paneText(5) == QStringLiteral("已连接设备") && frame->paneColour(5) == kGreen &&
               frame->trayIconId() == 158;
    }

    SimulatedCard card;
    std::unique_ptr<TestProgram> test;
    CFerrolinkApp* program = nullptr;
    RecordingBoxes* boxes = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(ProgramOnCard, ConnectsAndShowsWhatTheCardReports) {
    EXPECT_TRUE(connected());
    EXPECT_TRUE(program->document().syncEnabled());

    card.urc("^SYSINFO:2,3,0,15,1");
    card.urc("+COPS: 0,2,\"46000\",2");
    card.urc("+CSQ: 150,99");
    EXPECT_TRUE(waitFor([&] { return frame->signalIconId() == 163; }));
    EXPECT_EQ(frame->paneText(3), QStringLiteral("中国移动(TD-SCDMA)"));

    // A call: two RING start one blink; NO CARRIER ends it.
    card.urc("RING");
    card.urc("RING");
    ASSERT_TRUE(waitFor([&] { return frame->trayIconId() == 179; }, 3000));
    EXPECT_EQ(frame->findChildren<QTimer*>(QStringLiteral("timer808")).size(), 1);
    card.urc("NO CARRIER");
    EXPECT_TRUE(waitFor([&] { return !frame->timerRunning(808); }));
    EXPECT_EQ(frame->trayIconId(), 158);

    // AutoLoadSMS = 0: the new message is only announced.
    card.urc("+CMTI: \"SM\",1");
    EXPECT_TRUE(waitFor([&] { return frame->paneText(1) == QStringLiteral("收到新短信"); }));
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ProgramOnCard, UnplugDisconnectsAndPlugReconnects) {
    ASSERT_TRUE(connected());
    card.urc("+CSQ: 150,99");
    ASSERT_TRUE(waitFor([&] { return frame->signalIconId() == 163; }));

    ASSERT_TRUE(card.unplug());
    EXPECT_TRUE(waitFor([&] { return frame->paneText(5) == QStringLiteral("未连接设备"); }));
    EXPECT_EQ(frame->paneColour(5), kRed);
    EXPECT_EQ(frame->paneText(1), QStringLiteral("请确认设备是否已经正常接入电脑！"));
    EXPECT_EQ(frame->signalIconId(), 160);
    EXPECT_EQ(frame->trayIconId(), 128);
    EXPECT_FALSE(program->document().syncEnabled());

    ASSERT_TRUE(card.plug());
    EXPECT_TRUE(waitFor([&] { return connected(); }, 8000));
}

// With Mutex on, a lock that cannot be used is said in the window (and the
// log), not silently dropped; the program still starts.
TEST_F(ProgramOnCard, AnUnusableInstanceLockIsShownOnce) {
    program->exitInstance();
    AppOptions options;
    options.programPath = test->folder / "korven";
    options.lockFolder = test->folder / "no-such-folder";
    options.factories = linkedModuleFactories();
    auto recording = std::make_unique<RecordingBoxes>();
    RecordingBoxes* shown = recording.get();
    options.boxes = std::move(recording);
    test->program = std::make_unique<CFerrolinkApp>(std::move(options));
    program = test->program.get();
    ASSERT_TRUE(program->initInstance());
    ASSERT_EQ(shown->shown.size(), 1u);
    EXPECT_EQ(shown->shown[0].text.toStdU16String(), instanceRuleOffText());
    EXPECT_EQ(shown->shown[0].icon, BoxIcon::Warning);
}

} // namespace
