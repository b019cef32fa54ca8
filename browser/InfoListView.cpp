/*
 * Shows the records of the chosen category as a table and carries out the list's commands on them.
 * A category hint from another view leads to refresh(), which fills the model, restores sorting,
 * widths and selection, and sets the caption. Selection changes update a cached count, which the
 * command rules and the status text read, while the current row is passed on to the other views as
 * the item to show. Deletion asks first, then runs as an operation of the document and fills the
 * list again.
 */
#include "browser/InfoListView.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

#include "browser/SMSDoc.h"
#include "browser/SkinMenu.h"
#include "browser/editors/EntryEditing.h"
#include "browser/rules/DropRule.h"
#include "browser/rules/ListActions.h"
#include "browser/rules/MessageFolders.h"
#include "browser/rules/MessageSend.h"
#include "contracts/StorageLocation.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/storeFilesIds.h"
#include "store/InfoStore.h"

namespace korven::browser {

using namespace korven::resources;
using namespace korven::store;

namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// Handed to the model's text context as a plain function, so cell texts can fetch their strings by
// id.
std::u16string lookup(unsigned id) { return resources::string(id); }

// The commands the list answers or keeps the rules of.
constexpr unsigned kListCommands[] = {kCmdCopy,
                                      kCmdSelectAll,
                                      kCmdDelete,
                                      kCmdNewEntry,
                                      kCmdNewPhonebookEntry,
                                      kCmdNewMemo,
                                      kCmdEdit,
                                      kCmdExportMemos,
                                      kCmdImportMemos,
                                      kCmdSyncMemos,
                                      kCmdCopyToComputer,
                                      kCmdCopyToPhoneMemory,
                                      kCmdCopyToSim1,
                                      kCmdCopyToSim2,
                                      kCmdCopyToSim3,
                                      kCmdCopyToSim4,
                                      kCmdExportVCard,
                                      kCmdImportVCard,
                                      kCmdExportICalendar,
                                      kCmdImportICalendar,
                                      resources::kCmdFindDuplicates};

} // namespace

CInfoListView::CInfoListView(CSMSDoc& doc, store::DownloadUi& ui, QWidget* parent)
    : QTableView(parent), doc_(doc), ui_(ui), model_(this), transfers_(doc, ui, this) {
    // The model comes first: setting it creates the selection model that the connections below
    // use.
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Columns the user can widen, and a click on a header sorts by it (a
    // second click turns the order round); no sort is the store's order.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    // Enabling sorting sorts at once by the header's indicator, so the indicator is set to no
    // column beforehand and the list starts in the store's order.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    setSortingEnabled(true);
    // The header reports widths set by fitColumns() in the same way as those dragged by the user;
    // the flag keeps the former from being recorded as the user's choice.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!sizingColumns_) userSized_.insert(column);
    });
    // Rows are dragged onto the category tree, never within the list.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Counted once per change: the command rules read it many times.
        selectedCount_ = countSelectedRows();
        // With nothing selected, the other views are told that there is no item to show.
        if (selectedCount_ == 0) doc_.updateAllViews(this, kHintShowItem, nullptr);
        emit doc_.commandStateChanged();
    });
    // A reset clears the selection without a selectionChanged signal, so the count has to be
    // zeroed here.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { selectedCount_ = 0; });
    // Rows point into the store: they go before their records do, whoever
    // removes them (a reload, a sync, a delete, an opened file).
    doc_.store().setRemovalListener(
        [this](store::RecordKind kind, const void* record) { model_.dropRows(kind, record); });
    doc.addView(this);
    registerCommands();
    new EntryEditing(*this, doc_);  // New and Edit; a child of the list
}

CInfoListView::~CInfoListView() {
    // The view's teardown clears its selection: nobody hears it.
    selectionModel()->disconnect(this);
    // The removal listener and the command handlers capture this list, so none of them may stay
    // registered once it is gone.
    doc_.store().setRemovalListener({});
    for (unsigned id : kListCommands) doc_.commands().setHandler(id, {});
}

// Gives each command of the list its rule, and a handler to those that the list or its transfers
// carry out.
void CInfoListView::registerCommands() {
    gui::CCommandRouter& r = doc_.commands();
    auto rule = [this](unsigned id) {
        // A rule can only switch a command off: one that arrives disabled stays so, and one for
        // which infoCommandEnabled() has no answer is disabled.
        return [this, id](gui::CommandState& s) { s.enabled = s.enabled && infoCommandEnabled(id, state()).value_or(false); };
    };
    r.setHandler(kCmdCopy, [this] { copySelection(); }, rule(kCmdCopy));
    r.setHandler(kCmdSelectAll, [this] { selectAllRows(); }, rule(kCmdSelectAll));
    r.setHandler(kCmdDelete, [this] { deleteSelection(); }, rule(kCmdDelete));
    // New and edit: their rules are in place; without a handler they stay
    // disabled.
    for (unsigned id : kListCommands) {
        // The selection and the category are read when the command runs, not when it is
        // registered. Copy, Select All and Delete are left out of the last branch because they got
        // their rules above.
        if (CListTransfers::handles(id))
            r.setHandler(
                id, [this, id] { transfers_.run(id, selectedRecords(), category_, shownRecords()); }, rule(id));
        else if (id != kCmdCopy && id != kCmdSelectAll && id != kCmdDelete) r.setUpdateRule(id, rule(id));
    }
}

void CInfoListView::onInitialUpdate() {}

// Only a change of category made by another view matters here; the object then points to the
// category's code, and a hint without one is ignored.
void CInfoListView::onUpdate(gui::CView* sender, unsigned hint, const void* object) {
    if (hint != kHintSelectCategory || sender == this || !object) return;
    refresh(*static_cast<const std::uint32_t*>(object));
}

void CInfoListView::refresh(std::uint32_t code) {
    category_ = code;
    fill(code);
    setCaption(code);
}

// Also used to show the same category again after a deletion. Resetting the model clears the
// selection, so the row to return to must be in reselect_ before the call.
void CInfoListView::fill(std::uint32_t code) {
    CInfoStore& s = doc_.store();
    std::vector<Column> columns = listColumns(s, code);
    // Sorting and user widths are given up only when the kind of record changes; moving between
    // two categories of one kind keeps both. Codes above kLastCategoryCode have no kind and leave
    // columnKind_ as it was.
    const bool newColumns = code <= kLastCategoryCode && std::int64_t(categoryKind(code)) != columnKind_;
    RowTextContext context{&s, &lookup, doc_.cardReady()};
    // One name book is made for the whole fill and shared through the context, not built for each
    // cell.
    if (code <= kLastCategoryCode && categoryKind(code) == kKindMessages) context.names = std::make_shared<NameBook>(s);
    model_.reset(listRows(s, code), std::move(columns), std::move(context));
    if (newColumns) {
        // This follows the model's reset because changing the indicator sorts the model at once,
        // and InfoListModel::sort() ignores a column that the current list doesn't have.
        columnKind_ = categoryKind(code);
        userSized_.clear();
        // Messages newest first; other lists in the store's order.
        if (columnKind_ == kKindMessages) horizontalHeader()->setSortIndicator(kMessageTimeColumn, Qt::DescendingOrder);
        else horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    fitColumns();
    // A remembered row beyond the end of the new list is forgotten, and nothing is selected then.
    if (reselect_ >= 0 && reselect_ < model_.rowCount()) {
        const QModelIndex index = model_.index(reselect_, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        reselect_ = -1;
    }
    // The reset gave no selection signal, so the commands are told here that their state may have
    // changed.
    emit doc_.commandStateChanged();
}

void CInfoListView::fitColumns() {
    // As wide as the laid-out width, the header and the widest text (of the
    // rows Qt measures); a column the user sized keeps its width.
    sizingColumns_ = true;
    // The last column is left out, since it stretches to fill the remaining width.
    const int last = int(model_.columns().size()) - 1;
    for (int i = 0; i < last; ++i) {
        if (userSized_.count(i)) continue;
        const int content = std::max(sizeHintForColumn(i), horizontalHeader()->sectionSizeHint(i));
        // The largest of the three wins: with a laid-out width of 80, a header of 60 and a widest
        // text of 120, the column gets 120.
        setColumnWidth(i, std::max(model_.columns()[std::size_t(i)].width, content));
    }
    sizingColumns_ = false;
}

// Does nothing until a caption receiver has been set. Message folders get their caption from
// messageCaption(), other categories from the store.
void CInfoListView::setCaption(std::uint32_t code) {
    if (!caption_) return;
    const bool messages = code <= kLastCategoryCode && categoryKind(code) == kKindMessages;
    caption_(QString::fromStdU16String(messages ? messageCaption(doc_.store(), code) : doc_.store().caption(code)));
}

int CInfoListView::countSelectedRows() const {
    // From the selection's ranges, not one index per row: select all of
    // 10,000 rows is one range. Rows are selected whole (SelectRows), so a
    // range narrower than the row is no selected row.
    const int lastColumn = model_.columnCount() - 1;
    // Each span holds its first and last row, both included: 10,000 rows selected at once give the
    // single pair 0 and 9999.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() == 0 && range.right() == lastColumn) spans.emplace_back(range.top(), range.bottom());
    return rowsCovered(std::move(spans));
}

// The selection model doesn't promise the rows in screen order; sorting makes the copied text and
// the records follow the list as shown.
std::vector<int> CInfoListView::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The copies still point at the store's records, so they are good only as long as those records
// are.
std::vector<ListRow> CInfoListView::shownRecords() const {
    std::vector<ListRow> rows;
    for (int i = 0; i < model_.rowCount(); ++i) rows.push_back(*model_.rowAt(i));
    return rows;
}

std::vector<ListRow> CInfoListView::selectedRecords() const {
    std::vector<ListRow> rows;
    for (int i : selectedRows())
        if (const ListRow* row = model_.rowAt(i)) rows.push_back(*row);
    return rows;
}

// Finds a message by where it is stored. A row can stand for a message of several parts, so the
// index of any part leads to its row. Returns false, with the selection unchanged, when the list
// doesn't show it.
bool CInfoListView::selectMessage(std::uint16_t location, std::uint32_t index) {
    for (int i = 0; i < model_.rowCount(); ++i) {
        const StoredMessage* m = model_.rowAt(i)->message;
        if (!m || m->record.location != location) continue;
        for (const StoredMessage* part : partsOf(m)) {
            if (part->record.index != index) continue;
            const QModelIndex at = model_.index(i, 0);
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(at);
            return true;
        }
    }
    return false;
}

// A snapshot for the rules of the commands and the context menu. The selected count is the cached
// one, and the SIM mask is 0 when the environment doesn't supply it.
ListState CInfoListView::state(bool clickOnRow) const {
    ListState s;
    s.category = category_;
    s.selected = selectedCount_;
    s.rows = model_.rowCount();
    s.clickOnRow = clickOnRow;
    s.cardReady = doc_.cardReady();
    s.simMask = doc_.env().simMask ? doc_.env().simMask() : 0;
    s.memos = doc_.store().memoCount();
    return s;
}

void CInfoListView::onCurrentChanged(const QModelIndex& current) {
    // An invalid index has row -1, for which the model returns null, so losing the current row
    // also ends up in the branch below.
    const ListRow* row = model_.rowAt(current.row());
    if (!row) {
        doc_.updateAllViews(this, kHintShowItem, nullptr);
        return;
    }
    const void* record = row->entry  ? static_cast<const void*>(row->entry)
                         : row->memo ? static_cast<const void*>(row->memo)
                                     : static_cast<const void*>(row->message);
    // The item lives only for the length of this call: a view that needs it later must copy it,
    // not keep the pointer.
    const ShownItem item{categoryKind(category_), record};
    doc_.updateAllViews(this, kHintShowItem, &item);
}

void CInfoListView::showSelectedCount() {
    // With nothing selected the status text is left as it is.
    if (selectedCount_ > 0) ui_.statusText(selectedItemsText(resources::string(kStrSelectedItems), selectedCount_));
}

void CInfoListView::mouseReleaseEvent(QMouseEvent* event) {
    // The table goes first, so that the count shown includes what this click did to the selection.
    QTableView::mouseReleaseEvent(event);
    showSelectedCount();
}

void CInfoListView::keyPressEvent(QKeyEvent* event) {
    // Ctrl+A and Ctrl+C are the Edit menu's commands, not the table's own
    // (which copies one cell and leaves the count unsaid).
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)) {
        doc_.commands().execute(event->matches(QKeySequence::Copy) ? kCmdCopy : kCmdSelectAll);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    showSelectedCount();  // Shift with the arrows selects too
}

void CInfoListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    // Remembered so that a fill() after the edit comes back to this row.
    reselect_ = index.row();
    doc_.commands().execute(kCmdEdit);
    setFocus();
}

// Builds the menu from the rules' item list, calling itself for submenus. An item with items of
// its own, or without a command, becomes a submenu. The caller has to show the menu or delete it,
// since it frees itself only on closing.
CSkinMenu* CInfoListView::buildContextMenu(bool clickOnRow) {
    auto* menu = new CSkinMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    gui::CCommandRouter& router = doc_.commands();
    std::function<void(QMenu*, const std::vector<ContextItem>&)> add = [&](QMenu* m,
                                                                          const std::vector<ContextItem>& items) {
        for (const ContextItem& item : items) {
            if (item.isSeparator()) {
                m->addSeparator();
            } else if (!item.items.empty() || item.command == 0) {
                auto* sub = static_cast<CSkinMenu*>(m)->addSkinMenu(text(item.textId));
                sub->setEnabled(item.enabled);
                sub->menuAction()->setEnabled(item.enabled);
                add(sub, item.items);
            } else {
                QAction* a = m->addAction(text(item.textId));
                a->setData(item.command);
                // Both the menu's own rule and the router must allow the command.
                a->setEnabled(item.enabled && router.state(item.command).enabled);
                const unsigned id = item.command;
                // After the menu has gone: it deletes itself on close.
                connect(a, &QAction::triggered, this, [&router, id] { router.post(id); });
            }
        }
    };
    add(menu, contextMenu(state(clickOnRow)));
    return menu;
}

void CInfoListView::contextMenuEvent(QContextMenuEvent* event) {
    // indexAt() expects viewport coordinates, and the event's global position converts to them
    // directly.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid()) {
        reselect_ = index.row();
        // A click on a selected row keeps a selection of several rows for the command; a click on
        // any other row selects that row alone.
        if (!selectionModel()->isRowSelected(index.row(), {}))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    CSkinMenu* menu = buildContextMenu(index.isValid());
    // An empty menu is never shown, so it would never close and delete itself.
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    // popup() returns at once; the menu lives on until it closes.
    menu->popup(event->globalPos());
}

void CInfoListView::startDrag(Qt::DropActions) {
    if (selectedCount_ == 0) return;
    auto* data = new QMimeData;
    // Only the category's code travels with the drag, as decimal text. The rows are not in it, so
    // a receiver has to get them from the list's selection.
    data->setData(QString::fromLatin1(kListRowsMimeType), QByteArray::number(category_));
    // Qt's drag manager frees the drag when it ends.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const QRect cell = visualRect(model_.index(current.row(), 1));
        drag->setPixmap(viewport()->grab(cell));
        // The negative hot spot draws the picture 10 pixels right of the pointer and 14 below it,
        // leaving the drop target visible.
        drag->setHotSpot(QPoint(-10, -14));
    }
    // The drop only queues its copy: nothing of the card runs in the drag's loop.
    if (dragRunner_) dragRunner_(*drag);
    else drag->exec(Qt::CopyAction);
}

void CInfoListView::copySelection() {
    // Override cursors are stacked, so this needs the matching restore at the end; a return added
    // in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::vector<std::u16string>> rows;
    for (int row : selectedRows()) rows.push_back(model_.rowTexts(row));
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdU16String(clipboardText(rows)));
    QApplication::restoreOverrideCursor();
}

void CInfoListView::selectAllRows() {
    setFocus();
    selectAll();
    // selectAll() has already updated the cached count through selectionChanged, so the new number
    // is shown.
    showSelectedCount();
}

// A message is deleted with all its parts, because one row can stand for several stored records.
transfer::RecordToDelete CInfoListView::toDelete(const ListRow& row) const {
    transfer::RecordToDelete r;
    r.entry = row.entry;
    r.memo = row.memo;
    if (row.message) {
        r.messageParts = partsOf(row.message);
        r.smsStorage = smsStorageOf(row.message->record.location);
    }
    return r;
}

void CInfoListView::deleteSelection() {
    const std::vector<int> order = deletionOrder(selectedRows());
    // Without message boxes there is no way to confirm, so nothing is deleted.
    if (order.empty() || !doc_.env().boxes) return;
    std::vector<transfer::RecordToDelete> records;
    records.reserve(order.size());
    // The records are settled before the question, so the answer applies to the rows selected now,
    // whatever is selected by then.
    for (int i : order) records.push_back(toDelete(*model_.rowAt(i)));
    // Asked without a loop of its own; the deletion starts once the answer
    // is in and the box is gone.
    QPointer<CInfoListView> self(this);
    doc_.env().boxes->ask(this, text(kStrAppTitle), text(kStrConfirmDelete), gui::BoxButtons::YesNo,
                          gui::BoxIcon::Exclamation,
                          [self, records = std::move(records), order](gui::BoxResult answer) mutable {
                              // The list may have been closed while the question was open; self is
                              // null then.
                              if (!self || answer != gui::BoxResult::Yes) return;
                              CInfoListView* list = self.data();
                              // The inner function is mutable because it moves the records on into
                              // the coroutine, so it can do its work only once.
                              list->doc_.operations().run({}, [list, records = std::move(records), order]() mutable {
                                  return list->deleteRecords(std::move(records), order);
                              });
                          });
}

// Both vectors are taken by value so that they live in the coroutine's frame across the wait;
// references could outlast what they refer to.
work::Task<void> CInfoListView::deleteRecords(std::vector<transfer::RecordToDelete> records, std::vector<int> order) {
    const transfer::DeletionResult r = co_await transfer::deleteRecords(transfers_.context(), std::move(records));
    // Must come before fill(), which selects this row. The order still holds the row numbers from
    // before the deletion, and the deleted count says how far it got.
    reselect_ = rowAfterDelete(order, r.deleted, model_.rowCount());
    const bool phonebook = categoryKind(category_) == kKindPhonebook;
    fill(category_);
    setCaption(category_);
    // Deleting entries can change the phonebook's groups, so their nodes are refreshed before the
    // category views rebuild from them. For other kinds it is enough to clear the item shown.
    if (phonebook) {
        doc_.store().refreshGroupNodes();
        doc_.updateAllViews(this, kHintRebuildCategories, nullptr);
    } else {
        doc_.updateAllViews(this, kHintShowItem, nullptr);
    }
}

} // namespace korven::browser
