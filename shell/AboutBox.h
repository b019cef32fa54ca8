#pragma once
// The borderless About box: program icon, title, version line and legal
// notice over the banner. A left click anywhere closes it (OK), Escape
// cancels it.
#include <QDialog>
#include <QPixmap>

#include "shell/AboutVersion.h"

namespace korven::shell {

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    CAboutBox(const QString& title, const VersionStrings& version, const QPixmap& icon, const QPixmap& banner,
              QWidget* parent = nullptr);

    QString versionLine() const { return versionLine_; }
    QString legalNotice() const { return legal_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString title_;
    QString versionLine_;
    QString legal_;
    QPixmap icon_;
    QPixmap banner_;
};

} // namespace korven::shell
