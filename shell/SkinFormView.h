#pragma once
// Base of the program's form views: everything on RGB 240, 240, 240.
#include <QWidget>

namespace korven::shell {

class CSkinFormView : public QWidget {
    Q_OBJECT
public:
    explicit CSkinFormView(QWidget* parent = nullptr);
};

} // namespace korven::shell
