#pragma once
// The category tree in the category bar: built on its first update, it
// tells the document which category is selected and rebuilds when the SIMs
// or groups change.
#include <QTreeWidget>

#include "app/gui/docview/View.h"

namespace korven::browser {

class CSMSDoc;

class CCategoryView final : public QTreeWidget, public gui::CView {
    Q_OBJECT
public:
    explicit CCategoryView(CSMSDoc& doc, QWidget* parent = nullptr);
    ~CCategoryView() override;

    void onInitialUpdate() override;
    void onUpdate(gui::CView* sender, unsigned hint, const void* object) override;

    // Selects the node of a category code; false when the tree has none.
    bool selectCode(std::uint32_t code);
    QTreeWidgetItem* itemOfCode(std::uint32_t code) const;

protected:
    // List rows dragged onto a storage node copy there.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build(bool keepSelection);
    // The node under a drag, highlighted; null clears the highlight.
    void setDropTarget(QTreeWidgetItem* item);
    // The node at pos when rows of the drag may be dropped there, else null.
    QTreeWidgetItem* dropNodeAt(const QPoint& pos, const QMimeData* data);
    void onSelection();

    CSMSDoc& doc_;
    bool rebuilding_ = false;
    QTreeWidgetItem* dropTarget_ = nullptr;
};

} // namespace korven::browser
