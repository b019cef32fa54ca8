/*
 * Lets the user send a USSD code, read the answer and reply to it. Sending, port data, timer ticks
 * and cancelling go to session_ first, and showState then redraws the widgets from it. Codes and
 * replies both pass through sendText. Incoming bytes reach the session when the dialog's owner
 * calls onPortData. Without a port there is no session, and the controls stay disabled apart from
 * Close.
 */
#include "app/gui/UssdDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "resources/StringTable.h"
#include "resources/rows/ussdIds.h"

namespace korven::gui {
namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

constexpr int kTickMs = 200;

}  // namespace

CUssdDialog::CUssdDialog(IPort* port, QWidget* parent, std::chrono::milliseconds answerWait) : QDialog(parent) {
    setObjectName(QStringLiteral("ussdDialog"));
    setWindowTitle(text(resources::kUssdTitle));
    if (port) {
        link_ = std::make_unique<ussd::PortUssdLink>(*port);
        // The session is built on *link_, so the link must exist first. link_ is also declared
        // before session_, so it is destroyed after it.
        session_ = std::make_unique<ussd::UssdSession>(*link_, answerWait);
    }
    auto* grid = new QGridLayout(this);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("code"));
    code_->setPlaceholderText(QStringLiteral("*100#"));
    send_ = new QPushButton(text(resources::kUssdSend), this);
    send_->setObjectName(QStringLiteral("send"));
    send_->setDefault(true);
    answer_ = new QPlainTextEdit(this);
    answer_->setObjectName(QStringLiteral("answer"));
    answer_->setReadOnly(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    replyLabel_ = new QLabel(text(resources::kUssdReplyLabel), this);
    reply_ = new QLineEdit(this);
    reply_->setObjectName(QStringLiteral("reply"));
    replyButton_ = new QPushButton(text(resources::kUssdReply), this);
    replyButton_->setObjectName(QStringLiteral("replyButton"));
    end_ = new QPushButton(text(resources::kUssdEndSession), this);
    end_->setObjectName(QStringLiteral("endSession"));
    auto* close = new QPushButton(text(resources::kUssdClose), this);

    grid->addWidget(new QLabel(text(resources::kUssdCodeLabel), this), 0, 0);
    grid->addWidget(code_, 0, 1);
    grid->addWidget(send_, 0, 2);
    grid->addWidget(new QLabel(text(resources::kUssdAnswerLabel), this), 1, 0, 1, 3);
    grid->addWidget(answer_, 2, 0, 1, 3);
    grid->addWidget(replyLabel_, 3, 0);
    grid->addWidget(reply_, 3, 1);
    grid->addWidget(replyButton_, 3, 2);
    grid->addWidget(status_, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(end_);
    buttons->addWidget(close);
    grid->addLayout(buttons, 5, 0, 1, 3);
    resize(420, 320);

    deadline_ = new QTimer(this);
    deadline_->setInterval(kTickMs);
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (session_) session_->tick(ussd::UssdSession::Clock::now());
        showState();
    });
    connect(send_, &QPushButton::clicked, this, [this] {
        const QString code = code_->text().trimmed();
        if (!ussd::isUssdCode(code.toStdU16String())) {
            // showState is not called here, as it would overwrite this hint with the session's own
            // outcome text.
            status_->setText(text(resources::kUssdNotACode));
            return;
        }
        sendText(code);
    });
    // click() does nothing on a disabled button, so Enter cannot send while showState has send_
    // disabled.
    connect(code_, &QLineEdit::returnPressed, send_, &QPushButton::click);
    // A reply goes out as typed: unlike a code, it is neither trimmed nor checked with isUssdCode.
    connect(replyButton_, &QPushButton::clicked, this, [this] { sendText(reply_->text()); });
    connect(reply_, &QLineEdit::returnPressed, replyButton_, &QPushButton::click);
    connect(end_, &QPushButton::clicked, this, [this] {
        if (session_) session_->cancel();
        showState();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    showState();
}

CUssdDialog::~CUssdDialog() = default;

void CUssdDialog::done(int result) {
    if (session_) {
        const ussd::SessionState state = session_->state();
        if (state == ussd::SessionState::Waiting || state == ussd::SessionState::ReplyWanted) session_->cancel();
        // Stops the tick timer once cancel has left Waiting; it could otherwise go on firing in
        // the hidden dialog.
        showState();
    }
    QDialog::done(result);
}

void CUssdDialog::onPortData(std::string_view bytes) {
    if (!session_) return;
    session_->onPortData(bytes);
    showState();
}

void CUssdDialog::sendText(const QString& value) {
    if (!session_) return;
    session_->send(value.toStdU16String(), ussd::UssdSession::Clock::now());
    // The field is cleared only if the session wants a reply right after the send and the outcome
    // is not BadRequest. After a BadRequest the typed text stays, so it can be corrected.
    if (session_->state() == ussd::SessionState::ReplyWanted && session_->outcome() != ussd::Outcome::BadRequest)
        reply_->clear();
    showState();
}

// Enabling, visibility and the tick timer are set from the session here, so a call that may change
// the session must be followed by this one.
void CUssdDialog::showState() {
    if (!session_) {
        for (QWidget* w : std::initializer_list<QWidget*>{code_, send_, reply_, replyButton_, end_})
            w->setEnabled(false);
        replyLabel_->hide();
        reply_->hide();
        replyButton_->hide();
        status_->setText(text(resources::kUssdNotConnected));
        return;
    }
    const ussd::SessionState state = session_->state();
    const bool waiting = state == ussd::SessionState::Waiting;
    const bool replyWanted = state == ussd::SessionState::ReplyWanted;
    // start() on a running timer begins its interval anew, so bytes arriving in quick succession
    // push the next tick back: it comes 200 ms after the last refresh.
    if (waiting) deadline_->start();
    else deadline_->stop();
    // One request at a time; a menu is answered or ended before a new code.
    code_->setEnabled(!waiting && !replyWanted);
    send_->setEnabled(!waiting && !replyWanted);
    replyLabel_->setVisible(replyWanted);
    reply_->setVisible(replyWanted);
    replyButton_->setVisible(replyWanted);
    end_->setEnabled(waiting || replyWanted);
    answer_->setPlainText(QString::fromStdU16String(session_->answer().text));
    const ussd::UssdRequest& request = session_->lastRequest();
    // An id of 0 leaves the status line empty. In a text containing %s, the request's offending
    // character takes its place: if that is #, %s becomes #.
    const unsigned id = resources::ussdOutcomeText(session_->outcome(), request.error);
    QString message = id ? text(id) : QString();
    if (message.contains(QStringLiteral("%s")))
        message.replace(QStringLiteral("%s"), QString(QChar(request.offending)));
    status_->setText(message);
}

}  // namespace korven::gui
