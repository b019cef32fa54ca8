#pragma once
// The owner-drawn pop-up menu of the information list: light-grey items 20
// pixels high, separators 8, a blue frame under the mouse, grey disabled
// text and a framed check mark.
#include <QMenu>

namespace korven::browser {

class CSkinMenu final : public QMenu {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 20;
    static constexpr int kSeparatorHeight = 8;
    static constexpr int kIconCell = 16;

    explicit CSkinMenu(QWidget* parent = nullptr);
    // Sub-menus made through here draw the same way.
    CSkinMenu* addSkinMenu(const QString& title);
};

} // namespace korven::browser
