/*
 * Measures and paints a pop-up menu through a proxy style instead of paint handlers in the menu
 * itself. Each menu takes the one shared style in its constructor; Qt then asks that style for
 * item sizes, margins and the painting of panel, empty area and items. Whatever the style does not
 * handle goes on to QProxyStyle. The widths given out and the offsets painted at both build on
 * kIconCell, so they must change together.
 */
#include "browser/SkinMenu.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace korven::browser {
namespace {

const QColor kBackground(232, 232, 232);
const QColor kHotFill(198, 211, 239);
const QColor kHotFrame(49, 105, 198);
const QColor kCheckFrame(126, 126, 126);
const QColor kDisabledText(128, 128, 128);
const QColor kSeparatorUpper(64, 0, 128);

class SkinMenuStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator) return {size.width(), CSkinMenu::kSeparatorHeight};
        // The item's own font is measured, since it may differ from the widget's.
        const QFontMetrics fm = item ? QFontMetrics(item->font) : option->fontMetrics;
        QString text = item ? item->text : QString();
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        // The text is measured with its accelerator but without the & marks, and one more "Ctrl+C"
        // width keeps the two parts apart. With 60 pixels of text and 40 for "Ctrl+C" the item is
        // 16 + 8 + 60 + 40 + 8 = 132 wide.
        const int accel = fm.horizontalAdvance(QStringLiteral("Ctrl+C"));
        return {CSkinMenu::kIconCell + 8 + fm.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + accel + 8,
                CSkinMenu::kItemHeight};
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin: return 1;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            p->fillRect(option->rect, kBackground);
            p->setPen(kHotFrame.darker());
            // A one-pixel pen paints drawRect one pixel wider and higher than its rectangle, hence
            // the -1 to stay inside.
            p->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        if (element == CE_MenuEmptyArea) {
            p->fillRect(option->rect, kBackground);
            return;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item) return QProxyStyle::drawControl(element, option, p, widget);
        const QRect r = item->rect;
        const bool enabled = item->state & State_Enabled;
        p->save();
        p->fillRect(r, kBackground);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            // In a separator 8 high the two lines take rows 3 and 4, with three rows free above
            // and below; they start 20 pixels in, clear of the icon column.
            const int x = r.left() + CSkinMenu::kIconCell + 4, y = r.top() + 3;
            p->setPen(kSeparatorUpper);
            p->drawLine(x, y, r.right(), y);
            p->setPen(Qt::white);
            p->drawLine(x, y + 1, r.right(), y + 1);
            p->restore();
            return;
        }
        // A disabled item under the mouse gets no highlight.
        if ((item->state & State_Selected) && enabled) {
            p->fillRect(r, kHotFill);
            p->setPen(kHotFrame);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (item->checked) {
            // The box is 18 wide and drawRect adds a pixel, so the frame covers rows 1 to 19 of
            // the item's 20.
            const QRect box(r.left() + 1, r.top() + 1, CSkinMenu::kIconCell + 2, CSkinMenu::kIconCell + 2);
            p->setPen(kCheckFrame);
            p->drawRect(box);
            p->drawText(box.translated(0, 3), Qt::AlignCenter, QStringLiteral("√"));
        }
        // "Copy", a tab and "Ctrl+C" split into a left-aligned text and a right-aligned
        // accelerator; without a tab the accelerator is empty and not drawn.
        const QString text = item->text.section(QLatin1Char('\t'), 0, 0);
        const QString accel = item->text.section(QLatin1Char('\t'), 1);
        p->setPen(enabled ? item->palette.color(QPalette::WindowText) : kDisabledText);
        const QRect textRect(r.left() + CSkinMenu::kIconCell + 8, r.top(), r.width(), r.height());
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
        if (!accel.isEmpty()) p->drawText(r.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, accel);
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            QStyleOption arrow = *option;
            // An 8-pixel square centred in the row: at height 20 it starts 6 pixels down.
            arrow.rect = QRect(r.right() - 12, r.top() + (r.height() - 8) / 2, 8, 8);
            QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, p, widget);
        }
        p->restore();
    }
};

// setStyle does not take ownership, so one style serves all the menus and is never deleted.
QStyle* skinStyle() {
    static SkinMenuStyle* style = new SkinMenuStyle();
    return style;
}

} // namespace

// Qt does not hand a widget's style on to its children, so every menu has to set it for itself.
CSkinMenu::CSkinMenu(QWidget* parent) : QMenu(parent) { setStyle(skinStyle()); }

// The new menu is a child of this one and goes with it; addMenu alone would not take ownership.
CSkinMenu* CSkinMenu::addSkinMenu(const QString& title) {
    auto* sub = new CSkinMenu(this);
    sub->setTitle(title);
    addMenu(sub);
    return sub;
}

} // namespace korven::browser
