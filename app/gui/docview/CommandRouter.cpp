/*
 * Runs commands by id and keeps their actions in step. A triggered action posts its id; the event
 * loop then calls execute, which asks state() and goes on to dispatch only if the command is
 * enabled. After the handler has run, refresh reapplies the state to the actions that still exist.
 */
#include "app/gui/docview/CommandRouter.h"

#include <QAction>
#include <QMenu>

namespace korven::gui {

unsigned commandIdOf(const QAction* action) { return action ? action->data().toUInt() : 0; }

void CCommandRouter::setHandler(unsigned id, Handler handler, UpdateRule rule) {
    entries_[id] = Entry{std::move(handler), std::move(rule)};
}

void CCommandRouter::setUpdateRule(unsigned id, UpdateRule rule) { entries_[id].rule = std::move(rule); }

QAction* CCommandRouter::makeAction(unsigned id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { post(id); });
    actions_.emplace_back(action);
    apply(action);
    return action;
}

void CCommandRouter::watchMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshMenu(menu); });
}

CommandState CCommandRouter::state(unsigned id) const {
    CommandState state;
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        state.enabled = false;
        return state;
    }
    // Enabled starts from whether there is a handler, and the rule runs last, so it may override
    // this. With a rule alone the command still cannot run, as dispatch needs a handler.
    state.enabled = bool(it->second.handler);
    if (it->second.rule)
        it->second.rule(state);
    return state;
}

bool CCommandRouter::execute(unsigned id) { return state(id).enabled && dispatch(id); }

void CCommandRouter::post(unsigned id) {
    QMetaObject::invokeMethod(
        this, [this, id] { execute(id); }, Qt::QueuedConnection);
}

bool CCommandRouter::dispatch(unsigned id) {
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.handler)
        return false;
    // Copy: the handler may replace its own entry.
    Handler handler = it->second.handler;
    handler();
    refresh();
    return true;
}

void CCommandRouter::apply(QAction* action) const {
    CommandState s = state(commandIdOf(action));
    action->setEnabled(s.enabled);
    // setChecked has no effect on an action that is not checkable, so this comes first. Once
    // checkable, an action stays so.
    action->setCheckable(s.checked || action->isCheckable());
    action->setChecked(s.checked);
}

void CCommandRouter::refresh() {
    std::erase_if(actions_, [](const QPointer<QAction>& a) { return a.isNull(); });
    for (const QPointer<QAction>& action : actions_)
        apply(action);
}

void CCommandRouter::refreshMenu(QMenu* menu) {
    // Actions without an id, such as separators, are skipped: with no entry for 0, apply would
    // disable them.
    for (QAction* action : menu->actions())
        if (commandIdOf(action) != 0)
            apply(action);
}

} // namespace korven::gui
