#pragma once
// A document: the state behind one or more views, which it tells about each
// change through updateAllViews with a hint and an object.
#include <QObject>
#include <vector>

#include "app/gui/docview/View.h"

namespace korven::gui {

class CDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CDocument() override;

    // The view is not owned; it detaches itself when it ends.
    void addView(CView* view);
    void removeView(CView* view);
    const std::vector<CView*>& views() const { return views_; }

    // Tells every view except sender.
    void updateAllViews(CView* sender, unsigned hint = 0, const void* object = nullptr);

signals:
    // Something that an enable or check rule reads has changed.
    void commandStateChanged();

private:
    std::vector<CView*> views_;
};

} // namespace korven::gui
