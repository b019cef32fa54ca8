#pragma once
// The tool bar on the bar colour, with separate normal, disabled and hot
// picture sets cut from 32 x 32 image strips.
#include <QIcon>
#include <QToolBar>
#include <vector>

namespace korven::shell {

class CSkinToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CSkinToolBar(QWidget* parent = nullptr);

    // Strips of 32 x 32 images whose RGB 232,232,232 pixels are transparent.
    // A null strip leaves that state without pictures.
    void setImageLists(const QPixmap& normal, const QPixmap& disabled, const QPixmap& hot);
    // The picture of image index for every state; null when out of range.
    QIcon imageIcon(int index) const;
    int imageCount() const { return int(normal_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPixmap> normal_, disabled_, hot_;
};

// Cuts a strip into 32 x 32 images, the mask colour made transparent.
std::vector<QPixmap> splitImageStrip(const QPixmap& strip);

} // namespace korven::shell
