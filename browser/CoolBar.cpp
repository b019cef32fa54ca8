/*
 * Draws a docking bar's caption band and works its close button. Band stands in for Qt's own title
 * bar and asks the bar for title, focus and direction at each paint. The direction travels through
 * a dock feature flag, which onArea sets and vertical() reads. Mouse events that the close button
 * does not use are ignored, which hands them to QDockWidget so that the band can still drag the
 * bar.
 */
#include "browser/CoolBar.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

namespace korven::browser {
namespace {

const QColor kBand(98, 115, 156);
const QColor kFocusText(255, 255, 255);
const QColor kIdleText(85, 85, 85);

// The band: title and close button, painted as the bar's caption.
class Band final : public QWidget {
public:
    explicit Band(CCoolBar* bar) : QWidget(bar), bar_(bar) {
        // Without tracking, moves arrive only while a button is held, and the hover look would not
        // appear.
        setMouseTracking(true);
        // The band is 13 pixels across: its title font fits inside it.
        QFont f = font();
        f.setPixelSize(11);
        setFont(f);
    }

    // The same size both ways, so the band is 13 pixels across whichever way it runs; the dock
    // stretches it lengthwise.
    QSize sizeHint() const override { return {CCoolBar::kCloseButton, CCoolBar::kCloseButton}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool vertical() const { return bar_->features() & QDockWidget::DockWidgetVerticalTitleBar; }

    // At the top of a vertical band, at the right end of a horizontal one: in a band 200 wide it
    // covers x 187 to 199.
    QRect closeRect() const {
        const int s = CCoolBar::kCloseButton;
        return vertical() ? QRect(0, 0, s, s) : QRect(width() - s, 0, s, s);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kBand);
        p.setPen(bar_->holdsFocus() ? kFocusText : kIdleText);
        p.setClipRect(rect());
        if (vertical()) {
            p.save();
            // After the shift and the turn, x runs up the band and y across it, so height and
            // width change places in the rect. In a band 200 high the text starts at y 198 and has
            // 185 pixels, ending at y 13, just below the close button.
            p.translate(0, height() - 2);
            p.rotate(-90);
            p.drawText(QRect(0, 0, height() - CCoolBar::kCloseButton - 2, width()), Qt::AlignLeft | Qt::AlignVCenter,
                       bar_->windowTitle());
            p.restore();
        } else {
            p.drawText(rect().adjusted(2, 0, -CCoolBar::kCloseButton, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       bar_->windowTitle());
        }
        const QRect button = closeRect();
        // Hovering draws a raised edge, light at top left; pressing swaps the two colours for a
        // sunken one.
        if (pressed_ || hot_) {
            const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
            const QColor tl = pressed_ ? dark : light, br = pressed_ ? light : dark;
            p.setPen(tl);
            p.drawLine(button.topLeft(), button.topRight());
            p.drawLine(button.topLeft(), button.bottomLeft());
            p.setPen(br);
            p.drawLine(button.bottomLeft(), button.bottomRight());
            p.drawLine(button.topRight(), button.bottomRight());
        }
        p.setPen(QPen(Qt::white, 1.5));
        // For a button at 0,0 the cross runs between 4,4 and 9,9.
        const QRect glyph = button.adjusted(4, 4, -3, -3);
        p.drawLine(glyph.topLeft(), glyph.bottomRight());
        p.drawLine(glyph.bottomLeft(), glyph.topRight());
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const bool over = closeRect().contains(e->position().toPoint());
        const bool down = e->buttons() & Qt::LeftButton;
        // Worked out afresh at each move: sliding off with the mouse button held drops the pressed
        // look, and letting go there does not close the bar.
        const bool hot = over && !down, pressed = over && down;
        if (hot != hot_ || pressed != pressed_) {
            hot_ = hot;
            pressed_ = pressed;
            update();
        }
        e->ignore();
    }

    void leaveEvent(QEvent*) override {
        hot_ = pressed_ = false;
        update();
    }

    void mousePressEvent(QMouseEvent* e) override {
        pressed_ = closeRect().contains(e->position().toPoint());
        update();
        // A press on the close button stays accepted, so it does not begin a drag of the bar.
        if (!pressed_) e->ignore();
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        // Read before pressed_ is cleared below. Closing only hides the bar, so it can be shown
        // again.
        const bool close = pressed_ && closeRect().contains(e->position().toPoint());
        pressed_ = false;
        update();
        if (close)
            bar_->hide();
        else
            e->ignore();
    }

private:
    CCoolBar* bar_;
    bool hot_ = false;
    bool pressed_ = false;
};

} // namespace

CCoolBar::CCoolBar(const QString& title, QWidget* frame, QSize initialSize)
    : QDockWidget(title, frame), initial_(initialSize) {
    // Qt saves and restores dock positions by object name, so bars in one frame need different
    // titles.
    setObjectName(title);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setTitleBarWidget(new Band(this));
    connect(this, &QDockWidget::dockLocationChanged, this, &CCoolBar::onArea);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // Floating, the bar has neither band nor close button.
        if (titleBarWidget()) titleBarWidget()->setVisible(!floating);
    });
    // The title's colour depends on holdsFocus, and focus can move between widgets that send the
    // band no event of their own.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (titleBarWidget()) titleBarWidget()->update();
    });
}

void CCoolBar::setView(QWidget* view) {
    view->setParent(this);
    setWidget(view);
}

bool CCoolBar::holdsFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    // A widget is not its own ancestor: focus on the bar itself does not count, only on something
    // inside it.
    return focus && isAncestorOf(focus);
}

void CCoolBar::onArea(Qt::DockWidgetArea area) {
    const bool acrossFrame = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    // Starts from the present features so that closing, moving and floating stay as they were.
    QDockWidget::DockWidgetFeatures f = features();
    f.setFlag(QDockWidget::DockWidgetVerticalTitleBar, acrossFrame);
    setFeatures(f);
}

} // namespace korven::browser
