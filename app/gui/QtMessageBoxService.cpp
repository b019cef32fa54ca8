#include <QMessageBox>

#include "app/gui/MessageBoxService.h"

namespace korven::gui {
namespace {

class QtMessageBoxService final : public MessageBoxService {
public:
    BoxResult show(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons,
                   BoxIcon icon) override {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
        case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        }
        switch (buttons) {
        case BoxButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case BoxButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        }
        return box.exec() == QMessageBox::Ok ? BoxResult::Ok : BoxResult::Cancel;
    }
};

} // namespace

std::unique_ptr<MessageBoxService> makeQtMessageBoxService() { return std::make_unique<QtMessageBoxService>(); }

} // namespace korven::gui
