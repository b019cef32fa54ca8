// The information window's copy, drag and drop, memo synchronisation and
// vCalendar files against korven-cardsim.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "app/gui/tests/TestProgram.h"
#include "browser/CategoryView.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "browser/rules/DropRule.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "shell/SkinStatusBar.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

using namespace korven;
using namespace korven::gui;
using namespace korven::gui::test;
using namespace korven::resources;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::SimulatedCard;
using nlohmann::json;

namespace {

json memo(int index, int minute, const char* title) {
    return {{"index", index},
            {"cycle", 2},
            {"alarm", {2027, 3, 1, 9, minute}},
            {"start", {2027, 3, 1, 0, 0}},
            {"end", {2027, 3, 2, 0, 0}},
            {"weekdays", 0},
            {"fromEditor", true},
            {"wideText", false},
            {"title", title}};
}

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
                     {"memos", {{"entries", {memo(1, 0, "A"), memo(2, 10, "B")}}}}};
    return options;
}

class ChosenDialogs final : public browser::FileDialogs {
public:
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString& start) override {
        starts.push_back(start);
        return folder;
    }
    QStringList openFiles(QWidget*, const QString&) override { return files; }
    QString folder;
    QStringList files;
    std::vector<QString> starts;
};

struct Program : TestProgram {
    explicit Program(SimulatedCard& card)
        : TestProgram(card, "[Setting]\r\nCalendarEnable=1\r\n", {std::make_unique<ChosenDialogs>(), nullptr}) {
        started = started && openInfoWindow();
    }

    store::CInfoStore& store() { return frame()->document().store(); }
    void selectRows(std::initializer_list<int> rows) {
        list().clearSelection();
        for (int r : rows)
            list().selectionModel()->select(list().listModel().index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Rows of the current category dragged over and released on the node of code.
    bool drop(std::uint32_t code) {
        QTreeWidgetItem* node = tree().itemOfCode(code);
        if (!node) return false;
        QMimeData data;
        data.setData(QString::fromLatin1(browser::kListRowsMimeType),
                     QByteArray::number(frame()->document().currentCategory()));
        const QPointF at = tree().visualItemRect(node).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(tree().viewport(), &leave);
            return false;
        }
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &dropped);
        return dropped.isAccepted();
    }

    ChosenDialogs* dialogs = static_cast<ChosenDialogs*>(fileDialogs);
};

std::vector<std::string> cardNames(SimulatedCard& card, const char* storage) {
    std::vector<std::string> names;
    const json state = card.state();
    for (const auto& e : state["phonebook"][storage]["entries"]) names.push_back(e["name"]);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(InfoCopyOnCard, DraggingCardMemoryRowsOntoTheComputerCopiesThemAndOntoTheCardMemoryDoesNot) {
    SimulatedCard card(cardOptions());
    ASSERT_TRUE(card.started()) << card.error();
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
    EXPECT_TRUE(p.frame()->isEnabled());
    EXPECT_FALSE(p.frame()->skinStatusBar()->progressBar()->isVisible());
    EXPECT_TRUE(p.frame()->document().isModified());

    // From the phonebook root nothing can be dragged.
    ASSERT_TRUE(p.select(0x1FFFF));
    p.selectRows({0});
    EXPECT_FALSE(p.drop(0x10004));

    // The computer's 张伟 back to SIM1: one SIM entry per number, fax included.
    ASSERT_TRUE(p.select(0x10001));
    ASSERT_EQ(p.list().listModel().rowCount(), 2);
    p.selectRows({1});
    ASSERT_EQ(p.list().selectedRows(), std::vector<int>{1});
    ASSERT_TRUE(p.run(kCmdCopyToSim1));
    EXPECT_EQ(p.store().entryCount(kStorageSim1), 4);
    EXPECT_EQ(cardNames(card, "sim1"), (std::vector<std::string>(4, "张伟")));
    EXPECT_EQ(p.frame()->document().currentCategory(), 0x10001u);
    EXPECT_EQ(p.list().listModel().rowCount(), 2);  // the computer's rows, refreshed
}

TEST(InfoCopyOnCard, MemoSyncExportAndImport) {
    SimulatedCard card(cardOptions());
    ASSERT_TRUE(card.started()) << card.error();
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
    std::filesystem::create_directories(out);
    p.dialogs->folder = QString::fromStdString(out.string());
    ASSERT_TRUE(p.select(0x20002));
    p.selectRows({0, 1});
    ASSERT_TRUE(p.run(kCmdExportMemos));
    const std::filesystem::path first = out / "2027-03-01T09-00_001.vcs", second = out / "2027-03-01T09-10_002.vcs";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    ASSERT_TRUE(p.run(kCmdExportMemos));
    EXPECT_EQ(p.dialogs->starts.back(), p.dialogs->folder);  // opens where it was last

    std::ofstream(out / "damaged.vcs") << "BEGIN:VCALENDAR\r\nDTSTART:20271399T000000\r\n";
    p.dialogs->files = {QString::fromStdString(first.string()), QString::fromStdString((out / "damaged.vcs").string()),
                        QString::fromStdString(second.string())};
    ASSERT_TRUE(p.select(0x20001));
    const std::size_t boxes = p.boxes->shown.size();
    ASSERT_TRUE(p.run(kCmdImportMemos));
    EXPECT_EQ(p.store().memoCount(kStorageComputer), 4);
    ASSERT_EQ(p.boxes->shown.size(), boxes + 1);
    EXPECT_EQ(p.lastBox(), QStringLiteral("下面的文件导入失败：\r\n") +
                               QString::fromStdString((out / "damaged.vcs").string()) + QStringLiteral("\n"));
    EXPECT_EQ(p.list().listModel().rowCount(), 4);
    EXPECT_TRUE(p.frame()->isEnabled());
}

}  // namespace
