#pragma once
// The caption strip at the top of the inner frame: the current category's
// caption in white on the caption blue, 26 pixels high.
#include <QColor>
#include <QWidget>

namespace korven::browser {

class CCaptionBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;

    explicit CCaptionBar(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColours(const QColor& text, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor textColour_{255, 255, 255};
    QColor background_{98, 115, 156};
};

} // namespace korven::browser
