#pragma once
// The status bar that draws its own panes: coloured texts, white pane
// frames, one icon and a centred progress bar. QStatusBar::showMessage is
// never used, since it paints over the panes.
#include <QPixmap>
#include <QStatusBar>
#include <QString>
#include <vector>

class QProgressBar;

namespace korven::shell {

class CSkinStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kProgressId = 59648;

    explicit CSkinStatusBar(QWidget* parent = nullptr);

    // Fixed pane widths in pixels; every colour starts at 0 (black).
    void setPanes(const std::vector<int>& widths);
    // The width a pane needs to show text whole, in the bar's font.
    int textWidth(const QString& text) const;
    static constexpr int kPaneGap = 2;
    int paneCount() const { return int(panes_.size()); }
    // colour: 0x00BBGGRR, 0 = black. Stored; drawn at the next paint.
    void setPaneColour(int index, quint32 colour);
    void setPaneText(int index, const QString& text);
    void setPaneDisabled(int index, bool disabled);
    QString paneText(int index) const;
    quint32 paneColour(int index) const;
    QRect paneRect(int index) const;
    // The whole text of the pane under pos when it does not fit its pane;
    // empty otherwise.
    QString clippedTextAt(const QPoint& pos) const;

    // The icon is drawn at the top-left corner of its pane, 32 x 32.
    void setIcon(int paneIndex, const QPixmap& icon);
    QProgressBar* progressBar() const { return progress_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pane {
        int width = 0;
        QString text;
        quint32 colour = 0;
        bool disabled = false;
    };
    bool validPane(int index) const { return index >= 0 && index < int(panes_.size()); }

    std::vector<Pane> panes_;
    int iconPane_ = 4;
    QPixmap icon_;
    QProgressBar* progress_;
};

// 0x00BBGGRR as used by the pane services, to a Qt colour.
QColor colourFromRgb(quint32 colour);

} // namespace korven::shell
