/*
 * Shows reports too tall for the screen in a scrolling, read-only dialog. needsLongReportBox()
 * tells whether a text needs it, and the dialog's height is capped from the same half-screen
 * limit, so both follow the parent's screen.
 */
#include "app/gui/LongReportBox.h"

#include <QDialog>
#include <memory>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace korven::gui {
namespace {

QRect availableArea(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Half the screen's height at most: room for the box's own frame, buttons
// and the window manager's title bar.
int textRoom(const QWidget* parent) { return availableArea(parent).height() / 2; }

}  // namespace

// Counts line breaks, not wrapped lines; an empty text is one line. With 1080 pixels available and
// a line spacing of 20, the room is 540: 27 lines just fit, 28 need the long box.
bool needsLongReportBox(const QString& text, const QWidget* parent) {
    const QFontMetrics metrics(parent ? parent->font() : QGuiApplication::font());
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return lines * metrics.lineSpacing() > textRoom(parent);
}

// Returns the dialog unshown; the caller runs and deletes it.
QDialog* makeLongReport(QWidget* parent, const QString& caption, const QString& text, const QString& okText) {
    auto* made = new QDialog(parent);
    QDialog& dialog = *made;
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(&dialog);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(text);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    const QRect area = availableArea(parent);
    const QFontMetrics metrics(view->font());
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // Only the first line is measured; longer ones scroll sideways, as wrapping is off. On a 1920
    // by 1080 area with 20-pixel lines, a first line of 300 gives the minimum width of 420, and 28
    // lines would need 660 but get 620.
    const int width = std::min(area.width() * 3 / 4,
                               std::max(420, metrics.horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0)) + 60));
    const int height = std::min(textRoom(parent) + 80, lines * metrics.lineSpacing() + 100);
    dialog.resize(width, height);
    // Keeps the keyboard focus on the button instead of the text view.
    ok->setFocus();
    return made;
}

void showLongReport(QWidget* parent, const QString& caption, const QString& text, const QString& okText) {
    std::unique_ptr<QDialog> dialog(makeLongReport(parent, caption, text, okText));
    dialog->exec();
}

}  // namespace korven::gui
