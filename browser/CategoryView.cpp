/*
 * Shows the category tree and keeps each category's code in its item's data; that code links the
 * selection, the document and the drop commands. A new selection passes through onSelection to the
 * document as its current category and then out to the views, while a rebuild hint comes in
 * through onUpdate and ends in build. Drags of list rows are judged against the node under the
 * pointer, and a drop runs a copy command on the document. While build replaces the items,
 * rebuilding_ keeps onSelection quiet.
 */
#include "browser/CategoryView.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QTreeWidgetItemIterator>

#include "browser/SMSDoc.h"
#include "browser/rules/CategoryTree.h"
#include "browser/rules/DropRule.h"
#include "resources/Images.h"
#include "store/DownloadUi.h"
#include "store/InfoStore.h"

namespace korven::browser {

using namespace korven::store;

namespace {

constexpr int kCodeRole = Qt::UserRole;

// A null parent makes top-level nodes; children go under the node just made, by recursion. The
// tree owns the nodes, so clear() deletes them.
void addItems(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<TreeItem>& items) {
    for (const TreeItem& item : items) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, QString::fromStdU16String(item.text));
        node->setIcon(0, resources::categoryIcon(item.code));
        node->setData(0, kCodeRole, item.code);
        addItems(node, tree, item.children);
    }
}

} // namespace

CCategoryView::CCategoryView(CSMSDoc& doc, QWidget* parent) : QTreeWidget(parent), doc_(doc) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Fires for setCurrentItem as well as for mouse and keys, so selectCode needs no call of its
    // own to tell the document. Selecting the node that is already current emits nothing.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { onSelection(); });
    doc.addView(this);
}

// The tree's own teardown changes the current item: nobody hears it.
CCategoryView::~CCategoryView() { blockSignals(true); }

void CCategoryView::onInitialUpdate() {
    build(false);
    // The first root's code becomes the current category.
    if (QTreeWidgetItem* first = topLevelItem(0)) setCurrentItem(first);
}

void CCategoryView::onUpdate(gui::CView*, unsigned hint, const void*) {
    if (hint == kHintRebuildCategories) build(true);
}

void CCategoryView::build(bool keepSelection) {
    const QTreeWidgetItem* current = currentItem();
    // Read before clear() deletes the item. 0 stands for no selection.
    const std::uint32_t before = current ? current->data(0, kCodeRole).toUInt() : 0;
    // clear() and setCurrentItem emit currentItemChanged; without this flag the document would be
    // told of selections that exist only halfway through the rebuild.
    rebuilding_ = true;
    setUpdatesEnabled(false);
    // clear() deletes the highlighted item, and a pointer kept here would be written to by the
    // next setDropTarget.
    dropTarget_ = nullptr;
    clear();
    const int mask = doc_.env().simMask ? doc_.env().simMask() : 0;
    addItems(
        nullptr, this,
        buildCategoryTree(doc_.store().nodes(), doc_.env().calendarEnable != 0, mask, doc_.env().showMessages != 0));
    expandAll();
    // The items are new objects, so the old selection can only be found again by its code.
    if (keepSelection && before) {
        if (QTreeWidgetItem* again = itemOfCode(before)) setCurrentItem(again);
    }
    setUpdatesEnabled(true);
    // Must come before the two checks below, because onSelection returns at once while the flag is
    // set.
    rebuilding_ = false;
    // The node selected before may be gone (a SIM taken out): show what is
    // selected now.
    if (keepSelection && currentItem() && currentItem()->data(0, kCodeRole).toUInt() != before) onSelection();
    // Here the signal itself reaches onSelection, so no direct call is needed.
    if (keepSelection && !currentItem() && topLevelItem(0)) setCurrentItem(topLevelItem(0));
}

// The iterator wants a non-const tree, hence the cast; nothing is changed. Parents are visited
// before their children and the first match wins.
QTreeWidgetItem* CCategoryView::itemOfCode(std::uint32_t code) const {
    QTreeWidgetItemIterator it(const_cast<CCategoryView*>(this));
    for (; *it; ++it)
        if ((*it)->data(0, kCodeRole).toUInt() == code) return *it;
    return nullptr;
}

bool CCategoryView::selectCode(std::uint32_t code) {
    QTreeWidgetItem* item = itemOfCode(code);
    if (item) setCurrentItem(item);
    return item != nullptr;
}

void CCategoryView::setDropTarget(QTreeWidgetItem* item) {
    if (dropTarget_ == item) return;
    // An empty brush gives the item its default background back.
    if (dropTarget_) dropTarget_->setBackground(0, QBrush());
    dropTarget_ = item;
    if (dropTarget_) dropTarget_->setBackground(0, palette().highlight().color().lighter(160));
}

// Used for both the move and the drop, so the two judge a node alike. The node under the pointer
// is highlighted even when the answer is null.
QTreeWidgetItem* CCategoryView::dropNodeAt(const QPoint& pos, const QMimeData* data) {
    QTreeWidgetItem* item = itemAt(pos);
    setDropTarget(item);
    if (!item || !data || !data->hasFormat(QString::fromLatin1(kListRowsMimeType))) return nullptr;
    if (item->childCount() > 0) {
        // A node with children opens to show them; it takes no drop itself.
        item->setExpanded(true);
        scrollToItem(item);
        return nullptr;
    }
    bool number = false;
    // The payload is the source category's code as decimal text; anything that does not parse is
    // refused.
    const std::uint32_t source = data->data(QString::fromLatin1(kListRowsMimeType)).toUInt(&number);
    return number && dropAllowed(source, item->data(0, kCodeRole).toUInt()) ? item : nullptr;
}

void CCategoryView::dragEnterEvent(QDragEnterEvent* event) {
    // Only the format is checked on entry; the node is judged at each move.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kListRowsMimeType))) event->accept();
    else event->ignore();
}

void CCategoryView::dragMoveEvent(QDragMoveEvent* event) {
    if (dropNodeAt(event->position().toPoint(), event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CCategoryView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget(nullptr);
    event->accept();
}

void CCategoryView::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* node = dropNodeAt(event->position().toPoint(), event->mimeData());
    setDropTarget(nullptr);
    if (!node) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The source code served only for the check in dropNodeAt; the command is chosen from the
    // target node alone.
    doc_.commands().execute(copyCommandOf(node->data(0, kCodeRole).toUInt()));
}

void CCategoryView::onSelection() {
    if (rebuilding_ || !currentItem()) return;
    const std::uint32_t code = currentItem()->data(0, kCodeRole).toUInt();
    // Set before the views are told, so a view that asks the document during the update finds the
    // new category. The hint carries the address of a local, valid only during the call.
    doc_.setCurrentCategory(code);
    doc_.updateAllViews(this, kHintSelectCategory, &code);
    emit doc_.commandStateChanged();
}

} // namespace korven::browser
