#pragma once
// A view of a document: told when it is first attached and whenever the
// document's state changes. Mixed into the widget that shows it.

namespace korven::gui {

class CDocument;

class CView {
public:
    virtual ~CView();

    CDocument* document() const { return document_; }
    // Runs once, after the view is attached to its document.
    virtual void onInitialUpdate() {}
    // hint 0 means "everything changed"; object is valid during the call only.
    virtual void onUpdate(CView* sender, unsigned hint, const void* object) {
        (void)sender;
        (void)hint;
        (void)object;
    }

private:
    friend class CDocument;
    CDocument* document_ = nullptr;
};

} // namespace korven::gui
