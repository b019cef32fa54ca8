/*
 * Shows message boxes in two ways: show() runs a modal box and returns its answer, while ask()
 * queues a question and returns without waiting. One queued box is up at a time. showNext opens
 * the front question and sets open_; the box's finished signal then leads to closed(), which hands
 * over the answer and schedules the next showNext. On both paths a long message with only an OK
 * button goes to a scrolling report instead. open_ and waiting_ have no lock, so all of this
 * belongs on the UI thread.
 */
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <deque>

#include "app/gui/LongReportBox.h"
#include "app/gui/MessageBoxService.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace korven::gui {
namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

// The box with its buttons; accept is the button that answers OK or Yes.
struct Made {
    QMessageBox* box;
    QPushButton* accept;
};

Made makeBox(QWidget* parent, const QString& caption, const QString& message, BoxButtons buttons, BoxIcon icon) {
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(caption);
    box->setText(message);
    switch (icon) {
    case BoxIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case BoxIcon::Information: box->setIcon(QMessageBox::Information); break;
    case BoxIcon::Warning:
    case BoxIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    }
    // Buttons are made here so their texts come from the string table,
    // not from Qt's own translation.
    QPushButton* accept = nullptr;
    switch (buttons) {
    case BoxButtons::Ok: accept = box->addButton(text(resources::kStrButtonOk), QMessageBox::AcceptRole); break;
    case BoxButtons::OkCancel:
        accept = box->addButton(text(resources::kStrButtonOk), QMessageBox::AcceptRole);
        box->addButton(text(resources::kStrButtonCancel), QMessageBox::RejectRole);
        break;
    case BoxButtons::YesNo:
        accept = box->addButton(text(resources::kStrButtonYes), QMessageBox::YesRole);
        // No is named as the Escape button, so Escape or closing the window answers No.
        box->setEscapeButton(box->addButton(text(resources::kStrButtonNo), QMessageBox::NoRole));
        break;
    }
    box->setDefaultButton(accept);
    return {box, accept};
}

// Anything but the accept button counts as the negative answer, so a box that ended with no
// clicked button gives No or Cancel. The box must still exist here.
BoxResult answerOf(const QMessageBox& box, const QPushButton* accept, BoxButtons buttons) {
    const bool accepted = box.clickedButton() == accept;
    if (buttons == BoxButtons::YesNo) return accepted ? BoxResult::Yes : BoxResult::No;
    return accepted ? BoxResult::Ok : BoxResult::Cancel;
}

class QtMessageBoxService final : public MessageBoxService {
public:
    BoxResult show(QWidget* parent, const QString& caption, const QString& message, BoxButtons buttons,
                   BoxIcon icon) override {
        // A report longer than the screen scrolls in a box that fits it.
        if (buttons == BoxButtons::Ok && needsLongReportBox(message, parent)) {
            showLongReport(parent, caption, message, text(resources::kStrButtonOk));
            return BoxResult::Ok;
        }
        const Made made = makeBox(parent, caption, message, buttons, icon);
        // Deletes the box on return, after answerOf has read it; a box with a parent would
        // otherwise stay until the parent goes.
        std::unique_ptr<QMessageBox> owned(made.box);
        made.box->exec();
        return answerOf(*made.box, made.accept, buttons);
    }

    void ask(QWidget* parent, const QString& caption, const QString& message, BoxButtons buttons, BoxIcon icon,
             Answered answered) override {
        // hadParent is kept beside the QPointer because a null pointer alone cannot tell a
        // question asked without a parent from one whose parent has since been destroyed.
        waiting_.push_back(
            {QPointer<QWidget>(parent), parent != nullptr, caption, message, buttons, icon, std::move(answered)});
        if (!open_) showNext();
    }

    bool asking() const override { return open_ || !waiting_.empty(); }

private:
    struct Question {
        QPointer<QWidget> parent;
        bool hadParent;
        QString caption, message;
        BoxButtons buttons;
        BoxIcon icon;
        Answered answered;
    };

    // Questions whose parent was destroyed while they waited are dropped, and their answered
    // callback is not called.
    void showNext() {
        while (!waiting_.empty() && waiting_.front().hadParent && !waiting_.front().parent) waiting_.pop_front();
        if (waiting_.empty()) return;
        Question q = std::move(waiting_.front());
        waiting_.pop_front();
        open_ = true;
        if (q.buttons == BoxButtons::Ok && needsLongReportBox(q.message, q.parent)) {
            QDialog* report = makeLongReport(q.parent, q.caption, q.message, text(resources::kStrButtonOk));
            report->setAttribute(Qt::WA_DeleteOnClose);
            report->setWindowModality(q.parent ? Qt::WindowModal : Qt::ApplicationModal);
            QObject::connect(report, &QDialog::finished, report, [this, answered = std::move(q.answered)] {
                closed(answered, BoxResult::Ok);
            });
            report->show();
            return;
        }
        const Made made = makeBox(q.parent, q.caption, q.message, q.buttons, q.icon);
        made.box->setAttribute(Qt::WA_DeleteOnClose);
        made.box->setWindowModality(q.parent ? Qt::WindowModal : Qt::ApplicationModal);
        QObject::connect(
            made.box, &QMessageBox::finished, made.box,
            [this, box = made.box, accept = made.accept, buttons = q.buttons, answered = std::move(q.answered)] {
                // WA_DeleteOnClose deletes the box later, through the event loop, so its clicked
                // button can still be read while finished is handled.
                closed(answered, answerOf(*box, accept, buttons));
            });
        made.box->show();
    }

    void closed(const Answered& answered, BoxResult answer) {
        // Cleared before the callback, so an ask() made inside it opens the front question at
        // once. Example: A is answered while B waits, and the callback asks C; C is queued, B is
        // shown, and the timer below finds open_ set and does nothing.
        open_ = false;
        if (answered) answered(answer);
        // The next box after this one has gone.
        QTimer::singleShot(0, qApp, [this] {
            if (!open_) showNext();
        });
    }

    std::deque<Question> waiting_;
    bool open_ = false;
};

} // namespace

std::unique_ptr<MessageBoxService> makeQtMessageBoxService() { return std::make_unique<QtMessageBoxService>(); }

} // namespace korven::gui
