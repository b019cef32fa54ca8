#pragma once
// The hidden system information view: it shows the application's status
// model in its ten fields (never on screen) and hands it the main
// document's hints. The model itself belongs to the application object.
#include <QWidget>
#include <map>
#include <string_view>

#include "app/gui/docview/View.h"
#include "status/StatusModel.h"

class QLabel;

namespace korven::gui {

class CMSInfoView final : public QWidget, public CView {
    Q_OBJECT
public:
    static constexpr unsigned kDialogId = 140;

    CMSInfoView(status::StatusModel& model, QWidget* parent);
    ~CMSInfoView() override;

    void onInitialUpdate() override;
    void onUpdate(CView* sender, unsigned hint, const void* object) override;

    status::StatusModel& model() { return model_; }
    // The text of a field of dialog 140 (1054 signal ... 1064 cell).
    QString fieldText(int fieldId) const;

private:
    void redisplay();

    status::StatusModel& model_;
    std::map<int, QLabel*> fields_;
};

} // namespace korven::gui
