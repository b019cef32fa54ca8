#pragma once
// CSkinEdit: the program's edit field. It frames itself black while hovered
// or focused and keeps wide text to half its limit (WideTextLimit).
#include <QLineEdit>

#include "shell/WideTextLimit.h"

namespace korven::shell {

class CSkinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CSkinEdit(QWidget* parent = nullptr);

    // The control's limit of n characters, halved for wide text.
    void setLimit(int n);
    int limit() const { return rule_.limit(); }
    // 0: the standard border (the memo title); 1: the field's own frame.
    void setFrameFlag(bool own);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTextChanged(const QString& text);

    WideTextLimit rule_;
    bool ownFrame_ = true;
    bool hovered_ = false;
    bool replacing_ = false;
};

}  // namespace korven::shell
