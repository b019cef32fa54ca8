#include <QMessageBox>
#include <QPushButton>

#include "app/gui/LongReportBox.h"
#include "app/gui/MessageBoxService.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace korven::gui {
namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

class QtMessageBoxService final : public MessageBoxService {
public:
    BoxResult show(QWidget* parent, const QString& caption, const QString& message, BoxButtons buttons,
                   BoxIcon icon) override {
        // A report longer than the screen scrolls in a box that fits it.
        if (buttons == BoxButtons::Ok && needsLongReportBox(message, parent)) {
            showLongReport(parent, caption, message, text(resources::kStrButtonOk));
            return BoxResult::Ok;
        }
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(message);
        switch (icon) {
        case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
        case BoxIcon::Warning:
        case BoxIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        }
        // Buttons are made here so their texts come from the string table,
        // not from Qt's own translation.
        QPushButton* accept = nullptr;
        switch (buttons) {
        case BoxButtons::Ok: accept = box.addButton(text(resources::kStrButtonOk), QMessageBox::AcceptRole); break;
        case BoxButtons::OkCancel:
            accept = box.addButton(text(resources::kStrButtonOk), QMessageBox::AcceptRole);
            box.addButton(text(resources::kStrButtonCancel), QMessageBox::RejectRole);
            break;
        case BoxButtons::YesNo:
            accept = box.addButton(text(resources::kStrButtonYes), QMessageBox::YesRole);
            box.setEscapeButton(box.addButton(text(resources::kStrButtonNo), QMessageBox::NoRole));
            break;
        }
        box.setDefaultButton(accept);
        box.exec();
        const bool accepted = box.clickedButton() == accept;
        if (buttons == BoxButtons::YesNo) return accepted ? BoxResult::Yes : BoxResult::No;
        return accepted ? BoxResult::Ok : BoxResult::Cancel;
    }
};

} // namespace

std::unique_ptr<MessageBoxService> makeQtMessageBoxService() { return std::make_unique<QtMessageBoxService>(); }

} // namespace korven::gui
