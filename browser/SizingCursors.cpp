/*
 * Filters the events of watched widgets and notes, for each, which program cursor its own cursor
 * shape calls for. Every change goes through want, which picks one cursor from the whole map, and
 * show, which alone touches the application's override cursor.
 */
#include "browser/SizingCursors.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "resources/Images.h"

namespace korven::browser {

// Takes back an override still in place, which would otherwise outlast this object.
SizingCursors::~SizingCursors() { show(0); }

void SizingCursors::watch(QWidget* widget) {
    if (widget) widget->installEventFilter(this);
}

bool SizingCursors::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::CursorChange: {
        const Qt::CursorShape shape = widget->cursor().shape();
        if (shape == Qt::SplitHCursor || shape == Qt::SizeHorCursor) want(widget, resources::kCursorSizeLeftRight);
        else if (shape == Qt::SplitVCursor || shape == Qt::SizeVerCursor) want(widget, resources::kCursorSizeUpDown);
        else want(widget, 0);
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide: want(widget, 0); break;
    default: break;
    }
    return false;
}

void SizingCursors::want(QObject* widget, unsigned id) {
    // One window's arrow must not undo the separator another one is over.
    wanted_[widget] = id;
    unsigned shown = 0;
    for (const auto& [watched, wanted] : wanted_)
        if (wanted) shown = wanted;
    show(shown);
}

void SizingCursors::show(unsigned id) {
    // Each push is matched by one pop: going from 147 to 148 restores first, then sets, so one
    // entry at most is on Qt's override stack.
    if (id == shown_) return;
    if (shown_) QApplication::restoreOverrideCursor();
    if (id) QApplication::setOverrideCursor(resources::sizingCursor(id));
    shown_ = id;
}

}  // namespace korven::browser
