#pragma once
// The list of the information window: the phonebook entries or memos of the
// category chosen in the tree, with copy to the clipboard, select all,
// delete and the context menu. Editors and copying between storages come
// later; their commands keep their rules and stay disabled until then.
#include <QTableView>

class QDrag;
#include <functional>
#include <set>
#include <vector>

#include "app/gui/docview/View.h"
#include "browser/InfoListModel.h"
#include "browser/ListTransfers.h"
#include "browser/rules/InfoCommands.h"
#include "platform/work/Task.h"
#include "store/DownloadUi.h"
#include "transfer/Deletion.h"

namespace korven::browser {

class CSMSDoc;
class CSkinMenu;

class CInfoListView final : public QTableView, public gui::CView {
    Q_OBJECT
public:
    CInfoListView(CSMSDoc& doc, store::DownloadUi& ui, QWidget* parent = nullptr);
    ~CInfoListView() override;

    // The caption of the current category goes to the caption bar and the
    // status bar's first pane.
    void setCaptionSink(std::function<void(const QString&)> sink) { caption_ = std::move(sink); }

    void onInitialUpdate() override;
    void onUpdate(gui::CView* sender, unsigned hint, const void* object) override;

    void refresh(std::uint32_t code);
    void fill(std::uint32_t code);
    void setCaption(std::uint32_t code);

    // The commands (also reached through the document's router).
    void copySelection();
    void selectAllRows();
    void deleteSelection();

    std::uint32_t category() const { return category_; }
    InfoListModel& listModel() { return model_; }
    std::vector<int> selectedRows() const;
    // Selects the row of the message kept at that index of that storage;
    // false when the list has none.
    bool selectMessage(std::uint16_t location, std::uint32_t index);
    ListState state(bool clickOnRow = false) const;
    // The context menu the list would show now (for a click on a row or not).
    CSkinMenu* buildContextMenu(bool clickOnRow);
    // What carries a started drag to its drop: the window system's drag
    // (QDrag::exec) unless replaced; the offscreen platform has none.
    void setDragRunner(std::function<void(QDrag&)> runner) { dragRunner_ = std::move(runner); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supported) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void registerCommands();
    void onCurrentChanged(const QModelIndex& current);
    void showSelectedCount();
    void fitColumns();
    int countSelectedRows() const;
    // The confirmed deletion, as an operation of the window.
    work::Task<void> deleteRecords(std::vector<transfer::RecordToDelete> records, std::vector<int> order);
    transfer::RecordToDelete toDelete(const ListRow& row) const;
    std::vector<ListRow> selectedRecords() const;
    std::vector<ListRow> shownRecords() const;

    CSMSDoc& doc_;
    store::DownloadUi& ui_;
    InfoListModel model_;
    CListTransfers transfers_;
    std::function<void(QDrag&)> dragRunner_;
    std::function<void(const QString&)> caption_;
    std::uint32_t category_ = 0xFF;
    std::int64_t columnKind_ = -1;
    // Columns whose width the user set; the others follow their content.
    std::set<int> userSized_;
    bool sizingColumns_ = false;
    static constexpr int kMessageTimeColumn = 2;
    int reselect_ = -1;
    int selectedCount_ = 0;
};

} // namespace korven::browser
