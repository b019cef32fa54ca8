// Renders the main window, the information window (tree, list, content
// bar, a context menu), its two entry editors, the message folders, the
// compose dialog and the USSD dialog offscreen to PNG files,
// in Chinese, English and Russian, against korven-cardsim with the demo
// state.
//
//   korven_screenshots STATE.json OUTPUT_FOLDER
//
// KORVEN_TEST_BIN names the folder of korven-cardsim and the language
// libraries (scripts/screenshots.sh sets it).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <QApplication>
#include <QElapsedTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/MainFrame.h"
#include "app/gui/UssdDialog.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "browser/CategoryView.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/MessageActions.h"
#include "browser/SMSFrame.h"
#include "browser/SkinMenu.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "resources/MenuData.h"
#include "shell/SkinStatusBar.h"
#include "store/StoreStrings.h"
#include "resources/StringTable.h"
#include "resources/rows/storeFilesIds.h"
#include "resources/rows/ussdIds.h"
#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

using namespace korven;
namespace fs = std::filesystem;

namespace {

// Answers every box at once (No to a question) and keeps the last ones
// asked, so that a shot can show one as the program would.
class SilentBoxes final : public gui::MessageBoxService {
public:
    // Returns without starting an event loop, so a box raised in the middle of a command cannot
    // stall the run. Any button set other than YesNo is answered with Ok.
    gui::BoxResult show(QWidget*, const QString& caption, const QString& text, gui::BoxButtons buttons,
                        gui::BoxIcon icon) override {
        asked.push_back({caption, text, icon});
        return buttons == gui::BoxButtons::YesNo ? gui::BoxResult::No : gui::BoxResult::Ok;
    }
    struct Asked {
        QString caption, text;
        gui::BoxIcon icon;
    };
    // Grows until render() clears it just before the load that is cut short, so the last step
    // searches only the boxes raised from there on.
    std::vector<Asked> asked;
};

class NoDialogs final : public browser::FileDialogs {
public:
    // An empty path is what Qt's own file dialogs return on cancel, so both calls act like a user
    // who backed out.
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

// Pumps the event loop until pred holds or ms has passed. pred runs on each turn, so it must be
// cheap and repeatable. It is asked once more after the loop, so a condition met in the last turn
// still counts.
bool waitFor(const std::function<bool()>& pred, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// grab() renders the widget into a pixmap, so nothing has to be visible on a screen. Qt takes the
// image format from the file's extension, and a false result means that the file could not be
// written.
bool save(QWidget* w, const fs::path& file) {
    const bool ok = w->grab().save(QString::fromStdString(file.string()));
    std::cout << (ok ? "wrote " : "could not write ") << file.string() << "\n";
    return ok;
}

// The window with its context menu painted over it at the list's middle.
bool saveWithMenu(browser::CSMSFrame* frame, QMenu* menu, const fs::path& file) {
    QPixmap shot = frame->grab();
    // The menu has not been shown, so the style and size that showing would give it are applied by
    // hand before the grab.
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap popup = menu->grab();
    QPainter p(&shot);
    // The list's centre is mapped to frame coordinates and moved 60 pixels up and left: a centre
    // at (500, 400) puts the menu's corner at (440, 340).
    const QPoint at = frame->listView()->mapTo(frame, frame->listView()->rect().center()) - QPoint(60, 60);
    p.drawPixmap(at, popup);
    // The painter must let go of the pixmap before it is saved; otherwise it would stay active
    // until the function returns.
    p.end();
    const bool ok = shot.save(QString::fromStdString(file.string()));
    std::cout << (ok ? "wrote " : "could not write ") << file.string() << "\n";
    return ok;
}

// Runs a command that opens a modal editor, saves the editor once it shows
// and cancels it.
bool saveEditor(browser::CSMSFrame* frame, unsigned command, const fs::path& file) {
    bool ok = false;
    // execute() does not return while the modal dialog is open, so the shot is taken from this
    // timer, which fires inside the dialog's own event loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog appears find nothing and leave the timer running for the next
        // try.
        if (!dialog || !dialog->isVisible()) return;
        poll.stop();
        ok = save(dialog, file);
        // Ends the dialog's loop and lets execute() below return; without it the run would hang
        // here.
        dialog->reject();
    });
    poll.start();
    frame->document().commands().execute(command);
    // When no dialog came up the timer is still active. It is stopped here and ok stays false, so
    // the caller counts a failure.
    poll.stop();
    return ok;
}

// Runs the whole tour for one language with a card and program of its own, so the added entries
// and the unplugged card do not reach the next language. Each shot stands left of the && with ok,
// so one failure is remembered without skipping later shots.
bool render(const nlohmann::json& state, int lang, const char* tag, const fs::path& out) {
    cardsim::testkit::CardOptions options;
    options.state = state;
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::cerr << "the simulated card did not start: " << card.error() << "\n";
        return false;
    }
    // Set before the program object is built, so that it starts with this card's folder in its
    // environment. The final 1 overwrites the value left by the previous language.
    setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
    const fs::path folder = card.folder() / "program";
    fs::create_directories(folder);
    const fs::path bin = std::getenv("KORVEN_TEST_BIN") ? std::getenv("KORVEN_TEST_BIN") : ".";
    // The link target is made absolute because a relative one is resolved from the link's own
    // folder: with bin as ".", the link would point at itself.
    for (const char* lib : {"libLexaqua.so", "libLexterra.so"})
        if (fs::exists(bin / lib)) fs::create_symlink(fs::absolute(bin / lib), folder / lib);
    // The stream is a temporary, closed at the end of this statement, so the settings are on disk
    // before initInstance() runs.
    std::ofstream(folder / "KORVEN.ini") << "[Lang]\r\nlang=" << lang
                                         << "\r\n[Setting]\r\nCalendarEnable=1\r\n[AutoTest]\r\nAutoLoadSMS=0\r\n";

    gui::AppOptions app;
    app.programPath = folder / "korven";
    app.lockFolder = folder;
    app.factories = gui::linkedModuleFactories();
    auto boxes = std::make_unique<SilentBoxes>();
    // Taken before ownership moves into the options; the last step reads the recorded boxes
    // through it.
    SilentBoxes* asked = boxes.get();
    app.boxes = std::move(boxes);
    app.fileDialogs = std::make_unique<NoDialogs>();
    gui::CFerrolinkApp program(std::move(app));
    if (!program.initInstance()) return false;
    // A timeout here does not end the pass: the shots are still attempted, but render() returns
    // false.
    bool ok = waitFor([&] { return program.document().syncEnabled() == 1; });
    card.urc("^SYSINFO:2,3,0,15,1");
    card.urc("+COPS: 0,2,\"46000\",2");
    card.urc("+CSQ: 160,99");
    // The result is left out of ok, so an icon that does not change costs three seconds and not
    // the run.
    waitFor([&] { return program.mainFrame()->signalIconId() != 160; }, 3000);
    ok = save(program.mainFrame(), out / ("main-" + std::string(tag) + ".png")) && ok;

    program.commands().execute(resources::kCmdInfoSync);
    auto* host = static_cast<gui::CInfoWindow*>(program.infoWindowHost());
    browser::CSMSFrame* frame = host->frame();
    if (!frame) return false;
    // The loads run as card operations: each shot waits for them to end.
    auto settled = [&] { return waitFor([&] { return frame->document().operations().idle(); }, 20000); };
    frame->document().commands().execute(resources::kCmdLoadPhonebook);
    frame->document().commands().execute(resources::kCmdLoadMemos);
    ok = settled() && ok;
    frame->categoryView()->selectCode(0x1FFFF);
    frame->listView()->selectRow(1);
    QApplication::processEvents();
    ok = save(frame, out / ("info-" + std::string(tag) + ".png")) && ok;

    frame->categoryView()->selectCode(0x10002);
    frame->listView()->selectRow(0);
    std::unique_ptr<QMenu> menu(frame->listView()->buildContextMenu(true));
    ok = saveWithMenu(frame, menu.get(), out / ("info-menu-" + std::string(tag) + ".png")) && ok;
    menu.reset();  // a child of the list: gone before the window goes

    // The duplicate finder, with one person typed twice on the computer.
    PhonebookEntry copy{};
    // One struct serves both entries. The second keeps the name, writes the same mobile number
    // without prefix and spaces, drops the office number and gains an e-mail address.
    copy.location = kStorageComputer;
    store::setText(copy.name, u"张伟");
    store::setText(copy.mobile, u"+86 138 0013 8000");
    store::setText(copy.office, u"010-62345678");
    frame->document().store().addEntry(copy);
    store::setText(copy.mobile, u"13800138000");
    store::setText(copy.office, u"");
    store::setText(copy.email, u"zhangwei@example.com");
    frame->document().store().addEntry(copy);
    ok = saveEditor(frame, resources::kCmdFindDuplicates, out / ("duplicates-" + std::string(tag) + ".png")) && ok;

    frame->categoryView()->selectCode(0x20002);
    frame->listView()->selectRow(0);
    QApplication::processEvents();
    ok = save(frame, out / ("info-memo-" + std::string(tag) + ".png")) && ok;
    ok = saveEditor(frame, resources::kCmdEdit, out / ("editor-memo-" + std::string(tag) + ".png")) && ok;

    frame->categoryView()->selectCode(0x10002);
    frame->listView()->selectRow(0);
    ok = saveEditor(frame, resources::kCmdEdit, out / ("editor-phonebook-" + std::string(tag) + ".png")) && ok;

    // The message folders: the inbox with a message shown, and the compose
    // dialog with its counter.
    frame->document().commands().execute(resources::kCmdLoadMessages);
    ok = settled() && ok;
    frame->categoryView()->selectCode(0x10);
    frame->listView()->selectRow(0);
    QApplication::processEvents();
    ok = save(frame, out / ("info-messages-" + std::string(tag) + ".png")) && ok;
    if (browser::CMessageActions* messages = frame->messageActions()) {
        // The callback shows the dialog itself and never calls exec(), so unlike saveEditor() it
        // needs no timer to get out. It refers to locals of render() and must not be called after
        // render() returns.
        messages->setRunner([&](browser::CComposeDialog& dialog) {
            dialog.recipients()->setText(QStringLiteral("+8613800138000"));
            dialog.text()->setPlainText(QStringLiteral("Meeting moved to 15:00, room 204. See you there!"));
            dialog.show();
            QApplication::processEvents();
            ok = save(&dialog, out / ("compose-" + std::string(tag) + ".png")) && ok;
            return false;
        });
        frame->document().commands().execute(resources::kCmdNewMessage);
    }

    // The USSD dialog with the network's menu waiting for a reply.
    program.commands().execute(resources::kUssdMenuItem);
    if (gui::CUssdDialog* ussd = program.ussdDialog()) {
        ussd->codeField()->setText(QStringLiteral("*200#"));
        // The button is looked up by object name. If it is not found nothing is sent, and the wait
        // below runs out and marks the pass as failed.
        if (auto* send = ussd->findChild<QPushButton*>(QStringLiteral("send"))) send->click();
        const QString waiting = QString::fromStdU16String(resources::string(resources::kUssdReplyWanted));
        ok = waitFor([&] { return ussd->statusLabel()->text() == waiting; }) && ok;
        ussd->replyField()->setText(QStringLiteral("1"));
        QApplication::processEvents();
        ok = save(ussd, out / ("ussd-" + std::string(tag) + ".png")) && ok;
        ussd->close();
    }

    // A phonebook load cut short by the card pulled out while SIM1 is read:
    // the one box that says which storages failed and that the card went.
    asked->asked.clear();
    // Slows the phonebook read command, so that reading SIM1 lasts long enough for the timer below
    // to catch it.
    card.ctl({"delay", "300", "AT+CPBR"});
    const QString readingSim1 =
        QString::fromStdU16String(resources::string(63230))
            .replace(QStringLiteral("%s"), QString::fromStdU16String(resources::string(store::kStrSim1)));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Keeps polling while the status bar shows another text. If the frame is already gone the
        // test falls through, so the timer still stops and the wait below can end.
        if (host->frame() && host->frame()->skinStatusBar()->paneText(0) != readingSim1) return;
        watch.stop();
        card.unplug();
    });
    watch.start(5);
    frame->document().commands().execute(resources::kCmdLoadPhonebook);
    // Idle alone is not enough, as it could hold before the load has begun; the stopped timer
    // proves that the card was pulled.
    waitFor([&] { return !watch.isActive() && (!host->frame() || host->frame()->document().operations().idle()); });
    // A condition that is never true turns waitFor() into a plain half second of event handling,
    // which lets late boxes arrive.
    waitFor([] { return false; }, 500);
    for (const auto& box : asked->asked) {
        if (!box.text.contains(QString::fromStdU16String(resources::string(store::kStrSim1)))) continue;
        // SilentBoxes only recorded the box, so a real one is built from the record and shown
        // without blocking.
        QMessageBox shown(box.icon == gui::BoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                          box.caption.isEmpty() ? QStringLiteral("KORVEN") : box.caption, box.text);
        shown.show();
        QApplication::processEvents();
        ok = save(&shown, out / ("load-cut-short-" + std::string(tag) + ".png")) && ok;
        break;
    }

    if (host->frame()) {
        // The entries added above changed the document; the flag is cleared so that close() finds
        // nothing unsaved.
        host->frame()->document().setModified(false);
        host->frame()->close();
    }
    waitFor([&] { return host->frame() == nullptr; }, 2000);
    program.exitInstance();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: korven_screenshots STATE.json OUTPUT_FOLDER\n";
        return 2;
    }
    QApplication qapp(argc, argv);
    nlohmann::json state;
    try {
        std::ifstream in(argv[1]);
        // A file that cannot be opened ends up in the catch as well: the stream itself does not
        // throw, but parsing its empty content does.
        state = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "cannot read " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    const fs::path out = argv[2];
    fs::create_directories(out);
    bool ok = true;
    const struct {
        int lang;
        const char* tag;
    } languages[] = {{0, "zh"}, {1, "en"}, {2, "ru"}};
    // render() stands left of the &&, so a failure in one language does not keep the others from
    // running.
    for (const auto& l : languages) ok = render(state, l.lang, l.tag, out) && ok;
    return ok ? 0 : 1;
}
