#pragma once
// A report too long for a message box (an import summary naming hundreds of
// contacts): the text in a scrolling read-only field, in a dialog that fits
// the screen, with its OK button always in reach.
#include <QString>

class QDialog;
class QWidget;

namespace korven::gui {

// Whether a message box with this text would be taller than the screen
// lets it be.
bool needsLongReportBox(const QString& text, const QWidget* parent);

// The dialog, not shown yet; the caller owns it.
QDialog* makeLongReport(QWidget* parent, const QString& caption, const QString& text, const QString& okText);
// Shows it and returns when the user closed it.
void showLongReport(QWidget* parent, const QString& caption, const QString& text, const QString& okText);

}  // namespace korven::gui
