/*
 * Builds a form from a draft, recounts the text at each change and closes with a recorded choice.
 * The buttons all go through choose, which ends the dialog; the caller can then read the choice
 * and the fields. Send and Save draft both accept, so the dialog's result code alone does not tell
 * them apart.
 */
#include "browser/ComposeDialog.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/messagesIds.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

QString tr16(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

}  // namespace

CComposeDialog::CComposeDialog(const QStringList& completions, const Draft& draft, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CComposeDialog"));
    setWindowTitle(tr16(kStrComposeTitle));
    to_ = new QLineEdit(QString::fromStdU16String(draft.recipients), this);
    auto* completer = new QCompleter(completions, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in an entry, so digits from the middle of a number find it as well as the
    // start of a name.
    completer->setFilterMode(Qt::MatchContains);
    to_->setCompleter(completer);
    text_ = new QPlainTextEdit(QString::fromStdU16String(draft.text), this);
    counter_ = new QLabel(this);
    report_ = new QCheckBox(tr16(kStrComposeReport), this);

    auto* form = new QFormLayout;
    form->addRow(tr16(kStrComposeTo), to_);
    form->addRow(tr16(kStrComposeText), text_);
    form->addRow(QString(), counter_);
    form->addRow(QString(), report_);

    // Each button is connected on its own below: a button with ActionRole makes the box emit
    // neither accepted nor rejected.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(tr16(kStrComposeSend), QDialogButtonBox::AcceptRole);
    QPushButton* save = buttons->addButton(tr16(kStrComposeSaveDraft), QDialogButtonBox::ActionRole);
    QPushButton* cancel = buttons->addButton(tr16(kStrButtonCancel), QDialogButtonBox::RejectRole);
    send->setDefault(true);
    connect(send, &QPushButton::clicked, this, [this] { choose(Choice::Send); });
    connect(save, &QPushButton::clicked, this, [this] { choose(Choice::SaveDraft); });
    connect(cancel, &QPushButton::clicked, this, [this] { choose(Choice::Cancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { updateCounter(); });
    // The draft's text was set before the connect above, so the first count has to be asked for
    // here.
    updateCounter();
    resize(420, 300);
}

void CComposeDialog::choose(Choice choice) {
    // Stored before the dialog ends, because handlers of its finished signals may already read it.
    // Closing by Escape never comes through here and leaves the initial Cancel.
    choice_ = choice;
    if (choice == Choice::Cancel) reject();
    else accept();
}

void CComposeDialog::updateCounter() {
    const MessageCount count = countMessage(text_->toPlainText().toStdU16String());
    counter_->setText(QString::fromStdU16String(counterText(count, resources::string(kStrMessageCounter),
                                                            resources::string(kStrAlphabetGsm),
                                                            resources::string(kStrAlphabetUcs2))));
}

}  // namespace korven::browser
