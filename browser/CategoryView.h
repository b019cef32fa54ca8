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

private:
    void build(bool keepSelection);
    void onSelection();

    CSMSDoc& doc_;
    bool rebuilding_ = false;
};

} // namespace korven::browser
