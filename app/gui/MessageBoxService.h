#pragma once
// Every message box of the program goes through this service, so tests put
// a recording one in its place and nothing ever blocks them.
#include <QString>
#include <memory>

class QWidget;

namespace korven::gui {

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { None, Information, Warning, Exclamation };
enum class BoxResult { Ok, Cancel, Yes, No };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual BoxResult show(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons,
                           BoxIcon icon) = 0;
};

// The real one: a modal QMessageBox whose buttons read in the selected
// language.
std::unique_ptr<MessageBoxService> makeQtMessageBoxService();

} // namespace korven::gui
