#pragma once
// Shared by the GUI tests: one QApplication, a recording message-box
// service and a wait that keeps the event loop running.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <vector>

#include "app/gui/MessageBoxService.h"

namespace korven::gui::test {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "korven_gui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may already be gone at exit.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct ShownBox {
    QString caption;
    QString text;
    BoxButtons buttons;
    BoxIcon icon;
};

// Records every box and answers with the next queued answer (OK, or Yes
// for a Yes/No box, when none).
class RecordingBoxes final : public MessageBoxService {
public:
    BoxResult show(QWidget*, const QString& caption, const QString& text, BoxButtons buttons, BoxIcon icon) override {
        shown.push_back({caption, text, buttons, icon});
        if (answers.empty())
            return buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
        BoxResult answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<ShownBox> shown;
    std::vector<BoxResult> answers;
};

// Runs the event loop until pred holds or ms pass; returns pred().
inline bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

} // namespace korven::gui::test
