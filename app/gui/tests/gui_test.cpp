// The main window's layer with doubles: document and commands, menu cut,
// frame services, closing rules, ringing through the dispatcher, the Qt
// adapters of the event loop and the message target.
#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <atomic>
#include <cstdlib>

#include <gtest/gtest.h>

#include "dispatch/UnsolicitedDispatcher.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindowHost.h"
#include "app/gui/MSInfoView.h"
#include "app/gui/MainFrame.h"
#include "app/gui/MainMenuCut.h"
#include "app/gui/QtEventLoop.h"
#include <QSystemTrayIcon>

#include "app/gui/QtMessageTarget.h"
#include "app/gui/QtTranslations.h"
#include "app/gui/docview/CommandRouter.h"
#include "app/gui/tests/GuiTestSupport.h"
#include "core/LanguageLibrary.h"
#include "platform/Messages.h"
#include "resources/Images.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "shell/SkinStatusBar.h"
#include "shell/SkinToolBar.h"
#include "status/StatusModel.h"
#include "status/StatusStrings.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;

namespace {

// Tests the main window's parts in one process, with FakeInfoWindow and RecordingBoxes in place of
// the real window and message boxes. FrameFixture joins document, command router and frame;
// commands enter through the router, and card text enters through an UnsolicitedDispatcher that
// changes the frame's panes and icons. The last tests turn to the Qt message target and event
// loop, which need a running event loop to deliver anything. The resource language and the
// installed translators are shared by the whole process, so tests that change them put them back.
QString zh(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// Gives one inner list for each pop-up, in menu order, with 0 for a separator, so a comparison
// also checks positions and leftover separators.
std::vector<std::vector<unsigned>> menuCommands(const resources::Menu& menu) {
    std::vector<std::vector<unsigned>> out;
    for (const auto& popup : menu) {
        out.emplace_back();
        for (const auto& item : popup.popup)
            out.back().push_back(item.isSeparator() ? 0 : item.command);
    }
    return out;
}

class FakeInfoWindow final : public InfoWindowHost {
public:
    QWidget* window() const override { return widget.get(); }
    bool open() override {
        // Counted before canOpen is looked at, so a refused attempt counts too.
        ++opens;
        if (!canOpen)
            return false;
        widget = std::make_unique<QWidget>();
        widget->show();
        return true;
    }
    void sendCommand(unsigned command) override { commands.push_back(command); }

    // Null until a successful open; a test resets it to play a window that has gone away.
    std::unique_ptr<QWidget> widget;
    bool canOpen = true;
    int opens = 0;
    std::vector<unsigned> commands;
};

// A frame with its document and commands, as start-up makes them.
struct FrameFixture {
    explicit FrameFixture(MainFrameSettings settings = {}) {
        app();
        doc.registerCommands(router);
        doc.setInfoWindowHost(&info);
        frame = std::make_unique<CMainFrame>(doc, router, boxes, settings);
        frame->setInfoWindowHost(&info);
        // The query reads the member at the time of the call, so a test may change connected after
        // the frame is made. It captures this, so the fixture has to stay where it was built.
        frame->setConnectedQuery([this] { return connected; });
    }
    CCommandRouter router;
    CFerrolinkDoc doc;
    RecordingBoxes boxes;
    FakeInfoWindow info;
    bool connected = false;
    // Declared last so that it is destroyed first, while the router, document, boxes and info
    // window it was given still exist.
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

struct MenuCutRow {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    MenuCutSettings settings;
    std::vector<std::vector<unsigned>> commands;
};

class MainMenuCut : public ::testing::TestWithParam<MenuCutRow> {};

TEST_P(MainMenuCut, FromMenu128) {
    EXPECT_EQ(menuCommands(cutMainMenu(resources::loadMenu(resources::kMenuMain), GetParam().settings)),
              GetParam().commands);
}

// No expected list holds a 0, so a separator left behind by the cut would fail the row.
INSTANTIATE_TEST_SUITE_P(Rows, MainMenuCut,
                         ::testing::Values(MenuCutRow{"defaults", {1, 1}, {{57665}, {32773, 64600}, {57664}}},
                                           // The extra cut and the removal of 32773 both leave
                                           // only USSD in the service pop-up, as the positions fall.
                                           MenuCutRow{"no_dial_page", {0, 1}, {{57665}, {64600}, {57664}}},
                                           MenuCutRow{"no_sync", {1, 0}, {{57665}, {64600}, {57664}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FerrolinkDoc, InfoSyncOpensHidesAndShowsWithItsCheckMark) {
    app();
    CCommandRouter router;
    CFerrolinkDoc doc;
    FakeInfoWindow info;
    doc.registerCommands(router);
    doc.setInfoWindowHost(&info);

    // execute() returns false for a disabled command; setSyncEnabled(1) below is what lets the
    // same command through.
    EXPECT_FALSE(router.execute(32773)) << "disabled while not connected";
    EXPECT_FALSE(router.state(32795).enabled);
    doc.setSyncEnabled(1);

    struct Step {
        bool visible;
        bool checked;
    };
    // The first run opens the window, the second hides it and the third shows it again, with the
    // check mark following each time.
    for (Step step : {Step{true, true}, Step{false, false}, Step{true, true}}) {
        ASSERT_TRUE(router.execute(32773));
        EXPECT_EQ(info.widget->isVisible(), step.visible);
        EXPECT_EQ(router.state(32773).checked, step.checked);
    }
    // Hiding keeps the widget, so the third step shows the same window and does not open another.
    EXPECT_EQ(info.opens, 1);

    info.widget.reset();   // the window went away: the check mark goes with it
    EXPECT_FALSE(router.state(32773).checked);
}

TEST(FerrolinkDoc, FailedOpenLeavesTheCommandUnchecked) {
    app();
    CCommandRouter router;
    CFerrolinkDoc doc;
    FakeInfoWindow info;
    info.canOpen = false;
    doc.registerCommands(router);
    doc.setInfoWindowHost(&info);
    doc.setSyncEnabled(1);
    // The return value is left aside; what matters is that the refused open sets neither the
    // checked flag nor the hidden flag.
    router.execute(32773);
    EXPECT_EQ(doc.syncChecked(), 0);
    EXPECT_EQ(doc.infoWindowHidden(), 0);
}

TEST(Document, UpdatesEveryViewButTheSenderAndForgetsEndedViews) {
    struct Recorder : CView {
        void onUpdate(CView*, unsigned hint, const void*) override { hints.push_back(hint); }
        std::vector<unsigned> hints;
    };
    CDocument doc;
    Recorder a, b;
    // On the heap, so that this view can end while the document still lives.
    auto c = std::make_unique<Recorder>();
    doc.addView(&a);
    doc.addView(&b);
    doc.addView(c.get());
    // The sender is left out: a misses 1230, while b gets it.
    doc.updateAllViews(&a, 1230);
    c.reset();
    // With no sender every remaining view is told. c has already ended, and the count of 2 below
    // shows that it left the document's list without a call from the test.
    doc.updateAllViews(nullptr, 1231);
    EXPECT_EQ(a.hints, std::vector<unsigned>{1231});
    EXPECT_EQ(b.hints, (std::vector<unsigned>{1230, 1231}));
    EXPECT_EQ(doc.views().size(), 2u);
}

TEST(MainFrame, CreatedFixedWithDisconnectedPanesAndCutToolBarAndMenu) {
    FrameFixture f;
    CMainFrame& frame = *f.frame;
    // Equal minimum and maximum sizes are what make the window fixed.
    EXPECT_EQ(frame.minimumSize(), QSize(695, 525));
    EXPECT_EQ(frame.maximumSize(), QSize(695, 525));
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tavo"));
    EXPECT_EQ(frame.paneText(5), QStringLiteral("未连接设备"));
    // 240 is 0x0000F0, which is red 240 in 0x00BBGGRR order.
    EXPECT_EQ(frame.paneColour(5), 240u);
    EXPECT_EQ(frame.signalIconId(), 160);
    EXPECT_EQ(frame.trayIconId(), 128);

    // Cut buttons may remain in the tool bar as hidden actions, so only visible ones are
    // collected.
    std::vector<unsigned> visible;
    for (QAction* action : frame.skinToolBar()->actions())
        if (action->isVisible())
            visible.push_back(commandIdOf(action));
    EXPECT_EQ(visible, (std::vector<unsigned>{32773, 32779}));
    EXPECT_NE(frame.skinToolBar()->findChild<QWidget*>(QStringLiteral("picture32796")), nullptr);

    QStringList titles;
    for (QAction* top : frame.menuBar()->actions()) {
        QStringList items;
        for (QAction* item : top->menu()->actions())
            items << item->text();
        titles << top->text() + ":" + items.join(',');
    }
    EXPECT_EQ(titles,
              (QStringList{"系统(&F):退出(&X)", "服务(&S):信息同步,USSD 服务(&U)...", "帮助(&H):关于 (&A)..."}));

    std::vector<std::pair<unsigned, bool>> tray;
    // Enabled states come from the router, so the menu is refreshed before they are read. 32795 is
    // disabled because sync has not been enabled on this document.
    f.router.refreshMenu(frame.trayMenu());
    for (QAction* action : frame.trayMenu()->actions())
        if (!action->isSeparator())
            tray.emplace_back(commandIdOf(action), action->isEnabled());
    EXPECT_EQ(tray, (std::vector<std::pair<unsigned, bool>>{{32780, true}, {32795, false}, {57665, true}}));
}

// Each language's texts fit their panes whole (a tooltip alone would not
// do), and the panes still fit the fixed window.
TEST(MainFrame, StatusPanesFitTheirTextsInEveryLanguage) {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        std::unique_ptr<LanguageLibrary> library = loadLanguageLibrary(bin, lang);
        // Language 0 uses the built-in texts and must give no library; 1 and 2 must each load one.
        ASSERT_EQ(library != nullptr, lang != 0);
        // setLanguage takes a plain function, so the lambda cannot capture the library; a static
        // pointer can be used without a capture.
        static const LanguageLibrary* current = nullptr;
        current = library.get();
        resources::setLanguage(library ? +[](unsigned id) { return current->text(id); } : nullptr);
        {
            // The inner block ends the frame before the language is reset and the library freed,
            // so no widget outlives the texts it was built with.
            FrameFixture f;
            shell::CSkinStatusBar* bar = f.frame->skinStatusBar();
            auto fits = [&](int pane, const std::u16string& shown) {
                const QString q = QString::fromStdU16String(shown);
                EXPECT_LE(bar->textWidth(q), bar->paneRect(pane).width()) << q.toStdString();
            };
            fits(2, resources::string(status::IdRoamingPane));
            // Two operator names with three radio values make six texts to fit for each language.
            for (unsigned name : {status::IdChinaMobile, status::IdChinaUnicom})
                for (int radio : {0, 1, 2})
                    fits(3, status::operatorPaneText(resources::string(name), radio, &resources::string));
            fits(5, resources::string(resources::kStrNoDevice));
            fits(5, resources::string(resources::kStrDeviceConnected));
            // right() is the last pixel inside the rectangle, so a window 695 wide ends at 694.
            EXPECT_LE(bar->paneRect(bar->paneCount() - 1).right(), CMainFrame::kWidth - 1);
            EXPECT_GE(bar->paneRect(1).width(), 60) << "the message pane keeps room";
        }
        // The text source is shared by the process and points into library, which ends with this
        // round; later tests expect the built-in texts.
        resources::setLanguage(nullptr);
    }
}

TEST(MainFrame, CarriesTheProgramsIconNotTheCardsState) {
    FrameFixture f;
    // QIcon has no comparison, so both icons are rendered at 32 by 32 and their pixels are
    // compared.
    const QImage shown = f.frame->windowIcon().pixmap(32, 32).toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown, resources::programIcon().pixmap(32, 32).toImage());
    EXPECT_NE(shown, resources::icon(resources::kIconNoDevice).pixmap(32, 32).toImage());
    // Drawn at each size, not scaled from one.
    for (int size : {16, 48, 128}) EXPECT_EQ(resources::programIcon().pixmap(size, size).width(), size);
}

TEST(QtTranslations, QtsOwnDialogsSpeakTheLanguageInUse) {
    app();
    EXPECT_EQ(installQtTranslation(1), nullptr) << "English is Qt's own";
    for (int lang : {0, 2}) {
        std::unique_ptr<QTranslator> t = installQtTranslation(lang);
        ASSERT_NE(t, nullptr) << lang << ": is qt6-translations-l10n installed?";
        // translate() returns the source text when no installed translator knows it, so getting
        // "Look in:" back would mean that the language is not in use.
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        EXPECT_FALSE(lookIn.isEmpty());
        EXPECT_NE(lookIn, QStringLiteral("Look in:")) << lang;
        // Taken out in each round so that one language cannot answer for the next, and so that the
        // last check sees Qt's own English again.
        QCoreApplication::removeTranslator(t.get());
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST(MessageBoxes, ALongReportScrollsInABoxThatFitsTheScreen) {
    app();
    std::unique_ptr<MessageBoxService> boxes = makeQtMessageBoxService();
    QStringList lines;
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("Contact %1: the name is too long for SIM1").arg(i);
    const QString report = lines.join(QLatin1Char('\n'));
    QRect frame;
    QString shown;
    bool scrolls = false;
    // show() does not return until the box is closed, so a timer running inside the box's own
    // event loop has to inspect it and answer it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The timer may fire before the box is up; it then simply tries again 10 ms later.
        if (!modal || !modal->isVisible()) return;
        // Stopped before the key is sent, so that the box is measured and answered only once.
        poll.stop();
        frame = modal->frameGeometry();
        // If the box has no text view, shown stays empty and scrolls stays false, and the checks
        // at the end fail.
        if (auto* view = modal->findChild<QPlainTextEdit*>()) {
            shown = view->toPlainText();
            // A maximum above 0 means that some lines lie outside the visible part.
            scrolls = view->verticalScrollBar()->maximum() > 0;
        }
        QTest::keyClick(modal, Qt::Key_Return);  // OK by key
    });
    poll.start(10);
    EXPECT_EQ(boxes->show(nullptr, QStringLiteral("KORVEN"), report, BoxButtons::Ok, BoxIcon::Information),
              BoxResult::Ok);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry() includes the title bar and borders, so the whole window is held to the
    // screen area, not just its contents.
    EXPECT_LE(frame.height(), available.height());
    EXPECT_TRUE(available.contains(frame.topLeft()));
    EXPECT_EQ(shown, report) << "the whole report, scrolled";
    EXPECT_TRUE(scrolls);
}

TEST(MainFrame, HelpButtonAndAboutItemOpenTheAboutBox) {
    FrameFixture f;
    int opened = 0;
    // The tool bar's 32779 and the menu's 57664 must both reach this one opener, hence the count
    // of 2.
    f.doc.setAboutOpener([&] { ++opened; });
    EXPECT_TRUE(f.router.execute(32779));
    EXPECT_TRUE(f.router.execute(57664));
    EXPECT_EQ(opened, 2);
}

TEST(MainFrame, SyncDisabledHidesItsToolBarButton) {
    FrameFixture f(MainFrameSettings{{1, 0}, 0});
    for (QAction* action : f.frame->skinToolBar()->actions())
        if (commandIdOf(action) == 32773) {
            EXPECT_FALSE(action->isVisible());
        }
}

TEST(MainFrame, ClosingRules) {
    struct Row {
        const char* name;
        bool infoVisible;
        bool connected;
        std::vector<BoxResult> answers;
        bool closes;
        QString box;   // empty: no box
    };
    const QString closeInfo = zh(62008), confirm = zh(62009);
    // An open info window is decided first: the last row is connected as well, yet it gets only
    // the close-that-window box and no question. The confirmation comes only when connected, and
    // Cancel keeps the program open.
    for (const Row& row : {Row{"disconnected", false, false, {}, true, {}},
                           Row{"connected_ok", false, true, {BoxResult::Ok}, true, confirm},
                           Row{"connected_cancel", false, true, {BoxResult::Cancel}, false, confirm},
                           Row{"info_window_open", true, true, {}, false, closeInfo}}) {
        // A new frame for each row, so that boxes and answers from one case cannot reach the next.
        FrameFixture f;
        f.connected = row.connected;
        if (row.infoVisible)
            f.info.open();
        f.boxes.answers = row.answers;
        // A close event starts out accepted, so false after sendEvent means that the frame refused
        // to close. sendEvent delivers at once, so no waiting is needed.
        QCloseEvent event;
        QApplication::sendEvent(f.frame.get(), &event);
        EXPECT_EQ(event.isAccepted(), row.closes) << row.name;
        if (row.box.isEmpty()) {
            EXPECT_TRUE(f.boxes.shown.empty()) << row.name;
        } else {
            ASSERT_EQ(f.boxes.shown.size(), 1u) << row.name;
            EXPECT_EQ(f.boxes.shown[0].text, row.box) << row.name;
            EXPECT_EQ(f.boxes.shown[0].caption, QStringLiteral("Tavo")) << row.name;
            EXPECT_EQ(f.boxes.shown[0].icon, BoxIcon::Warning) << row.name;
        }
    }
}

TEST(MainFrame, RingingBlinksOnceAndNoCarrierRestoresTheIcon) {
    FrameFixture f;
    dispatch::UnsolicitedDispatcher dispatcher(*f.frame, nullptr, nullptr, [] { return 1; });
    // Joins the frame's timer to the ringing state: each tick of 808 lets the dispatcher swap the
    // tray icon.
    f.frame->setTimerHandler([&](unsigned id) {
        if (id == 808)
            dispatcher.ringing().onBlinkTimer();
    });
    // A new frame shows 128, so setting 158 first proves that the icon from before the call comes
    // back, not the start-up one.
    f.frame->setTrayIcon(158);
    const std::string ring = "\r\nRING\r\n";
    dispatcher.onPortData(ring.data(), ring.size());
    dispatcher.onPortData(ring.data(), ring.size());
    EXPECT_TRUE(f.frame->timerRunning(808));
    // Timers are found by object name; a second RING that started its own timer would make this 2.
    EXPECT_EQ(f.frame->findChildren<QTimer*>(QStringLiteral("timer808")).size(), 1);
    ASSERT_TRUE(waitFor([&] { return f.frame->trayIconId() == 179; }, 3000)) << "blinks to the ringing icon";

    const std::string hangUp = "\r\nNO CARRIER\r\n";
    dispatcher.onPortData(hangUp.data(), hangUp.size());
    // onPortData handles a complete line within the call, so the timer's stop and the icon can be
    // checked at once.
    EXPECT_FALSE(f.frame->timerRunning(808));
    EXPECT_EQ(f.frame->trayIconId(), 158);
}

TEST(MainFrame, TrayDoubleClickStopsRingingAndOpensTheWindow) {
    FrameFixture f;
    int stops = 0;
    f.frame->setStopRinging([&] { ++stops; });
    // As the shell reports it: the icon's own activation.
    emit std::as_const(*f.frame).trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(f.frame->isVisible());
    emit std::as_const(*f.frame).trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(stops, 1) << "a single click is not a double click";
}

TEST(MainFrame, NewMessageWithoutAutoLoadOnlyShowsTheText) {
    FrameFixture f;
    // The last argument answers whether new messages are loaded automatically; 0 leaves only the
    // text in the pane, and the info window stays unopened.
    dispatch::UnsolicitedDispatcher dispatcher(*f.frame, nullptr, nullptr, [] { return 0; });
    const std::string cmti = "\r\n+CMTI: \"SM\",3\r\n";
    dispatcher.onPortData(cmti.data(), cmti.size());
    EXPECT_EQ(f.frame->paneText(1), QStringLiteral("收到新短信"));
    EXPECT_EQ(f.info.opens, 0);
}

TEST(MSInfoView, HintsThroughTheDocumentReachTheModelAndThePanes) {
    FrameFixture f;
    status::StatusModel model(*f.frame, [](unsigned id) { return resources::string(id); });
    // The view is a child of the frame, but model is declared after f and so ends before it. Left
    // to the frame, the view would outlive its model, which is why the test deletes it by hand at
    // the end.
    auto* view = new CMSInfoView(model, f.frame.get());
    f.doc.addView(view);
    f.frame->setMSInfoView(view);
    dispatch::UnsolicitedDispatcher dispatcher(*f.frame, &view->model(), nullptr, [] { return 1; });
    for (std::string chunk : {"\r\n^SYSINFO:2,3,0,15,1\r\n", "\r\n+COPS: 0,2,\"46000\",2\r\n", "\r\n+CSQ: 150,99\r\n"})
        dispatcher.onPortData(chunk.data(), chunk.size());
    // The pane joins two reports: the operator 46000 from +COPS and the radio type that the lines
    // carry.
    EXPECT_EQ(f.frame->paneText(3), QStringLiteral("中国移动(TD-SCDMA)"));
    EXPECT_EQ(f.frame->signalIconId(), 163);
    // The 150 of +CSQ reaches the view's field as well as the signal icon, though the view itself
    // is never shown.
    EXPECT_EQ(view->fieldText(1054), QStringLiteral(" 150"));
    EXPECT_EQ(view->fieldText(1063), QStringLiteral("TD-SCDMA模式"));
    EXPECT_FALSE(view->isVisible());

    // Losing the device has to clear both places: the icon returns to its start value 160 and the
    // field becomes empty.
    f.frame->resetAfterDeviceLoss(1);
    EXPECT_EQ(f.frame->signalIconId(), 160);
    EXPECT_EQ(view->fieldText(1054), QString());
    delete view;  // before the model it shows
}

TEST(QtMessageTarget, SendFromAnotherThreadRunsOnTheUiThreadAndWaits) {
    app();
    QtMessageTarget target;
    std::atomic<QThread*> ranOn{nullptr};
    // Adding both arguments shows that each one and the result cross the threads: 40 + 2 comes
    // back as 42.
    target.setHandler(1226, [&](std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        ranOn = QThread::currentThread();
        return std::intptr_t(w) + l;
    });
    std::atomic<std::intptr_t> result{0};
    std::unique_ptr<QThread> worker(QThread::create([&] { result = target.send(1226, 40, 2); }));
    worker->start();
    // The worker is blocked in send() until this thread runs the handler, so events must be kept
    // going here; a bare wait() would leave both threads waiting for each other.
    ASSERT_TRUE(waitFor([&] { return worker->isFinished(); }));
    worker->wait();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(ranOn.load(), QThread::currentThread());

    int posted = 0;
    target.setHandler(2025, [&](std::uintptr_t, std::intptr_t) -> std::intptr_t { return ++posted; });
    // Unlike send(), post() queues even when called on the UI thread, so the handler has not run
    // when the next line checks.
    target.post(2025, 0, 0);
    EXPECT_EQ(posted, 0) << "queued, not run at once";
    EXPECT_TRUE(waitFor([&] { return posted == 1; }));
}

TEST(QtEventLoop, WatchesDescriptorsAndRunsPostedTasks) {
    app();
    QtEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0;
    // Declared before the watch is made so that the callback can capture it by reference and see
    // the id assigned afterwards.
    platform::EventLoop::WatchId id = 0;
    id = loop.watchReadable(fds[0], [&] {
        char c;
        if (read(fds[0], &c, 1) == 1)
            ++reads;
        loop.unwatch(id);   // unwatching from inside the callback is allowed
    });
    ASSERT_GT(id, 0);
    // Two bytes are written but the callback reads one, so the pipe stays readable. Were the watch
    // still active, the processEvents() below would raise reads to 2.
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    EXPECT_TRUE(waitFor([&] { return reads == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(reads, 1) << "no callback after unwatch";

    bool ran = false;
    loop.postTask([&] { ran = true; });
    EXPECT_FALSE(ran) << "queued, not run at once";
    EXPECT_TRUE(waitFor([&] { return ran; }));
    // A bad descriptor gives 0, which is why a valid id has to be greater than 0.
    EXPECT_EQ(loop.watchReadable(-1, [] {}), 0);
    close(fds[0]);
    close(fds[1]);
}
