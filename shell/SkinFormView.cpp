/*
 * Gives a form one light grey for window, button and input backgrounds through its palette, which
 * child widgets inherit unless they set their own.
 */
#include "shell/SkinFormView.h"

#include <QPalette>

namespace korven::shell {

CSkinFormView::CSkinFormView(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    const QColor background(240, 240, 240);
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Button, background);
    pal.setColor(QPalette::Base, background);
    setPalette(pal);
    // A plain child widget does not paint its Window colour unless this is on.
    setAutoFillBackground(true);
}

} // namespace korven::shell
