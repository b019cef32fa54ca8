#pragma once
// The service menu's USSD dialog: a code, the network's answer, a reply
// when the network asks for one, and the end of the session. The dialogue
// itself is ussd::UssdSession; this only shows it.
#include <QDialog>
#include <chrono>
#include <memory>
#include <string_view>

#include "ussd/UssdSession.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace korven {
class IPort;
}

namespace korven::gui {

class CUssdDialog final : public QDialog {
    Q_OBJECT
public:
    // port: the card's main port while connected, else null. answerWait:
    // how long the network may take before the request is cancelled.
    CUssdDialog(IPort* port, QWidget* parent, std::chrono::milliseconds answerWait = ussd::UssdSession::kDefaultWait);
    ~CUssdDialog() override;

    // The card's unsolicited bytes (message 1226), as they arrive.
    void onPortData(std::string_view bytes);

    QLineEdit* codeField() const { return code_; }
    QLineEdit* replyField() const { return reply_; }
    QPlainTextEdit* answerView() const { return answer_; }
    QLabel* statusLabel() const { return status_; }

protected:
    // Closing (its button, Escape, the window's own close) ends an open
    // session: the network would otherwise keep waiting for a menu answer
    // and take the next code as one.
    void done(int result) override;

private:
    void sendText(const QString& text);
    void showState();

    std::unique_ptr<ussd::PortUssdLink> link_;
    std::unique_ptr<ussd::UssdSession> session_;
    QLineEdit* code_ = nullptr;
    QPushButton* send_ = nullptr;
    QPlainTextEdit* answer_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* replyLabel_ = nullptr;
    QLineEdit* reply_ = nullptr;
    QPushButton* replyButton_ = nullptr;
    QPushButton* end_ = nullptr;
    QTimer* deadline_ = nullptr;
};

}  // namespace korven::gui
