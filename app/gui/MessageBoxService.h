#pragma once
// Every message box of the program goes through this service, so tests put
// a recording one in its place and nothing ever blocks them.
#include <QString>
#include <memory>

class QWidget;

namespace korven::gui {

enum class BoxButtons { Ok, OkCancel };
enum class BoxIcon { None, Information, Warning };
enum class BoxResult { Ok, Cancel };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual BoxResult show(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons,
                           BoxIcon icon) = 0;
};

// The real one: a modal QMessageBox.
std::unique_ptr<MessageBoxService> makeQtMessageBoxService();

} // namespace korven::gui
