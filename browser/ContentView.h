#pragma once
// The read-only content pane in the content bar: the title of the memo
// selected in the list; empty otherwise.
#include <QPlainTextEdit>

#include "app/gui/docview/View.h"

namespace korven::browser {

class CSMSDoc;

class CContentView final : public QPlainTextEdit, public gui::CView {
    Q_OBJECT
public:
    explicit CContentView(CSMSDoc& doc, QWidget* parent = nullptr);
    void onUpdate(gui::CView* sender, unsigned hint, const void* object) override;
};

} // namespace korven::browser
