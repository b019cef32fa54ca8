// The information window against korven-cardsim: opening through 32773,
// the category tree, loading the phonebook and memos, the list's commands,
// the backup file and the presets, and the card going away.
#include <chrono>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QClipboard>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "app/gui/tests/TestProgram.h"
#include "browser/CaptionBar.h"
#include "browser/CategoryView.h"
#include "browser/ContentView.h"
#include "browser/CoolBar.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "browser/SkinMenu.h"
#include "browser/editors/MemoDialog.h"
#include "browser/editors/PhonebookEntryDialog.h"
#include "cardhost/testkit/CardPace.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "resources/MenuData.h"
#include "shell/SkinStatusBar.h"
#include "store/InfoStore.h"
#include "store/FixedText.h"
#include "store/PresetFile.h"
#include "shell/SkinEdit.h"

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

// A card memory entry with a mobile number and nothing else; the empty fields are written out so
// that each entry has the same keys.
json entry(int index, const char* name, const char* mobile) {
    return {{"index", index}, {"name", name}, {"mobile", mobile}, {"office", ""}, {"home", ""},
            {"fax", ""},      {"email", ""},  {"group", 0}};
}

// The state most tests here start from: eight entries in the card's memory, one on SIM1 and one
// memo. Entries 4 and 8 have no name, for the list's numbered placeholders. The phonebook root
// thus shows 8 + 1 = 9 rows. mmi is the card's version text, whose last number decides which SIM
// nodes the tree shows.
json cardState(const std::string& mmi) {
    // The alarm at 18:30 and the title are what the memo test looks for in the list and in the
    // content view.
    json memo = {{"index", 1},
                 {"cycle", 1},
                 {"alarm", {2026, 12, 24, 18, 30}},
                 {"start", {2026, 12, 24, 0, 0}},
                 {"end", {2026, 12, 24, 0, 0}},
                 {"weekdays", 0},
                 {"fromEditor", true},
                 {"wideText", true},
                 {"title", "平安夜晚会"}};
    // The clock runs an hour behind the computer's; the program has to report this as an offset of
    // plus 3600 seconds.
    return {{"card", {{"mmiText", mmi}}},
            {"clock", {{"offsetSeconds", -3600}}},
            {"phonebook",
             {{"me",
               {{"capacity", 500},
                {"nameLength", 14},
                {"numberLength", 30},
                {"entries",
                 {entry(1, "张伟", "13800138000"), entry(2, "Anna Petrova", "+79161234567"), entry(3, "李娜", "139"),
                  entry(4, "", "555"), entry(5, "Bob", "1"), entry(6, "Carl", "2"), entry(7, "Dora", "3"),
                  entry(8, "", "556")}}}},
              {"sim1", {{"entries", {{{"index", 1}, {"name", "Eve"}, {"number", "+4912345"}}}}}}}},
            {"memos", {{"capacity", 100}, {"entries", {memo}}}}};
}

// Answers the file choosers with fixed paths.
class FixedDialogs final : public browser::FileDialogs {
public:
    QString openFile(QWidget*, const QString&, const QString&) override { return openPath; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return savePath; }
    // Set by the test before it runs the command, as the answer is returned at once.
    QString openPath, savePath;
};

// Builds the ini text from two switches: iniText(1, 0) turns the calendar on and the automatic
// loading of messages off.
std::string iniText(int calendarEnable, int autoLoadSms) {
    return "[Setting]\r\nCalendarEnable=" + std::to_string(calendarEnable) +
           "\r\n[AutoTest]\r\nAutoLoadSMS=" + std::to_string(autoLoadSms) + "\r\n";
}

struct Program : TestProgram {
    // Does not open the information window; each test does so through sync(), because some of them
    // check the opening itself.
    Program(SimulatedCard& card, int calendarEnable, int autoLoadSms = 0)
        : TestProgram(card, iniText(calendarEnable, autoLoadSms),
                      {std::make_unique<FixedDialogs>(), nullptr, nullptr}) {}

    // The command is a toggle: it opens the window, hides it when it is shown and shows it again
    // when hidden. It is refused until the document has sync enabled, so tests wait for that
    // first.
    bool sync() { return program->commands().execute(kCmdInfoSync); }

    // Codes of the nodes under the first root, which is the phonebook, in the order the tree shows
    // them, so a comparison checks the order too. Without a root the loop does not start and the
    // result is empty.
    std::vector<std::uint32_t> phonebookNodes() {
        std::vector<std::uint32_t> codes;
        QTreeWidgetItem* root = frame()->categoryView()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) codes.push_back(root->child(i)->data(0, Qt::UserRole).toUInt());
        return codes;
    }

    // The cast is right because the constructor above gives the base a FixedDialogs.
    FixedDialogs* dialogs = static_cast<FixedDialogs*>(fileDialogs);
};

CardOptions optionsWith(nlohmann::json state) {
    CardOptions options;
    options.state = std::move(state);
    return options;
}

// Only builds the card. ASSERT macros cannot be used in a constructor, so each test checks
// started() itself or leaves it to a SetUp().
class InfoWindowOnCard : public ::testing::Test {
protected:
    InfoWindowOnCard() : card(optionsWith(cardState("ver2,05"))) {}
    SimulatedCard card;
};

// The same card at each line pace of CardPace.
class InfoWindowOnPacedCard : public InfoWindowOnCard, public ::testing::WithParamInterface<CardPace> {
protected:
    // The pace is set on a card known to run; a failure in either line keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(card.started()) << card.error();
        ASSERT_TRUE(pace(card, GetParam())) << card.error();
    }
};

// Gives the tests of the three paced suites below the name of their pace.
std::string paceName(const ::testing::TestParamInfo<CardPace>& info) { return info.param.name; }

// Follows one window through open, hide, show and close, and compares the command's check mark
// with the window after each step.
TEST_F(InfoWindowOnCard, OpensHidesAndShowsWithItsCheckMarkAndPreparesTheCard) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(p.started);
    // Sync is enabled some time after the program starts, once the card is ready; the command
    // would be refused before that.
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));

    ASSERT_TRUE(p.sync());
    ASSERT_NE(p.frame(), nullptr);
    EXPECT_TRUE(p.frame()->isVisible());
    EXPECT_EQ(p.frame()->windowTitle(), QStringLiteral("信息同步"));
    EXPECT_TRUE(p.program->commands().state(kCmdInfoSync).checked);
    // Directly below the main window, its own frame (title bar and all) too.
    EXPECT_EQ(p.frame()->frameGeometry().top(), p.program->mainFrame()->frameGeometry().bottom() + 1);
    // The card's limits and clock were read: names of 14, a clock an hour behind.
    EXPECT_EQ(p.program->core().phonebookLimits[0], 14);
    // The values of cardState(): names of 14 at index 0, a capacity of 500 at index 2.
    EXPECT_EQ(p.program->core().phonebookLimits[2], 500);
    // The sign is turned: the card is 3600 seconds behind, so the offset is computer time minus
    // card time, +3600. The 5 seconds allow for the time the reading takes.
    EXPECT_NEAR(double(p.program->core().clockOffset.count()), 3600.0, 5.0);

    // Hiding keeps the window object, so frame() can still be used here; closing it below does
    // not.
    ASSERT_TRUE(p.sync());
    EXPECT_FALSE(p.frame()->isVisible());
    EXPECT_FALSE(p.program->commands().state(kCmdInfoSync).checked);
    ASSERT_TRUE(p.sync());
    EXPECT_TRUE(p.frame()->isVisible());
    EXPECT_TRUE(p.program->commands().state(kCmdInfoSync).checked);

    // Closing discards the window; the check mark goes with it.
    p.frame()->close();
    // The window goes some time after close() returns, hence the wait. A pointer taken from
    // frame() earlier must not be used after this.
    ASSERT_TRUE(waitFor([&] { return p.frame() == nullptr; }));
    EXPECT_FALSE(p.program->commands().state(kCmdInfoSync).checked);
}

// Loading of messages is on here. The card reports a new message twice, first with sync disabled
// and then with it enabled, and only the second may open the window.
TEST_F(InfoWindowOnCard, NewMessageOpensTheWindowOnlyWhileSyncIsEnabled) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0, 1);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    // Set by hand after the card has enabled it, or the start of the program would overwrite the
    // 0.
    p.program->document().setSyncEnabled(0);
    card.urc("+CMTI: \"SM\",1");
    // The pane turning to a space shows that the notice was handled. Only then does a missing
    // window mean anything; checked at once, it would be missing in any case.
    ASSERT_TRUE(waitFor([&] { return p.program->mainFrame()->paneText(1) == QStringLiteral(" "); }));
    EXPECT_EQ(p.frame(), nullptr) << "32773 is disabled: the window stays closed";

    p.program->document().setSyncEnabled(1);
    card.urc("+CMTI: \"SM\",2");
    ASSERT_TRUE(waitFor([&] { return p.frame() != nullptr; }));
    EXPECT_TRUE(p.frame()->isVisible());
    EXPECT_TRUE(p.program->commands().state(kCmdInfoSync).checked);
}

// One card and the tree expected for it: the test's name, whether the calendar is on, the version
// text, and the phonebook codes in tree order.
struct TreeRow {
    const char* name;
    int calendar;
    const char* mmi;
    std::vector<std::uint32_t> phonebook;
};

// Holds no card, because the card's state depends on the parameter; the test body builds it.
class CategoryTreeOnCard : public ::testing::TestWithParam<TreeRow> {};

TEST_P(CategoryTreeOnCard, ShowsThePresentSims) {
    const TreeRow& row = GetParam();
    SimulatedCard card(optionsWith(cardState(row.mmi)));
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, row.calendar);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    auto* tree = p.frame()->categoryView();
    // The message root (ShowMessages is on by default) comes last.
    ASSERT_EQ(tree->topLevelItemCount(), row.calendar ? 3 : 2);
    // Taken from the end, because the index is 2 with the calendar and 1 without it.
    EXPECT_EQ(tree->topLevelItem(tree->topLevelItemCount() - 1)->text(0), QStringLiteral("短消息"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("电话簿"));
    if (row.calendar) {
        EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("日程表"));
        // The computer's memos and the card's, 0x20001 and 0x20002.
        EXPECT_EQ(tree->topLevelItem(1)->childCount(), 2);
    }
    EXPECT_EQ(p.phonebookNodes(), row.phonebook);
    // The first root is the current category.
    EXPECT_EQ(p.frame()->document().currentCategory(), 0x1FFFFu);
}

// The last number is a mask with one bit for each SIM. 5 is 1 + 4, SIM1 and SIM3, and adds
// 0x10100; 15 has all four bits and adds 0x10008 and 0x10200 too. The computer, the card's memory
// and SIM1 are listed even for mask 0.
INSTANTIATE_TEST_SUITE_P(Masks, CategoryTreeOnCard,
                         ::testing::Values(TreeRow{"mask0_nocalendar", 0, "ver2,00", {0x10001, 0x10002, 0x10004}},
                                           TreeRow{"mask5_calendar", 1, "ver2,05", {0x10001, 0x10002, 0x10004, 0x10100}},
                                           TreeRow{"mask15", 1, "ver2,15",
                                                   {0x10001, 0x10002, 0x10004, 0x10008, 0x10100, 0x10200}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes the SIMs behind the running program, first from mask 5 to 15 and then to 1, and loads
// the phonebook each time so that the program asks the card again.
TEST_F(InfoWindowOnCard, TreeIsRebuiltWhenTheCardComesBackWithOtherSims) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    // SIM3's node is selected first, so that the rebuild has a selection to carry over.
    ASSERT_TRUE(p.select(0x10100));
    EXPECT_EQ(p.phonebookNodes(), (std::vector<std::uint32_t>{0x10001, 0x10002, 0x10004, 0x10100}));
    // SIM2 and SIM4 put in: the next command that asks the card sees them.
    card.ctl({"mmi", "ver2,15"});
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    EXPECT_EQ(p.phonebookNodes(), (std::vector<std::uint32_t>{0x10001, 0x10002, 0x10004, 0x10008, 0x10100, 0x10200}));
    EXPECT_EQ(p.frame()->document().currentCategory(), 0x10100u) << "the selected node stays selected";
    // Now SIM3 goes away while its node is the selected one; the rebuild has to drop it all the
    // same.
    card.ctl({"mmi", "ver2,01"});
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    EXPECT_EQ(p.phonebookNodes(), (std::vector<std::uint32_t>{0x10001, 0x10002, 0x10004}));
}

// Watches the load from outside: the bar's signal collects its positions, and a timer shows
// whether events were handled meanwhile. Afterwards the sorted list and the captions are checked.
TEST_P(InfoWindowOnPacedCard, LoadsThePhonebookWithProgressIntoASortedList) {
    Program p(card, 1);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    auto* bar = p.frame()->skinStatusBar()->progressBar();
    std::vector<int> positions;
    int maximum = 0;
    // The maximum is read at every move and the largest one kept, as the bar's range can change
    // during the load.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        positions.push_back(v);
        maximum = std::max(maximum, bar->maximum());
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A timer of interval 0 fires whenever the event loop comes round, so a count above 0 means
    // the load did not block the window.
    ticker.start(0);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ticker.stop();
    EXPECT_GT(ticks, 0) << "the window handled its events while loading";
    // The card's memory alone has eight entries, and the bar has to move at least once for each.
    EXPECT_GE(maximum, 8);
    EXPECT_GE(positions.size(), 8u);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_FALSE(p.boxes->shown.empty());
    EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("下载完成！\n"));
    EXPECT_EQ(p.boxes->shown.back().caption, QStringLiteral("信息同步"));
    EXPECT_TRUE(p.frame()->isEnabled());

    ASSERT_TRUE(p.select(0x10002));
    // The two entries without a name come first, numbered, then the Latin names, then the Chinese
    // ones. 李 stands before 张 although its code point is higher (U+674E against U+5F20), so the
    // order is that of the pronunciation, Li before Zhang, and not that of the code points.
    EXPECT_EQ(p.column(1), (std::vector<QString>{QStringLiteral("未知1"), QStringLiteral("未知2"),
                                                 QStringLiteral("Anna Petrova"), QStringLiteral("Bob"),
                                                 QStringLiteral("Carl"), QStringLiteral("Dora"),
                                                 QStringLiteral("李娜"), QStringLiteral("张伟")}));
    ASSERT_TRUE(p.select(0x10004));
    EXPECT_EQ(p.column(1), (std::vector<QString>{QStringLiteral("Eve")}));
    // The caption ends with the number of entries in the category, here Eve alone.
    EXPECT_EQ(p.frame()->captionBar()->text(), QStringLiteral("电话簿|SIM卡1(1)"));
    EXPECT_EQ(p.frame()->skinStatusBar()->paneText(0), QStringLiteral("电话簿|SIM卡1(1)"));
    EXPECT_EQ(p.frame()->document().currentCategory(), 0x10004u);
    // Phonebook categories hide the content bar and disable its toggle.
    EXPECT_FALSE(p.frame()->contentBar()->isVisible());
    EXPECT_FALSE(p.frame()->document().commands().state(kCmdToggleContentBar).enabled);
}

// Works down from eight rows: selection counts, copy to the clipboard, delete three and check the
// card, then a delete that is answered No.
TEST_P(InfoWindowOnPacedCard, CopySelectAllAndDeleteOnTheCard) {
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    auto& list = p.list();
    ASSERT_EQ(list.listModel().rowCount(), 8);

    // Nothing selected: copy and delete are off, select all is on.
    EXPECT_FALSE(p.frame()->document().commands().state(kCmdCopy).enabled);
    EXPECT_FALSE(p.frame()->document().commands().state(kCmdDelete).enabled);
    ASSERT_TRUE(p.run(kCmdSelectAll));
    EXPECT_EQ(p.frame()->skinStatusBar()->paneText(0), QStringLiteral("已选择条目：8"));
    // The count follows a row taken out and put back (the selection then
    // holds overlapping ranges).
    const QModelIndex row4 = list.listModel().index(4, 0);
    // Takes row 4 out of the full selection, which splits it into two ranges.
    list.selectionModel()->select(row4, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(list.state(false).selected, 7);
    list.selectionModel()->select(row4, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Selected a second time on purpose: the count has to be of rows, 8, and not a sum over
    // overlapping ranges.
    list.selectionModel()->select(row4, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.state(false).selected, 8);

    // Rows 2 and 3 to the clipboard.
    list.clearSelection();
    // Selected in the order 3, 2, but the text must come out in row order, Anna before Bob. Each
    // line has the storage, the name, the mobile number and four empty fields, and ends with CR
    // LF.
    for (int r : {3, 2}) list.selectionModel()->select(list.listModel().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(p.run(kCmdCopy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("手机存储器,Anna Petrova,+79161234567,,,,\r\n手机存储器,Bob,1,,,,\r\n"));

    // Rows 2, 5 and 7 (Anna, Dora, 张伟): one question, deleted 7, 5, 2,
    // then the row now at index 4 is selected.
    list.clearSelection();
    // Deleting from the bottom up keeps the remaining indexes valid: taking row 2 out first would
    // turn row 5 into row 4. Five rows are left, so index 4 is the last, 李娜.
    for (int r : {2, 5, 7}) list.selectionModel()->select(list.listModel().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::size_t boxesBefore = p.boxes->shown.size();
    // No answer is queued for the question here, and the deletion goes ahead; the case at the end
    // queues a No.
    ASSERT_TRUE(p.run(kCmdDelete));
    ASSERT_EQ(p.boxes->shown.size(), boxesBefore + 1);
    EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("您确认要删除吗?"));
    EXPECT_EQ(p.boxes->shown.back().caption, QStringLiteral("Tavo"));
    EXPECT_EQ(p.boxes->shown.back().buttons, BoxButtons::YesNo);
    EXPECT_EQ(p.column(1), (std::vector<QString>{QStringLiteral("未知1"), QStringLiteral("未知2"), QStringLiteral("Bob"),
                                                 QStringLiteral("Carl"), QStringLiteral("李娜")}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{4}));
    // The card lost them too.
    std::vector<std::string> names;
    // Kept in a variable because the loop runs over a part of it; looping over a part of the
    // temporary returned by state() would leave the reference dangling.
    const json state = card.state();
    for (const auto& e : state["phonebook"]["me"]["entries"]) names.push_back(e["name"]);
    // Eight less three, counted on the card and not in the list.
    EXPECT_EQ(names.size(), 5u) << state.dump().substr(0, 600);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Dora"), 0);
    EXPECT_TRUE(p.frame()->document().isModified());

    // Answering No deletes nothing.
    p.boxes->answers = {BoxResult::No};
    // Row 4 is still selected from the last deletion, so the command is enabled and the answer
    // alone stops it.
    ASSERT_TRUE(p.run(kCmdDelete));
    EXPECT_EQ(list.listModel().rowCount(), 5);
}

// Compares whole menus as text, so a missing, extra, moved or wrongly enabled entry shows up in
// one check.
TEST_F(InfoWindowOnCard, ContextMenusFollowTheCategory) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    // Writes a menu as one line: a separator as "-", a disabled action with "!" after its text. A
    // submenu appears by its title alone, so its entries need a call of their own.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : "!"));
        return out.join(',');
    };
    ASSERT_TRUE(p.select(0x1FFFF));
    // Built with nothing selected, so copy and delete are expected grey.
    std::unique_ptr<QMenu> root(p.list().buildContextMenu(false));
    // The root shows every storage: a vCard goes out of it, none comes in.
    EXPECT_EQ(texts(root.get()),
              QStringLiteral("新建(&N),-,复制(&C)!,-,删除(&D)!,-,全选(&A),-,导出vCard(&V),导入vCard(&I)!,"
                             "查找重复联系人..."));
    ASSERT_TRUE(p.select(0x10002));
    // With a row selected, copy and delete lose their "!".
    p.list().selectRow(0);
    std::unique_ptr<QMenu> storage(p.list().buildContextMenu(true));
    EXPECT_EQ(texts(storage.get()), QStringLiteral("新建(&N),-,复制(&C),-,删除(&D),-,全选(&A),-,导出vCard(&V),"
                                                   "导入vCard(&I),查找重复联系人...,-,复制移动到..."));
    // The submenu of target storages is the last entry, so it is taken from the end and its
    // pointer checked before use.
    QMenu* copyTo = storage->actions().back()->menu();
    ASSERT_NE(copyTo, nullptr);
    // SIM2 and SIM4 are absent (mask 5); the current storage is grey.
    EXPECT_EQ(texts(copyTo), QStringLiteral("计算机,手机存储器!,SIM卡1,SIM卡3"));
}

// Switches between a memo category and a phonebook category, because the content bar belongs to
// the first and is hidden in the second.
TEST_F(InfoWindowOnCard, MemosShowTheContentBarWithTheSelectedTitle) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadMemos));
    ASSERT_TRUE(p.select(0x20002));
    // isVisibleTo() asks whether the bar would show with its frame, so the answer does not depend
    // on the state of the frame itself.
    EXPECT_TRUE(p.frame()->contentBar()->isVisibleTo(p.frame()));
    EXPECT_TRUE(p.frame()->document().commands().state(kCmdToggleContentBar).enabled);
    ASSERT_EQ(p.list().listModel().rowCount(), 1);
    // Column 4 shows the time of the memo's alarm, 18:30 in cardState().
    EXPECT_EQ(p.column(4), (std::vector<QString>{QStringLiteral("18:30")}));
    p.list().selectRow(0);
    EXPECT_EQ(p.frame()->contentView()->toPlainText(), QStringLiteral("平安夜晚会"));
    p.list().clearSelection();
    // With the selection gone the view has to be emptied and must not keep the last title.
    EXPECT_EQ(p.frame()->contentView()->toPlainText(), QString());
    ASSERT_TRUE(p.select(0x10001));
    EXPECT_FALSE(p.frame()->contentBar()->isVisibleTo(p.frame()));
}

// Two things outlast the window here in different ways: the backup is written by a command, the
// presets by closing the window. The window is closed and opened again to read both back.
TEST_F(InfoWindowOnCard, SavesAndOpensABackupAndKeepsThePresets) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    const std::filesystem::path backup = p.folder / "all.msf";
    p.dialogs->savePath = QString::fromStdString(backup.string());
    ASSERT_TRUE(p.run(kCmdFileSave));
    // Saving clears the mark. This matters for the first close() below, which would otherwise ask
    // whether to save.
    EXPECT_FALSE(p.frame()->document().isModified());
    ASSERT_TRUE(std::filesystem::exists(backup));

    // A preset in the store is written when the window closes.
    PresetRecord preset{};
    store::setText(preset.name, u"Late");
    store::setText(preset.text, u"I will be late");
    // Put straight into the store, past any dialog, so that only the writing at close is under
    // test.
    p.host().store()->addPreset(preset);
    p.frame()->close();
    ASSERT_TRUE(waitFor([&] { return p.frame() == nullptr; }));
    const std::filesystem::path presets = store::presetFileForReading(p.folder);
    // One preset makes a file of 480 bytes in all, so a second record or a changed layout shows
    // here.
    EXPECT_EQ(std::filesystem::file_size(presets), 88u + 392u);

    // Opened again: the presets come back; the backup adds its entries and
    // the list shows them.
    ASSERT_TRUE(p.sync());
    // Nothing has added a preset since the window opened again, so this one was read from the
    // file.
    EXPECT_EQ(p.host().store()->presetCount(), 1);
    p.dialogs->openPath = QString::fromStdString(backup.string());
    // The opened entries go to the computer's storage, so that category is selected before the
    // file is opened.
    ASSERT_TRUE(p.select(0x10001));
    ASSERT_TRUE(p.run(kCmdFileOpen));
    // The eight entries of the card's memory and the one from SIM1, now all on the computer.
    EXPECT_EQ(p.list().listModel().rowCount(), 9);

    // Modified, closing asks once to save.
    p.frame()->document().setModified();
    const std::size_t before = p.boxes->shown.size();
    // With No the window closes without saving; the wait below shows that it really went.
    p.boxes->answers = {BoxResult::No};
    p.frame()->close();
    ASSERT_TRUE(waitFor([&] { return p.frame() == nullptr; }));
    ASSERT_EQ(p.boxes->shown.size(), before + 1);
    EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("您是否需要保存当前所有信息？"));
    EXPECT_EQ(p.boxes->shown.back().caption, QStringLiteral("信息同步"));
}

// The records stay in the list when the card is lost, and only the text for their place changes.
TEST_F(InfoWindowOnCard, CardRecordsReadNoDeviceOnceTheCardStopsAnswering) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x1FFFF));
    // Read once with the card present, so that the later text is known to be a change.
    EXPECT_EQ(p.column(0).front(), QStringLiteral("手机存储器"));
    card.ctl({"silent", "*"});
    // The load first checks the card; it does not answer, so nothing runs.
    p.run(kCmdLoadPhonebook);
    // Running the load is what makes the program notice the silence, so this can only be asserted
    // after it. The result of the load is not checked, because it cannot succeed.
    ASSERT_FALSE(p.program->core().device().connected);
    ASSERT_NE(p.frame(), nullptr);
    // All nine rows are still there, and the loop then checks the place of each one.
    EXPECT_EQ(p.list().listModel().rowCount(), 9);
    for (const QString& place : p.column(0)) EXPECT_EQ(place, QStringLiteral("未连接设备"));
    // Without a card the load is disabled.
    EXPECT_FALSE(p.frame()->document().commands().state(kCmdLoadPhonebook).enabled);
}

// How far the load gets depends on timing, so the test checks only what has to hold at any point:
// a box was shown, the window is gone or usable, and what was stored is complete.
TEST_F(InfoWindowOnCard, CardGoneDuringALoadLeavesAConsistentStore) {
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    // The card answers slowly; it is pulled out while the load runs.
    card.ctl({"delay", "150", "AT+CPBR"});
    // The load keeps this thread busy, so the card is pulled from another one. Replies to AT+CPBR
    // are held back by 150 ms, which makes it likely that the load is still running after 250 ms.
    std::thread puller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        card.unplug();
    });
    p.run(kCmdLoadPhonebook);
    // Joined before the first ASSERT: a fatal failure returns from the test, and destroying a
    // thread that was not joined ends the whole program.
    puller.join();
    ASSERT_FALSE(p.boxes->shown.empty());
    // The window may have closed by itself; if it is still there, it must not have been left
    // disabled.
    EXPECT_TRUE(p.frame() == nullptr || p.frame()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 0; }));
    // Whatever was added is whole: every card entry has its number.
    if (store::CInfoStore* s = p.host().store()) {
        // Every entry of cardState() has a number, so an empty one would be a record that was only
        // partly filled.
        for (int i = 0; i < s->entryCount(); ++i) EXPECT_NE(s->entry(i)->mobile[0], u'\0');
    }
    if (p.frame()) {
        ASSERT_TRUE(p.select(0x10002));
        for (const QString& place : p.column(0)) EXPECT_EQ(place, QStringLiteral("未连接设备"));
    }
}

// A SIM whose read takes the card a second and a half at 9600 baud.
json slowSimState(int entries) {
    // Entries run from Name1 with 13800001 upwards. The card's memory is present but empty, so a
    // bar whose maximum is the number of entries can only be SIM1's.
    json sim = json::array();
    for (int i = 1; i <= entries; ++i)
        sim.push_back({{"index", i}, {"name", "Name" + std::to_string(i)}, {"number", std::to_string(13800000 + i)}});
    return {{"card", {{"mmiText", "ver2,01"}}},
            {"phonebook", {{"me", {{"capacity", 500}, {"entries", json::array()}}}, {"sim1", {{"entries", sim}}}}}};
}

// Asks the card how many bytes it has sent so far. A reply of another form leaves sent at -1, so
// repeated failures give equal values and the count of distinct steps below does not pass.
long long bytesSentBy(SimulatedCard& card) {
    long long sent = -1, received = -1;
    std::sscanf(card.ctl({"bytes"}).reply.c_str(), "sent %lld received %lld", &sent, &received);
    return sent;
}

// Counts the paint events a widget gets while a condition holds.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(std::function<bool()> when) : when_(std::move(when)) {}
    int paints = 0;

protected:
    // Returning false passes the event on, so the watched widget still paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && when_()) ++paints;
        return false;
    }

private:
    std::function<bool()> when_;
};

// Slows the line to 9600 baud and samples at each move of the bar. If the card's byte count has
// grown from one move to the next, the bar moved during the reply and not after it. Two
// unsolicited lines are sent into that reply to see that they are held back and then delivered.
TEST(InfoWindowOnASlowCard, TheBarMovesAndTheWindowPaintsWhileTheCardAnswersOneStorage) {
    constexpr int kEntries = 30;
    SimulatedCard card(optionsWith(slowSimState(kEntries)));
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    // Slowed only now, so that starting the program and opening the window stay quick.
    ASSERT_TRUE(card.ctl({"baud", "9600"}).ok);

    auto* bar = p.frame()->skinStatusBar()->progressBar();
    // The SIM's bar counts each entry as it arrives, then as it is stored.
    const auto readingSim = [&] {
        // Only values below 15 of 30 count as reading, which keeps clear of the later part, where
        // entries are stored.
        return bar->isVisible() && bar->maximum() == kEntries && bar->value() < kEntries / 2;
    };
    std::vector<long long> cardSentAtEachStep;  // the card's output so far, at each move of the bar while reading
    bool injected = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        // The same limits for the handler, without the 0 of a reset: the values 1 to 14.
        if (bar->maximum() != kEntries || value <= 0 || value >= kEntries / 2) return;
        cardSentAtEachStep.push_back(bytesSentBy(card));
        // Sent once, from value 10 on, when a good part of the reply is in and more is still to
        // come.
        if (!injected && value >= kEntries / 3) {
            injected = true;  // in the middle of the SIM's reply
            card.urc("+CSQ: 20,99");
            card.urc("RING");
        }
    });
    // One filter on both the frame and the bar, as each widget gets its own paint events. The
    // counter is declared after the Program and so goes first; Qt then removes it from the
    // widgets.
    PaintCounter counter(readingSim);
    p.frame()->installEventFilter(&counter);
    bar->installEventFilter(&counter);
    std::string delivered;
    bool deliveredWhileReading = false;
    // Collects what reaches the main window's port handler and remembers whether anything arrived
    // while the SIM was being read.
    p.program->mainFrame()->setPortDataHandler([&](const std::string& bytes) {
        delivered.append(bytes);
        deliveredWhileReading = deliveredWhileReading || readingSim();
    });

    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(injected) << "the bar never moved while the card was answering";
    // The card was still sending when the bar moved: several steps, each further on the line.
    std::set<long long> distinct(cardSentAtEachStep.begin(), cardSentAtEachStep.end());
    EXPECT_GE(distinct.size(), 5u);
    EXPECT_GT(counter.paints, 0) << "no paint while the card answered";
    ASSERT_TRUE(p.select(0x10004));
    EXPECT_EQ(p.column(1).size(), std::size_t(kEntries));

    // The card's lines of that time came once each, in order, after the read.
    ASSERT_TRUE(waitFor([&] { return delivered.find("RING") != std::string::npos; }));
    // The whole text is compared, so a line that was lost, doubled or mixed with parts of the
    // SIM's reply fails the test.
    EXPECT_EQ(delivered, "\r\n+CSQ: 20,99\r\n\r\nRING\r\n");
    EXPECT_FALSE(deliveredWhileReading);
}

} // namespace

// The entry editors on the card: they open modal from New and Edit; the test
// acts on the dialog once it shows, and cancels it when it stays open.
template <class Dialog>
bool withEditor(Program& p, unsigned command, const std::function<void(Dialog&)>& act) {
    // run() does not return while the modal dialog is open, so act is called from a timer that the
    // dialog's own event loop serves. The result says whether a dialog of this type was seen, not
    // whether the command succeeded. An ASSERT inside act leaves only act; the dialog is still
    // closed afterwards.
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null for any other modal window, such as a message box, and the timer
        // tries again 20 ms later.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before act runs, because act may let events through and would then be called a
        // second time.
        poll.stop();
        seen = true;
        act(*dialog);
        // A dialog left open would keep run() from returning and hang the test.
        if (dialog->isVisible()) dialog->reject();
    });
    poll.start();
    p.run(command);
    // Needed when no dialog came up and the timer is still running.
    poll.stop();
    return seen;
}

// Picks the first row with this name in column 1, so the tests need not know where sorting put it.
// When the name is missing the ASSERT leaves only this function, and the test goes on.
void selectRowNamed(Program& p, const QString& name) {
    const std::vector<QString> names = p.column(1);
    const auto it = std::find(names.begin(), names.end(), name);
    ASSERT_NE(it, names.end()) << name.toStdString();
    auto& list = p.list();
    // Makes the row current as well as the only one selected; the tests read the edited record
    // through currentIndex().
    list.selectionModel()->setCurrentIndex(list.listModel().index(int(it - names.begin()), 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Names as the card holds them, in the card's order and not sorted, so callers count names or
// entries.
std::vector<std::string> cardNames(SimulatedCard& card, const char* storage) {
    const json state = card.state();
    std::vector<std::string> names;
    for (const auto& e : state["phonebook"][storage]["entries"]) names.push_back(e["name"]);
    return names;
}

// Goes through one dialog: its start values, a change of storage there and back, a number it
// refuses, and then a good one. Card and list are compared after it has closed.
TEST_P(InfoWindowOnPacedCard, NewPhonebookEntryGoesToTheChosenCardStorage) {
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    const std::size_t boxesBefore = p.boxes->shown.size();
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdNewEntry, [&](browser::CPhonebookEntryDialog& d) {
        EXPECT_EQ(d.storageList()->count(), 4) << "computer, card, SIM1 and SIM3";
        EXPECT_TRUE(d.storageList()->isEnabled());
        // The storage offered first is that of the selected category, the card's memory, which has
        // the number 1 here.
        EXPECT_EQ(d.storageList()->currentData().toInt(), 1);
        // Eight used out of a capacity of 500 leaves 492.
        EXPECT_EQ(d.usedFreeLabel()->text(), QStringLiteral("已用8/可用492"));
        EXPECT_EQ(d.nameField()->limit(), 14) << "the card's name length";
        ASSERT_TRUE(d.chooseStorage(2));
        // SIM1 holds Eve alone. cardState() sets no capacity for it, so only the four characters
        // of the used part are compared.
        EXPECT_EQ(d.usedFreeLabel()->text().left(4), QStringLiteral("已用1/"));
        ASSERT_TRUE(d.chooseStorage(1));
        d.nameField()->setText(QStringLiteral("新朋友"));
        // The space makes the number invalid. accept() must show a box and leave the dialog open
        // for another try.
        d.mobileField()->setText(QStringLiteral("139 0000"));
        d.accept();
        EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("电话号码格式不对！请重新输入！"));
        EXPECT_TRUE(d.isVisible());
        d.mobileField()->setText(QStringLiteral("13900001111"));
        d.accept();
        EXPECT_FALSE(d.isVisible());
    }));
    // One box for the refused number; the accepted entry brings up none.
    EXPECT_EQ(p.boxes->shown.size(), boxesBefore + 1);
    const std::vector<std::string> names = cardNames(card, "me");
    // Counted on the card, where the entry must be found exactly once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "新朋友"), 1);
    const std::vector<QString> shown = p.column(1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral("新朋友")), 1) << "the list was refreshed";
    EXPECT_TRUE(p.frame()->document().isModified());
}

// Makes the card refuse one write and looks at the dialog, the store and the card; then the fault
// is cleared and the same edit has to pass.
TEST_P(InfoWindowOnPacedCard, AnEditTheCardRefusesLeavesStoreAndCardAsTheyWere) {
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    selectRowNamed(p, QStringLiteral("Bob"));
    // Points at the store's own record, so the check inside the dialog sees whether the refused
    // name was left behind in it.
    const PhonebookEntry* bob = p.list().listModel().rowAt(p.list().currentIndex().row())->entry;
    ASSERT_TRUE(card.ctl({"fail", "AT##MMI71"}).ok);
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdEdit, [&](browser::CPhonebookEntryDialog& d) {
        EXPECT_EQ(d.nameField()->text(), QStringLiteral("Bob"));
        d.nameField()->setText(QStringLiteral("Robert"));
        d.accept();
        EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("修改失败！"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.nameField()->text(), QStringLiteral("Robert")) << "the input stays";
        EXPECT_EQ(store::textOf(bob->name), u"Bob") << "the store's record is restored";
    }));
    const std::vector<std::string> before = cardNames(card, "me");
    EXPECT_EQ(std::count(before.begin(), before.end(), "Bob"), 1) << "the card's record is unchanged";

    // Ends the refusal set up above, so that the second edit reaches the card.
    ASSERT_TRUE(card.ctl({"clear"}).ok);
    selectRowNamed(p, QStringLiteral("Bob"));
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdEdit, [&](browser::CPhonebookEntryDialog& d) {
        d.nameField()->setText(QStringLiteral("Robert"));
        d.accept();
        EXPECT_FALSE(d.isVisible());
    }));
    const std::vector<std::string> names = cardNames(card, "me");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Robert"), 1);
    // The entry was changed in place: the new name is there once and the old one is gone.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Bob"), 0);
    const std::vector<QString> shown = p.column(1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral("Robert")), 1);
}

// Writes a memo through the dialog and reads it back from the card, then lets the card refuse a
// change to that same memo.
TEST_P(InfoWindowOnPacedCard, NewMemoOnTheCardAndAnEditItRefuses) {
    Program p(card, 1);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadMemos));
    ASSERT_TRUE(p.select(0x20002));
    // A day ahead, so that the alarm at 9:30 is still to come at whatever hour the test runs.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    ASSERT_TRUE(withEditor<browser::CMemoDialog>(p, kCmdNewEntry, [&](browser::CMemoDialog& d) {
        EXPECT_TRUE(d.cardRadio()->isChecked());
        EXPECT_TRUE(d.cardRadio()->isEnabled());
        // One memo stored out of a capacity of 100 leaves 99.
        EXPECT_EQ(d.usedFreeLabel()->text(), QStringLiteral("已用1/可用99"));
        d.titleField()->setText(QStringLiteral("Dentist"));
        // The list counts from 0 and the card from 1: index 1 is expected as cycle 2.
        d.cycleList()->setCurrentIndex(1);
        d.startDate()->setDate(tomorrow);
        d.endDate()->setDate(tomorrow);
        d.alarmTime()->setTime(QTime(9, 30));
        d.accept();
        EXPECT_FALSE(d.isVisible());
    }));
    const json memos = card.state()["memos"]["entries"];
    // Asserted before memos[1] is read, as that element exists only if the new memo arrived.
    ASSERT_EQ(memos.size(), 2u) << memos.dump();
    EXPECT_EQ(memos[1]["title"], "Dentist");
    EXPECT_EQ(memos[1]["cycle"], 2);
    EXPECT_EQ(p.column(1).size(), 2u);

    selectRowNamed(p, QStringLiteral("Dentist"));
    ASSERT_TRUE(card.ctl({"fail", "AT##MMI82"}).ok);
    ASSERT_TRUE(withEditor<browser::CMemoDialog>(p, kCmdEdit, [&](browser::CMemoDialog& d) {
        // The dialog is filled from the stored memo, so this also shows that the date came through
        // unchanged.
        EXPECT_EQ(d.startDate()->date(), tomorrow);
        d.titleField()->setText(QStringLiteral("Doctor"));
        d.accept();
        EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("修改失败！"));
        EXPECT_TRUE(d.isVisible());
    }));
    // The list and the card must both still have the old title after the refusal.
    EXPECT_EQ(p.column(1)[1], QStringLiteral("Dentist"));
    EXPECT_EQ(card.state()["memos"]["entries"][1]["title"], "Dentist");
}

// Empty because the test changes the capacities first and has to build the card from that state.
class EditorsOnAFullCard : public ::testing::TestWithParam<CardPace> {};

TEST_P(EditorsOnAFullCard, NewEntriesAreRefusedBeforeAnythingIsWrittenAndEditsPass) {
    // The capacities are set to just what is stored, 8 in the card's memory and 1 on SIM1, so
    // neither has room for a new entry.
    json state = cardState("ver2,01");
    state["phonebook"]["me"]["capacity"] = 8;
    state["phonebook"]["sim1"]["capacity"] = 1;
    SimulatedCard card(optionsWith(state));
    ASSERT_TRUE(card.started()) << card.error();
    ASSERT_TRUE(pace(card, GetParam())) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdNewEntry, [&](browser::CPhonebookEntryDialog& d) {
        // The same input is tried on both storages in one dialog: the first refusal leaves it
        // open, and the text depends on the storage chosen.
        d.nameField()->setText(QStringLiteral("Extra"));
        d.mobileField()->setText(QStringLiteral("123"));
        d.accept();
        EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("手机中电话簿存储空间已满！"));
        ASSERT_TRUE(d.chooseStorage(2));
        d.accept();
        EXPECT_EQ(p.boxes->shown.back().text, QStringLiteral("SIM卡中电话簿存储空间已满！"));
        EXPECT_TRUE(d.isVisible());
    }));
    // Both storages hold what they held before, so the refusal came before any write.
    EXPECT_EQ(cardNames(card, "me").size(), 8u);
    EXPECT_EQ(card.state()["phonebook"]["sim1"]["entries"].size(), 1u);

    selectRowNamed(p, QStringLiteral("Carl"));
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdEdit, [&](browser::CPhonebookEntryDialog& d) {
        // Adds a number to Carl. The entry keeps its place and needs no free one, so the full
        // storage must not stand in the way.
        d.homeField()->setText(QStringLiteral("555"));
        d.accept();
        EXPECT_FALSE(d.isVisible()) << "editing a full storage's entry is allowed";
    }));
}

INSTANTIATE_TEST_SUITE_P(Paces, InfoWindowOnPacedCard, ::testing::ValuesIn(kCardPaces), paceName);
// The group download failed with the phonebook's: an Edit of a card entry
// loads the groups first, and the entry it edits stays the store's record
// (a phonebook reload would have replaced it under the dialog).
TEST(InfoWindowGroups, EditOfACardEntryLoadsTheGroupsFirst) {
    // Two groups are added to the card's state, and the download of them is made to fail during
    // the first load only.
    json state = cardState("ver1,01");
    state["groups"] = {{"entries", {{{"id", 1}, {"name", "家人"}}, {{"id", 2}, {"name", "同事"}}}}};
    SimulatedCard card(optionsWith(state));
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    // The phonebook load must still succeed without the groups, which leaves the store with
    // entries and a group count of 0.
    ASSERT_TRUE(card.ctl({"fail", "AT##MMI60"}).ok);
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(card.ctl({"clear"}).ok);
    store::CInfoStore& s = p.frame()->document().store();
    ASSERT_EQ(s.groupCount(), 0);
    ASSERT_TRUE(p.select(0x10002));
    selectRowNamed(p, QStringLiteral("Bob"));
    const PhonebookEntry* bob = p.list().listModel().rowAt(p.list().currentIndex().row())->entry;
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdEdit, [&](browser::CPhonebookEntryDialog& d) {
        EXPECT_EQ(d.nameField()->text(), QStringLiteral("Bob"));
        EXPECT_TRUE(d.groupList()->isEnabled());
        EXPECT_EQ(d.groupList()->count(), 1) << "the card's own groups; the last stands for the SIM";
        // Selected first, so that the typed name replaces Bob and is not added to it. Return then
        // accepts the dialog as a user would.
        d.nameField()->selectAll();
        QTest::keyClicks(d.nameField(), QStringLiteral("Bobby"));
        QTest::keyClick(d.nameField(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(s.groupCount(), 2);
    EXPECT_EQ(store::textOf(bob->name), u"Bobby") << "the same record was edited";
    const std::vector<std::string> names = cardNames(card, "me");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Bobby"), 1);
}

// SIM1 takes names of 6 characters, the card's memory 14.
class ShortSimNamesOnPacedCard : public ::testing::TestWithParam<CardPace> {
protected:
    // Static, because the constructor calls it to build the card member. It changes only SIM1's
    // limit in the common state.
    static json state() {
        json s = cardState("ver2,05");
        s["phonebook"]["sim1"]["nameLength"] = 6;
        return s;
    }
    ShortSimNamesOnPacedCard() : card(optionsWith(state())) {}
    void SetUp() override {
        ASSERT_TRUE(card.started()) << card.error();
        ASSERT_TRUE(pace(card, GetParam())) << card.error();
    }
    SimulatedCard card;
};

// Types a name that fits one storage and not the other, then changes the storage under it. Keys
// are used in place of the dialog's methods, so that the path of a real user is tested.
TEST_P(ShortSimNamesOnPacedCard, TheNameFieldFollowsTheChosenStoragesLimit) {
    Program p(card, 0);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(kCmdLoadPhonebook));
    ASSERT_TRUE(p.select(0x10002));
    ASSERT_TRUE(withEditor<browser::CPhonebookEntryDialog>(p, kCmdNewEntry, [&](browser::CPhonebookEntryDialog& d) {
        EXPECT_EQ(d.nameField()->limit(), 14);
        // Typed as an input method delivers it: key events carrying the text.
        for (QChar c : QStringLiteral("张伟张伟张")) {
            // The key code is 0 and the character travels as the event's text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(d.nameField(), &press);
        }
        QTest::keyClicks(d.mobileField(), QStringLiteral("13900001111"));
        // All five characters are taken: with Chinese text the limit of 14 is halved to 7.
        EXPECT_EQ(d.nameField()->text(), QStringLiteral("张伟张伟张"));
        // The storage list by key: SIM1 follows the card's memory.
        QTest::keyClick(d.storageList(), Qt::Key_Down);
        ASSERT_EQ(d.storageList()->currentData().toInt(), 2);
        // The limit changes with the storage while the longer text is still in the field, so the
        // name has to be checked again on accepting.
        EXPECT_EQ(d.nameField()->limit(), 6);
        // Five Chinese characters: SIM1 holds three.
        QTest::keyClick(d.mobileField(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(p.boxes->shown.back().text,
                  QStringLiteral("姓名太长！\n此存储位置的姓名最多6个字符（含中文时减半）。"));
        d.nameField()->selectAll();
        // Exactly six characters with the space, the most SIM1 takes.
        QTest::keyClicks(d.nameField(), QStringLiteral("Anna P"));
        QTest::keyClick(d.mobileField(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    }));
    const std::vector<std::string> names = cardNames(card, "sim1");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Anna P"), 1);
}

INSTANTIATE_TEST_SUITE_P(Paces, ShortSimNamesOnPacedCard, ::testing::ValuesIn(kCardPaces), paceName);

INSTANTIATE_TEST_SUITE_P(Paces, EditorsOnAFullCard, ::testing::ValuesIn(kCardPaces), paceName);

// A reload frees the card's records before it reads them again; the window
// paints while the card answers. The list must never point at a record the
// store let go.
struct ReloadRow {
    // Used as the test's name and by PrintTo().
    const char* name;
    unsigned load;  // what brings the records first
    unsigned reload;
    std::uint32_t shown;  // the category the list shows meanwhile
};

// GoogleTest finds this by argument lookup. Without it the parameter would be printed as raw
// bytes, pointers included.
void PrintTo(const ReloadRow& row, std::ostream* out) { *out << row.name; }

class ReloadWhileTheListShowsCardRows : public ::testing::TestWithParam<ReloadRow> {};

// Loads once at full speed, then reloads on a slow line and compares the list with the store at
// each move of the bar. Rows may be missing meanwhile, but none may point at a record the store
// has let go.
TEST_P(ReloadWhileTheListShowsCardRows, EveryPaintFindsOnlyRecordsTheStoreHolds) {
    const ReloadRow& row = GetParam();
    SimulatedCard card(optionsWith(cardState("ver2,05")));
    ASSERT_TRUE(card.started()) << card.error();
    Program p(card, 1);
    ASSERT_TRUE(waitFor([&] { return p.program->document().syncEnabled() == 1; }));
    ASSERT_TRUE(p.sync());
    ASSERT_TRUE(p.run(row.load));
    ASSERT_TRUE(p.select(row.shown));
    const int rows = p.list().listModel().rowCount();
    // With no rows the search for stale ones would pass without having looked at anything.
    ASSERT_GT(rows, 0);
    ASSERT_TRUE(card.ctl({"baud", "9600"}).ok);

    store::CInfoStore& s = p.frame()->document().store();
    // Compares addresses only and never reads the row's record, so it can judge a pointer whose
    // record is gone. A row with neither an entry nor a memo counts as not held.
    const auto held = [&](const browser::ListRow& r) {
        for (int i = 0; r.entry && i < s.entryCount(); ++i)
            if (s.entry(i) == r.entry) return true;
        for (int i = 0; r.memo && i < s.memoCount(); ++i)
            if (s.memo(i) == r.memo) return true;
        return false;
    };
    int paints = 0, stale = 0;
    auto* bar = p.frame()->skinStatusBar()->progressBar();
    QObject::connect(bar, &QProgressBar::valueChanged, [&] {
        ++paints;
        // repaint() paints at once, inside the reload; update() would only queue the paint for
        // later.
        p.list().viewport()->repaint();  // reads every visible row's record
        for (int r = 0; r < p.list().listModel().rowCount(); ++r) stale += !held(*p.list().listModel().rowAt(r));
    });
    ASSERT_TRUE(p.run(row.reload));
    // Shows that the checks above ran at least once; otherwise stale would be 0 for nothing.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(p.list().listModel().rowCount(), rows) << "the rows are back after the reload";
}

// PhonebookRoot shows the rows of several storages together. MemoSync reloads through another
// command than the one that loaded, as a sync reads the card's memos again too.
INSTANTIATE_TEST_SUITE_P(Reloads, ReloadWhileTheListShowsCardRows,
                         ::testing::Values(ReloadRow{"Phonebook", kCmdLoadPhonebook, kCmdLoadPhonebook, 0x10002},
                                           ReloadRow{"PhonebookRoot", kCmdLoadPhonebook, kCmdLoadPhonebook, 0x1FFFF},
                                           ReloadRow{"Memos", kCmdLoadMemos, kCmdLoadMemos, 0x20002},
                                           ReloadRow{"MemoSync", kCmdLoadMemos, kCmdSyncMemos, 0x20002}),
                         [](const auto& info) { return std::string(info.param.name); });
