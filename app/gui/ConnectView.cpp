/*
 * Starts the connection on the view's first update and draws the banner over the skinned form.
 */
#include "app/gui/ConnectView.h"

#include <QPainter>

#include "link/ConnectLogic.h"
#include "resources/Images.h"

namespace korven::gui {

CConnectView::CConnectView(link::CConnectLogic& logic, QWidget* parent) : CSkinFormView(parent), logic_(logic) {
    setObjectName(QStringLiteral("view%1").arg(kDialogId));
}

void CConnectView::onInitialUpdate() { logic_.Connect(); }

void CConnectView::paintEvent(QPaintEvent* event) {
    CSkinFormView::paintEvent(event);
    // The banner in the middle of the otherwise empty form.
    QPixmap banner = resources::banner();
    if (banner.isNull())
        return;
    QPainter p(this);
    // A form 600 wide and a banner 200 wide give x = 200; a banner larger than the form gets a
    // negative offset and is cropped on both sides.
    p.drawPixmap((width() - banner.width()) / 2, (height() - banner.height()) / 2, banner);
}

} // namespace korven::gui
