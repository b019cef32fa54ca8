#pragma once
// The docking bars' sizing cursors: while a watched window shows Qt's own
// cursor for sizing a bar (over the separator beside a docked bar, or the
// edge of a floating one), the program's cursor 147 (left or right edge) or
// 148 (top or bottom edge) is shown instead. The window's own cursor is left
// as Qt set it, so Qt's bookkeeping of it stays right.
#include <QObject>
#include <map>

namespace korven::browser {

class SizingCursors final : public QObject {
public:
    explicit SizingCursors(QObject* parent = nullptr) : QObject(parent) {}
    ~SizingCursors() override;
    void watch(QWidget* widget);
    // The program's cursor shown now: 147, 148 or 0.
    unsigned shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void want(QObject* widget, unsigned id);
    void show(unsigned id);
    // What each watched widget's own cursor asks for now (0: nothing).
    std::map<const QObject*, unsigned> wanted_;
    unsigned shown_ = 0;
};

}  // namespace korven::browser
