#pragma once
// Every message box of the program goes through this service, so tests put
// a recording one in its place and nothing ever blocks them.
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace korven::gui {

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { None, Information, Warning, Exclamation };
enum class BoxResult { Ok, Cancel, Yes, No };

class MessageBoxService {
public:
    using Answered = std::function<void(BoxResult)>;

    virtual ~MessageBoxService() = default;
    // Modal, and waits for the answer: only where no card work can be
    // waiting (start-up, the window's own closing).
    virtual BoxResult show(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons,
                           BoxIcon icon) = 0;
    // Modal to parent's window but returns at once; answered (may be empty)
    // runs when the user has answered. Boxes asked while one is open wait
    // behind it, so they never stack.
    virtual void ask(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons, BoxIcon icon,
                     Answered answered) {
        const BoxResult r = show(parent, caption, text, buttons, icon);
        const Answered call = std::move(answered);
        if (call) call(r);
    }
    // Whether a box is open or waiting.
    virtual bool asking() const { return false; }
};

// The real one: a modal QMessageBox whose buttons read in the selected
// language.
std::unique_ptr<MessageBoxService> makeQtMessageBoxService();

} // namespace korven::gui
