/*
 * Turns a category selection sent to the views into showing or hiding the content bar; a category
 * for which contentBarVisibleFor gives no value leaves the bar as it is.
 */
#include "browser/SMSView.h"

#include <QVBoxLayout>

#include "browser/CoolBar.h"
#include "browser/rules/ListActions.h"
#include "store/CategoryTable.h"
#include "store/DownloadUi.h"

namespace korven::browser {

CSMSView::CSMSView(QWidget* inner, CCoolBar* contentBar, QWidget* parent) : QWidget(parent), contentBar_(contentBar) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
}

void CSMSView::onUpdate(gui::CView*, unsigned hint, const void* object) {
    if (hint != store::kHintSelectCategory || !object) return;
    const std::uint32_t code = *static_cast<const std::uint32_t*>(object);
    // A repeated category changes nothing, and a code past the last one is not remembered in
    // last_.
    if (code == last_ || code > store::kLastCategoryCode) return;
    last_ = code;
    if (const std::optional<bool> visible = contentBarVisibleFor(code)) contentBar_->setVisible(*visible);
}

} // namespace korven::browser
