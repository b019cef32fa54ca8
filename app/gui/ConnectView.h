#pragma once
// The connection view, the main window's first view: its first update finds
// and connects the card through the connection logic.
#include "app/gui/docview/View.h"
#include "shell/SkinFormView.h"

namespace korven::link {
class CConnectLogic;
}

namespace korven::gui {

class CConnectView final : public shell::CSkinFormView, public CView {
    Q_OBJECT
public:
    static constexpr unsigned kDialogId = 153;

    CConnectView(link::CConnectLogic& logic, QWidget* parent);
    void onInitialUpdate() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    link::CConnectLogic& logic_;
};

} // namespace korven::gui
