#pragma once
// A resizable docking bar with a coloured caption band and a close button:
// the category and content bars of the information window. Docked at the
// top or bottom the band runs down the left edge with upward text; docked
// at a side it runs along the top; floating there is none.
#include <QDockWidget>

namespace korven::browser {

class CCoolBar final : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kBandWidth = 12;
    static constexpr int kCloseButton = 13;

    CCoolBar(const QString& title, QWidget* frame, QSize initialSize);

    // The bar's one child view; it fills the client area.
    void setView(QWidget* view);
    QWidget* view() const { return widget(); }
    // True while the keyboard focus is inside the bar.
    bool holdsFocus() const;
    QSize sizeHint() const override { return initial_; }

private:
    void onArea(Qt::DockWidgetArea area);
    QSize initial_;
};

} // namespace korven::browser
