#pragma once
// Writing a message: recipients with completion from the phonebook, the
// text with its live counter, the delivery-report choice, and Send or Save
// draft. The rules (counter, recipients) are window-free; this only shows
// them.
#include <QDialog>

#include "browser/rules/ComposeRules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korven::browser {

class CComposeDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Cancel, Send, SaveDraft };

    // completions: "Name <number>" of every phonebook number.
    CComposeDialog(const QStringList& completions, const Draft& draft, QWidget* parent = nullptr);

    Choice choice() const { return choice_; }
    QLineEdit* recipients() const { return to_; }
    QPlainTextEdit* text() const { return text_; }
    QLabel* counter() const { return counter_; }
    QCheckBox* report() const { return report_; }

    // What a button does; tests press them without a running dialog.
    void choose(Choice choice);

private:
    void updateCounter();

    QLineEdit* to_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* counter_ = nullptr;
    QCheckBox* report_ = nullptr;
    Choice choice_ = Choice::Cancel;
};

}  // namespace korven::browser
