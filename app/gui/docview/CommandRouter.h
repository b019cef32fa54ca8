#pragma once
// Commands by numeric id: each id has one handler and an optional enable and
// check rule; any number of actions (menu items, tool-bar buttons) carry it.
// Rules run before a menu shows and whenever refresh() is asked for, so
// every action of an id shows the same state.
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;

namespace korven::gui {

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CommandState&)>;

    using QObject::QObject;

    // Replaces what was set for the id before. Without a rule the command is
    // enabled and unchecked.
    void setHandler(unsigned id, Handler handler, UpdateRule rule = {});
    // A rule for an id that has no handler of its own (shown, never run).
    void setUpdateRule(unsigned id, UpdateRule rule);

    // An action carrying the id; it runs the command (posted) when triggered.
    QAction* makeAction(unsigned id, const QString& text, QObject* parent);
    // Makes a menu run the rules of its actions each time it is about to show.
    void watchMenu(QMenu* menu);

    // The state the rules give now. An id with neither handler nor rule is
    // disabled, as a menu item no one answers.
    CommandState state(unsigned id) const;
    // Runs the command when it is enabled; returns whether it ran.
    bool execute(unsigned id);
    // Runs it from the loop, once the menu, button or key that chose it has
    // returned: what the command does never runs inside their handling.
    void post(unsigned id);
    // Runs the handler whatever its rule says, as a command sent to the
    // window by the program itself; returns whether there was a handler.
    bool dispatch(unsigned id);
    // Applies the rules to every action.
    void refresh();
    void refreshMenu(QMenu* menu);

private:
    struct Entry {
        Handler handler;
        UpdateRule rule;
    };
    void apply(QAction* action) const;

    std::map<unsigned, Entry> entries_;
    std::vector<QPointer<QAction>> actions_;
};

// The command id an action carries, 0 for none.
unsigned commandIdOf(const QAction* action);

} // namespace korven::gui
