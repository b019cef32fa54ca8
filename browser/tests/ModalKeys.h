#pragma once
// Answers the modal windows a command opens as a person would: each new
// modal window (message box, file dialog) gets the next key once it is up.
// What each one said is kept for the test to check.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <vector>

namespace korven::browser::test {

class ModalKeys {
public:
    struct Seen {
        QString className;
        QString text;  // a message box's text
    };

    explicit ModalKeys(std::deque<int> keys) : keys_(std::move(keys)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(10);
    }

    const std::vector<Seen>& seen() const { return seen_; }
    bool allAnswered() const { return keys_.empty(); }

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || keys_.empty()) return;
        last_ = modal;
        Seen s{QString::fromLatin1(modal->metaObject()->className()), {}};
        if (auto* box = qobject_cast<QMessageBox*>(modal)) s.text = box->text();
        seen_.push_back(s);
        const int key = keys_.front();
        keys_.pop_front();
        QTest::keyClick(modal, static_cast<Qt::Key>(key));
    }

    std::deque<int> keys_;
    std::vector<Seen> seen_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

}  // namespace korven::browser::test
