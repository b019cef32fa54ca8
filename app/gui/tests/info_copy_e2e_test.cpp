// The information window's copy, drag and drop, memo synchronisation,
// vCalendar, iCalendar and vCard files against korven-cardsim, at every
// line pace of CardPace.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QTimeZone>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "app/gui/tests/CardStates.h"
#include "app/gui/tests/TestProgram.h"
#include "browser/CategoryView.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "browser/SkinMenu.h"
#include "browser/rules/DropRule.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "shell/SkinStatusBar.h"
#include "store/FixedText.h"
#include "store/ICalendar.h"
#include "store/InfoStore.h"
#include "store/VCard.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using namespace korven::resources;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::CardPace;
using korven::cardsim::testkit::kCardPaces;
using korven::cardsim::testkit::SimulatedCard;
using nlohmann::json;

namespace {

// Starts each test from the same card: two phonebook entries in the card's own memory and two
// memos. 张伟 has all four numbers and an e-mail, Anna a mobile number alone. The later counts rest
// on that difference: copied to a SIM, 张伟 becomes four entries, one for each number.
CardOptions cardOptions() {
    CardOptions options;
    options.state = {{"card", {{"mmiText", "ver2,05"}}},
                     {"phonebook",
                      {{"me",
                        {{"entries",
                          {{{"index", 1},
                            {"name", "张伟"},
                            {"mobile", "13800138000"},
                            {"office", "010"},
                            {"home", "021"},
                            {"fax", "0755"},
                            {"email", "z@x.cn"},
                            {"group", 0}},
                           {{"index", 2},
                            {"name", "Anna"},
                            {"mobile", "+7916"},
                            {"office", ""},
                            {"home", ""},
                            {"fax", ""},
                            {"email", ""},
                            {"group", 0}}}}}}}},
                     {"memos", {{"entries", {dailyMemo(1, 0, "A"), dailyMemo(2, 10, "B")}}}}};
    return options;
}

// Answers each chooser at once from the public fields, so a test has to set the path before it
// runs the command. The filters and start folders it was asked with are kept, newest last, for the
// test to check through back().
class ChosenDialogs final : public browser::FileDialogs {
public:
    QString openFile(QWidget*, const QString& filter, const QString&) override {
        filters.push_back(filter);
        return openPath;
    }
    QString saveFile(QWidget*, const QString& filter, const QString&) override {
        filters.push_back(filter);
        return savePath;
    }
    // Records the folder the chooser was asked to open at; the memo export test compares it with
    // the folder used the time before.
    QString chooseFolder(QWidget*, const QString& start) override {
        starts.push_back(start);
        return folder;
    }
    QStringList openFiles(QWidget*, const QString& filter) override {
        filters.push_back(filter);
        return files;
    }
    QString folder, openPath, savePath;
    QStringList files;
    std::vector<QString> starts;
    std::vector<QString> filters;
};

struct Program : TestProgram {
    // Hands the base a ChosenDialogs and an ini text that turns the calendar on, as the memo tests
    // need the 0x2000x nodes. The information window is opened here, so a test begins with frame()
    // in place once it has asserted started.
    explicit Program(SimulatedCard& card)
        : TestProgram(card, "[Setting]\r\nCalendarEnable=1\r\n",
                      {std::make_unique<ChosenDialogs>(), nullptr, nullptr}) {
        // The && skips openInfoWindow() when the base did not start, and leaves started false for
        // the test's first ASSERT.
        started = started && openInfoWindow();
    }

    // Goes through frame(), so it may be called only while the information window exists.
    store::CInfoStore& store() { return frame()->document().store(); }
    // Makes the selection exactly these rows. The Rows flag widens the index in column 0 to the
    // whole row, and an empty list leaves nothing selected.
    void selectRows(std::initializer_list<int> rows) {
        list().clearSelection();
        for (int r : rows)
            list().selectionModel()->select(list().listModel().index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Rows of the current category dragged over and released on the node of code.
    bool drop(std::uint32_t code) {
        // A code without a node returns false too, the same answer as a refused drop.
        QTreeWidgetItem* node = tree().itemOfCode(code);
        if (!node) return false;
        QMimeData data;
        // The payload is only the current category in decimal text, 65538 for 0x10002. It names no
        // rows, so the selection has to be made in the list before the drop.
        data.setData(QString::fromLatin1(browser::kListRowsMimeType),
                     QByteArray::number(frame()->document().currentCategory()));
        // visualItemRect() is in viewport coordinates, which is why the events below go to the
        // viewport and not to the tree.
        const QPointF at = tree().visualItemRect(node).center();
        // Enter, move and drop follow the order of a real drag. They are sent directly, so the
        // move arrives whatever the enter was answered, and the move's answer decides whether a
        // drop follows.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &move);
        // A refused move ends as Qt would end it: the tree gets a leave, and no drop is sent.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(tree().viewport(), &leave);
            return false;
        }
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &dropped);
        // settle() runs only after an accepted drop, and its result counts as well: true means
        // accepted and settled.
        return dropped.isAccepted() && settle();
    }

    // Runs command from the list's context menu as it would open now.
    bool fromContextMenu(unsigned command, bool clickOnRow = false) {
        // The menu is built but never shown; the pointer frees it on every way out of the
        // function.
        std::unique_ptr<QMenu> menu(list().buildContextMenu(clickOnRow));
        // A stack of menus still to be searched, so that a command inside a submenu is found like
        // one at the top level.
        std::vector<QMenu*> menus{menu.get()};
        while (!menus.empty()) {
            QMenu* m = menus.back();
            menus.pop_back();
            for (QAction* a : m->actions()) {
                if (a->menu()) menus.push_back(a->menu());
                // An action without data reads as 0, so it matches no command other than 0.
                if (a->data().toUInt() != command) continue;
                // trigger() does nothing on a disabled action. Without this test settle() could
                // report success for a command that never ran.
                if (!a->isEnabled()) return false;
                a->trigger();
                return settle();
            }
        }
        return false;
    }

    // The cast holds because the constructor passes a ChosenDialogs to the base. The base is built
    // before this initialiser reads fileDialogs, and the constructor's body, which opens the
    // window, runs after it.
    ChosenDialogs* dialogs = static_cast<ChosenDialogs*>(fileDialogs);
};

// GoogleTest builds a new fixture for each test and pace, so every run has its own card in the
// state of cardOptions(). The card outlives the Program, which is a local of the test body.
class InfoCopyOnCard : public ::testing::TestWithParam<CardPace> {
protected:
    InfoCopyOnCard() : card(cardOptions()) {}
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so the bodies need not
        // check the card again.
        ASSERT_TRUE(card.started()) << card.error();
        ASSERT_TRUE(pace(card, GetParam())) << card.error();
    }
    SimulatedCard card;
};

// Reads the names from the card itself, not from the program's store, so it shows what was really
// written. They are sorted by their UTF-8 bytes, which puts Anna before 张伟 whatever their places
// on the card. The storage must be present in the card's state, as a const json does not add
// missing keys.
std::vector<std::string> cardNames(SimulatedCard& card, const char* storage) {
    std::vector<std::string> names;
    const json state = card.state();
    for (const auto& e : state["phonebook"][storage]["entries"]) names.push_back(e["name"]);
    std::sort(names.begin(), names.end());
    return names;
}

// Tries the refused drop first, while the computer's storage is empty, so a count of 0 proves that
// nothing was copied; the accepted drop then has to bring it to 2.
TEST_P(InfoCopyOnCard, DraggingCardMemoryRowsOntoTheComputerCopiesThemAndOntoTheCardMemoryDoesNot) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    p.selectRows({0, 1});

    EXPECT_FALSE(p.drop(0x10002));  // its own storage
    EXPECT_EQ(p.store().entryCount(kStorageComputer), 0);
    ASSERT_TRUE(p.drop(0x10001));
    EXPECT_EQ(p.store().entryCount(kStorageComputer), 2);
    // After the copy the window has to be usable again with its progress bar hidden, and the
    // document has to know of unsaved entries.
    EXPECT_TRUE(p.frame()->isEnabled());
    EXPECT_FALSE(p.frame()->skinStatusBar()->progressBar()->isVisible());
    EXPECT_TRUE(p.frame()->document().isModified());

    // From the phonebook root nothing can be dragged.
    ASSERT_TRUE(p.select(0x1FFFF));
    // A row is selected so that the refusal comes from the category and not from an empty
    // selection.
    p.selectRows({0});
    EXPECT_FALSE(p.drop(0x10004));

    // The computer's 张伟 back to SIM1: one SIM entry per number, fax included.
    ASSERT_TRUE(p.select(0x10001));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    // The list is sorted by name, Anna before 张伟, so row 1 is the entry with four numbers.
    p.selectRows({1});
    ASSERT_EQ(p.list().selectedRows(), std::vector<int>{1});
    ASSERT_TRUE(p.run(kCmdCopyToSim1));
    // Mobile, office, home and fax make four SIM entries under one name; the e-mail adds none. The
    // next line checks the same on the card.
    EXPECT_EQ(p.store().entryCount(kStorageSim1), 4);
    EXPECT_EQ(cardNames(card, "sim1"), (std::vector<std::string>(4, "张伟")));
    // The copy leaves the category where it was and does not jump to SIM1.
    EXPECT_EQ(p.frame()->document().currentCategory(), 0x10001u);
    EXPECT_EQ(p.list().listModel().rowCount(), 2);  // the computer's rows, refreshed
}

// The steps build on each other: the sync leaves two memos on the computer, the export writes the
// card's two as files, and the import adds those files to the computer's storage.
TEST_P(InfoCopyOnCard, MemoSyncExportAndImport) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadMemos));
    ASSERT_TRUE(p.select(0x20002));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);

    // Synchronising brings the card's two to the computer.
    ASSERT_TRUE(p.run(kCmdSyncMemos));
    EXPECT_EQ(p.lastBox(), QStringLiteral("日程同步成功！"));
    EXPECT_EQ(p.store().memoCount(kStorageComputer), 2);

    // Export both card rows into a folder, then import them with a damaged file between.
    const std::filesystem::path out = card.folder() / "vcs";
    // ChosenDialogs only returns the path, so the folder is made here before the export is pointed
    // at it.
    std::filesystem::create_directories(out);
    p.dialogs->folder = QString::fromStdString(out.string());
    ASSERT_TRUE(p.select(0x20002));
    p.selectRows({0, 1});
    ASSERT_TRUE(p.run(kCmdExportMemos));
    // The names carry the date and time and a three-digit number; the two memos lie ten minutes
    // apart, 09-00 and 09-10.
    const std::filesystem::path first = out / "2027-03-01T09-00_001.vcs", second = out / "2027-03-01T09-10_002.vcs";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    // Run again only for the start folder: the second chooser has to open at the folder the first
    // one returned.
    ASSERT_TRUE(p.run(kCmdExportMemos));
    EXPECT_EQ(p.dialogs->starts.back(), p.dialogs->folder);  // opens where it was last

    // Month 13 and day 99 cannot be a date, and the calendar is never closed. The temporary stream
    // closes at the end of the statement, so the text is on disk before the import reads it.
    std::ofstream(out / "damaged.vcs") << "BEGIN:VCALENDAR\r\nDTSTART:20271399T000000\r\n";
    p.dialogs->files = {QString::fromStdString(first.string()), QString::fromStdString((out / "damaged.vcs").string()),
                        QString::fromStdString(second.string())};
    ASSERT_TRUE(p.select(0x20001));
    // Counted beforehand to show that the whole import brings up one box, not one for each file.
    const std::size_t boxes = p.boxes->shown.size();
    ASSERT_TRUE(p.run(kCmdImportMemos));
    // Two from the sync and two from the files make four. The same memos were there already, so
    // the import does not merge equal ones, and it went on past the damaged file to the third.
    EXPECT_EQ(p.store().memoCount(kStorageComputer), 4);
    ASSERT_EQ(p.boxes->shown.size(), boxes + 1);
    // The damaged file is named first, then why it did not read.
    EXPECT_TRUE(p.lastBox().startsWith(QStringLiteral("下面的文件导入失败：\r\n") +
                                       QString::fromStdString((out / "damaged.vcs").string())))
        << p.lastBox().toStdString();
    EXPECT_EQ(p.list().listModel().rowCount(), 4);
    EXPECT_TRUE(p.frame()->isEnabled());
}

// Binary mode keeps CR LF as written on every platform. A file that cannot be opened gives an
// empty string.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString q(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

// A contact as a phone's address book writes it: vCard 2.1, a name longer
// than a SIM holds (14), a number with separators.
constexpr char kPhoneContact[] =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Someone;Very Long Name Of;;;\r\nFN:Very Long Name Of Someone\r\n"
    "TEL;CELL;PREF:+1 (555) 010-0100\r\nEND:VCARD\r\n";

// One file goes into two storages with different limits. The two exported contacts and
// kPhoneContact make three; the card's memory takes them whole, SIM1 only in part.
TEST_P(InfoCopyOnCard, VCardsRoundTripOnCardMemoryAndOnSim1WhereWhatItCannotHoldIsListed) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);

    // Nothing selected: every row of the category goes out.
    const std::filesystem::path vcf = card.folder() / "card.vcf";
    p.dialogs->savePath = q(vcf);
    ASSERT_TRUE(p.fromContextMenu(kCmdExportVCard));
    EXPECT_EQ(p.dialogs->filters.back(), QStringLiteral("vCard 文件 (*.vcf);;所有文件 (*)"));
    EXPECT_EQ(p.lastBox(), QStringLiteral("已把 2 个联系人写入 ") + q(vcf));
    // Appended after the box was checked, so the export's count is 2 and the import's is 3.
    std::ofstream(vcf, std::ios::app) << kPhoneContact;

    // Emptied on the card, then imported back: every field returns.
    ASSERT_TRUE(p.run(kCmdSelectAll));
    ASSERT_TRUE(p.run(kCmdDelete));
    // Checked on the card: whatever is found there later can only have come from the file.
    ASSERT_EQ(card.state()["phonebook"]["me"]["entries"].size(), 0u);
    p.dialogs->openPath = q(vcf);
    ASSERT_TRUE(p.fromContextMenu(kCmdImportVCard));
    EXPECT_EQ(p.lastBox(), QStringLiteral("已导入 3 个联系人（共 3 个）到 手机存储器"));
    const json me = card.state()["phonebook"]["me"]["entries"];
    ASSERT_EQ(me.size(), 3u) << me.dump();
    // Set once 张伟 is found. Without it the loop would pass unnoticed if the entry were missing.
    bool zhang = false;
    for (const json& e : me) {
        if (e["name"] != "张伟") continue;
        zhang = true;
        EXPECT_EQ(e["mobile"], "13800138000");
        EXPECT_EQ(e["office"], "010");
        EXPECT_EQ(e["home"], "021");
        EXPECT_EQ(e["fax"], "0755");
        EXPECT_EQ(e["email"], "z@x.cn");
    }
    EXPECT_TRUE(zhang) << me.dump();
    EXPECT_EQ(p.store().entryCount(kStoragePhoneMemory), 3);
    // The name of 25 characters is kept whole here, while SIM1 refuses it further down.
    EXPECT_EQ(p.column(1), (std::vector<QString>{QStringLiteral("Anna"), QStringLiteral("Very Long Name Of Someone"),
                                                 QStringLiteral("张伟")}));
    EXPECT_TRUE(p.frame()->document().isModified());

    // Into SIM1: one number a name, no e-mail, names of 14. What does not
    // fit is listed in the one box; what fits is on the card and in the list.
    ASSERT_TRUE(p.select(0x10004));
    const std::size_t boxes = p.boxes->shown.size();
    ASSERT_TRUE(p.fromContextMenu(kCmdImportVCard));
    ASSERT_EQ(p.boxes->shown.size(), boxes + 1);
    const QString report = p.lastBox();
    // 张伟 counts as imported although some of its fields were left out; only the contact with the
    // long name is missing from the 2 of 3.
    EXPECT_TRUE(report.startsWith(QStringLiteral("已导入 2 个联系人（共 3 个）到 SIM卡1\n\n"))) << report.toStdString();
    // Five losses, each with its own line: one name, three numbers and one e-mail. The mobile
    // number is not listed because it is the one SIM1 keeps. contains() leaves their order open.
    for (const char* line :
         {"“Very Long Name Of Someone”未导入：姓名超过 14 个字符", "“张伟”：号码 010 未导入，该存储不能再存这一类号码",
          "“张伟”：号码 021 未导入，该存储不能再存这一类号码", "“张伟”：号码 0755 未导入，该存储不能再存这一类号码",
          "“张伟”：电子邮件 z@x.cn 未导入，该存储不能再存电子邮件"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line << "\n" << report.toStdString();
    EXPECT_EQ(cardNames(card, "sim1"), (std::vector<std::string>{"Anna", "张伟"}));
    EXPECT_EQ(p.column(1), (std::vector<QString>{QStringLiteral("Anna"), QStringLiteral("张伟")}));

    // SIM1's rows out again read back as they are on the card.
    const std::filesystem::path simVcf = card.folder() / "sim1.vcf";
    p.dialogs->savePath = q(simVcf);
    ASSERT_TRUE(p.fromContextMenu(kCmdExportVCard));
    // Read back through the store's own reader, so the check is on the contacts and not on how the
    // text is laid out.
    const store::VCardFile back = store::readVCards(fileText(simVcf));
    ASSERT_EQ(back.contacts.size(), 2u);
    EXPECT_TRUE(back.refused.empty());
    EXPECT_EQ(back.contacts[0].name, u"Anna");
    // Asserted before the element is used, as an empty vector has no numbers[0].
    ASSERT_EQ(back.contacts[1].numbers.size(), 1u);
    EXPECT_EQ(back.contacts[1].numbers[0].number, u"13800138000");
    EXPECT_TRUE(back.contacts[1].emails.empty());
}

// As a calendar program writes it: its zone with a VTIMEZONE, an alarm,
// a summary folded inside a word, LF line ends.
constexpr char kCalendarProgram[] =
    "BEGIN:VCALENDAR\nPRODID:-//Example//Calendar 5.1//EN\nVERSION:2.0\n"
    "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:STANDARD\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\n"
    "DTSTART:19701025T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\nEND:VTIMEZONE\n"
    "BEGIN:VEVENT\nUID:42@example.org\nDTSTAMP:20261201T080000Z\n"
    "DTSTART;TZID=Europe/Berlin:20270310T090000\nDTEND;TZID=Europe/Berlin:20270310T103000\n"
    "SUMMARY:Quarterly planning with the whole team in the large conf\n erence room\n"
    "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Reminder\nTRIGGER:-PT15M\nEND:VALARM\nEND:VEVENT\n"
    "END:VCALENDAR\n";

// Exports the card's two memos, then imports that file together with one from a calendar program
// and one that must be refused. Nothing is synchronised here, so the computer's storage starts
// empty.
TEST_P(InfoCopyOnCard, ICalendarExportAndImportTakeCalendarProgramsFilesAndNameWhatIsRefused) {
    Program p(card);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.run(kCmdLoadMemos));
    ASSERT_TRUE(p.select(0x20002));
    const std::filesystem::path out = card.folder() / "memos.ics";
    p.dialogs->savePath = q(out);
    ASSERT_TRUE(p.fromContextMenu(kCmdExportICalendar));
    EXPECT_EQ(p.lastBox(), QStringLiteral("已把 2 条日程写入 ") + q(out));
    const store::IcsFile written = store::readICalendar(fileText(out));
    ASSERT_EQ(written.memos.size(), 2u);
    EXPECT_EQ(store::textOf(written.memos[1].title), u"B");

    const std::filesystem::path planning = card.folder() / "planning.ics", broken = card.folder() / "broken.ics";
    // Binary mode keeps the bare LF line ends of the text; text mode would turn them into CR LF on
    // Windows.
    std::ofstream(planning, std::ios::binary) << kCalendarProgram;
    // Well formed except that its event has no DTSTART, so the refusal has to be about the event.
    std::ofstream(broken, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:when?\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    p.dialogs->files = {q(out), q(planning), q(broken)};
    ASSERT_TRUE(p.select(0x20001));
    ASSERT_TRUE(p.fromContextMenu(kCmdImportICalendar));
    EXPECT_EQ(p.dialogs->filters.back(), QStringLiteral("iCalendar 文件 (*.ics);;所有文件 (*)"));
    EXPECT_TRUE(p.lastBox().startsWith(QStringLiteral("下面的文件导入失败：\r\n") + q(broken)))
        << p.lastBox().toStdString();
    EXPECT_TRUE(p.lastBox().contains(QStringLiteral("事件没有开始时间"))) << p.lastBox().toStdString();
    // Two memos from the exported file, one from planning.ics and none from broken.ics.
    ASSERT_EQ(p.store().memoCount(kStorageComputer), 3);
    EXPECT_EQ(p.list().listModel().rowCount(), 3);
    // Found by title, so the test does not depend on the memo's position. The pointer is to the
    // store's own record, and the card's titles A and B cannot match.
    const MemoEntry* plan = nullptr;
    for (int i = 0; i < p.store().memoCount(); ++i)
        if (store::textOf(p.store().memo(i)->title).starts_with(u"Quarterly")) plan = p.store().memo(i);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(store::textOf(plan->title), u"Quarterly planning with the whole team in the large")
        << "the title is unfolded, then cut to what a memo's title holds";
    // 09:00 in Berlin, in this computer's zone; the alarm a quarter before.
    const QDateTime start =
        QDateTime(QDate(2027, 3, 10), QTime(9, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin"))).toLocalTime();
    // The file's trigger is -PT15M, 900 seconds. In March Berlin is an hour ahead of UTC, so on a
    // computer set to UTC the memo starts at 08:00 and its alarm is at 07:45.
    const QDateTime alarm = start.addSecs(-900);
    // Date and time are compared together, since the change of zone can move either moment to a
    // neighbouring day.
    EXPECT_EQ(
        QDateTime(QDate(plan->startYear, plan->startMonth, plan->startDay), QTime(plan->startHour, plan->startMinute)),
        start);
    EXPECT_EQ(
        QDateTime(QDate(plan->alarmYear, plan->alarmMonth, plan->alarmDay), QTime(plan->alarmHour, plan->alarmMinute)),
        alarm);
    EXPECT_TRUE(p.frame()->isEnabled());
}

// Runs each test once for every entry of kCardPaces and ends its name with that of the pace.
INSTANTIATE_TEST_SUITE_P(Paces, InfoCopyOnCard, ::testing::ValuesIn(kCardPaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
