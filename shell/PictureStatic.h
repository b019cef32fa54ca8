#pragma once
// The picture panel at the end of the main tool bar: a sunken frame that
// shows bitmap 166, one row shorter than the bitmap and as wide as itself.
#include <QFrame>
#include <QPixmap>

namespace korven::shell {

class CPictureStatic : public QFrame {
    Q_OBJECT
public:
    explicit CPictureStatic(const QPixmap& picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace korven::shell
