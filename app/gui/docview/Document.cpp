/*
 * Keeps the two-way link between a document and its views: views_ and each view's document_ change
 * together, and whichever side ends first clears the other's pointer to it.
 */
#include "app/gui/docview/Document.h"

#include <algorithm>

namespace korven::gui {

CView::~CView() {
    if (document_)
        document_->removeView(this);
}

CDocument::~CDocument() {
    for (CView* view : views_)
        view->document_ = nullptr;
}

void CDocument::addView(CView* view) {
    if (!view || view->document_ == this)
        return;
    // Leaves the old document first, so a view is in one list at a time.
    if (view->document_)
        view->document_->removeView(view);
    views_.push_back(view);
    view->document_ = this;
}

void CDocument::removeView(CView* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
}

void CDocument::updateAllViews(CView* sender, unsigned hint, const void* object) {
    // A view may detach itself while it updates: walk a copy.
    const std::vector<CView*> views = views_;
    // The document_ test skips a view that was detached earlier in this loop but is still in the
    // copy.
    for (CView* view : views)
        if (view != sender && view->document_ == this)
            view->onUpdate(sender, hint, object);
}

} // namespace korven::gui
