#include "app/gui/MSInfoView.h"

#include <QLabel>

namespace korven::gui {

CMSInfoView::CMSInfoView(status::StatusModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("view%1").arg(kDialogId));
    for (const status::StatusField& field : status::kStatusFields) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("field%1").arg(field.fieldId));
        fields_[field.fieldId] = label;
    }
    model_.setRedisplay([this] { redisplay(); });
    hide();
}

// The model outlives the view: it must not call a view that is gone.
CMSInfoView::~CMSInfoView() { model_.setRedisplay({}); }

void CMSInfoView::onInitialUpdate() { redisplay(); }

void CMSInfoView::onUpdate(CView*, unsigned hint, const void* object) {
    // Only the three text hints carry a HintText; the model ignores the rest.
    switch (hint) {
    case status::HintSignalQuality:
    case status::HintOperator:
    case status::HintRegistration:
        model_.onUpdate(hint, static_cast<const status::HintText*>(object));
        break;
    }
}

void CMSInfoView::redisplay() {
    const status::StatusTexts& texts = model_.texts();
    for (const status::StatusField& field : status::kStatusFields)
        fields_[field.fieldId]->setText(QString::fromStdU16String(texts.*(field.text)));
}

QString CMSInfoView::fieldText(int fieldId) const {
    auto it = fields_.find(fieldId);
    return it == fields_.end() ? QString() : it->second->text();
}

} // namespace korven::gui
