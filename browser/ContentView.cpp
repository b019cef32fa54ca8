/*
 * Shows the text of the record an update brings: a memo's title or a message's whole text.
 */
#include "browser/ContentView.h"

#include "browser/SMSDoc.h"
#include "browser/rules/MessageFolders.h"
#include "contracts/MemoEntry.h"
#include "store/CategoryTable.h"
#include "store/DownloadUi.h"
#include "store/FixedText.h"

namespace korven::browser {

CContentView::CContentView(CSMSDoc& doc, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    setPalette(p);
    doc.addView(this);
}

void CContentView::onUpdate(gui::CView*, unsigned hint, const void* object) {
    // Cleared first, so an update that brings neither leaves nothing of the previous record
    // behind.
    clear();
    if (hint != store::kHintShowItem || !object) return;
    // The casts are unchecked: the hint vouches for the type of object, and kind for the type of
    // record.
    const auto* item = static_cast<const ShownItem*>(object);
    if (item->kind == store::kKindMemos && item->record)
        setPlainText(QString::fromStdU16String(
            std::u16string(store::textOf(static_cast<const MemoEntry*>(item->record)->title))));
    if (item->kind == store::kKindMessages && item->record)
        setPlainText(QString::fromStdU16String(wholeText(*static_cast<const StoredMessage*>(item->record))));
}

} // namespace korven::browser
