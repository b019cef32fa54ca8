/*
 * Builds the information window around a CSMSDoc and serves as the UI that card downloads report
 * to. The constructor creates the bars and inner views before the menus, because the menu rules
 * read them; initialUpdate is a separate call that gives the views their first update. Menu and
 * tool-bar commands run through the document's router, which lives longer than the frame, so the
 * destructor withdraws the handlers that refer to the bars. Download reports change a busy count,
 * a progress state and the first status pane. While the busy count is above zero the window is
 * disabled and refuses to close.
 */
#include "browser/SMSFrame.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "browser/CaptionBar.h"
#include "browser/CategoryView.h"
#include "browser/ContentView.h"
#include "browser/CoolBar.h"
#include "browser/SizingCursors.h"
#include "browser/InfoListView.h"
#include "browser/InfoWindowPlacement.h"
#include "browser/MessageActions.h"
#include "browser/RecentFiles.h"
#include "browser/SMSDoc.h"
#include "browser/SMSView.h"
#include "resources/Images.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/messagesIds.h"
#include "shell/SkinStatusBar.h"
#include "store/CategoryTable.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }
QString qtext(const std::u16string& s) { return QString::fromStdU16String(s); }

// The program's own picture of a command; the style's where it has none.
QIcon toolIcon(unsigned command, const QStyle* style) {
    QIcon drawn = resources::commandIcon(command);
    return drawn.isNull() ? style->standardIcon(QStyle::SP_FileIcon) : drawn;
}

// Fills nested popups by recursion and has the router watch each of them. The menu passed in is
// not watched here, so the caller does that for the top level.
void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, gui::CCommandRouter& router, QObject* owner) {
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
        } else if (item.isPopup()) {
            QMenu* sub = menu->addMenu(text(item.textId));
            fillMenu(sub, item.popup, router, owner);
            router.watchMenu(sub);
        } else {
            menu->addAction(router.makeAction(item.command, text(item.textId), owner));
        }
    }
}

// Menu 141 without what this build does not offer: memos when the calendar
// is off.
Menu prunedMenu(int calendarEnable) {
    Menu menu = loadMenu(kMenuInfoFrame);
    if (calendarEnable != 0) return menu;
    // A std::function is used because the lambda has to call itself by name. Unwanted items are
    // erased first, then the popups of the remaining ones are pruned; an item without a popup has
    // an empty list, which ends the recursion.
    std::function<void(std::vector<MenuItem>&)> prune = [&](std::vector<MenuItem>& items) {
        std::erase_if(items, [](const MenuItem& m) { return m.command == kCmdNewMemo || m.command == kCmdLoadMemos; });
        for (MenuItem& m : items) prune(m.popup);
    };
    prune(menu);
    return menu;
}

} // namespace

CSMSFrame::CSMSFrame(CSMSDoc& doc, QWidget* parent) : QMainWindow(parent), doc_(doc) {
    // Closing only hides the window; the object stays until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(text(kStrInfoSync));
    setObjectName(QStringLiteral("CSMSFrame"));
    doc_.setDownloadUi(this, this);
    // Progress can also arrive as a message. Its two integers are the step and the value, and they
    // go to the same progress method that is called directly.
    target_.setHandler(platform::kMsgProgress, [this](std::uintptr_t step, std::intptr_t value) -> std::intptr_t {
        progress(platform::ProgressStep(step), int(value));
        return 0;
    });
    // The order matters. The caption sink set in createInner writes to the status bar, the rules
    // set in createMenu dereference both bars and the view, and createMessageMenu needs the list
    // and looks up the tool bar.
    createToolBar();
    createStatusBar();
    createCategoryBar();
    createInner();
    createMenu();
    if (doc_.env().showMessages != 0) createMessageMenu();
    connect(&doc_, &gui::CDocument::commandStateChanged, &doc_.commands(), &gui::CCommandRouter::refresh);
}

CSMSFrame::~CSMSFrame() {
    // The document's router outlives the frame: its rules must not reach a
    // frame that is being taken apart.
    doc_.commands().setHandler(kCmdToggleCategoryBar, {});
    doc_.commands().setHandler(kCmdToggleContentBar, {});
    // Deleted here while the list and the frame's members still exist; children left to Qt are
    // destroyed only in the base class destructors. Without a message menu the pointer is null,
    // which delete accepts.
    delete messages_;
}

void CSMSFrame::createToolBar() {
    auto* bar = addToolBar(QStringLiteral("toolbar202"));
    // createMessageMenu finds the bar by this object name, so the two must stay the same.
    bar->setObjectName(QStringLiteral("toolbar%1").arg(kToolBarInfo));
    bar->setMovable(true);
    bar->setStyleSheet(QStringLiteral("QToolBar { background: rgb(232, 232, 232); border: 0; }"));
    bar->setIconSize(QSize(16, 16));
    gui::CCommandRouter& router = doc_.commands();
    for (const ToolBarButton& button : toolBarButtons(kToolBarInfo)) {
        if (button.command == 0) {
            bar->addSeparator();
            continue;
        }
        // Leaves out the memo button under the same condition that makes prunedMenu drop the memo
        // items.
        if (button.command == kCmdLoadMemos && doc_.env().calendarEnable == 0) continue;
        // The command number is also the string id of the button's text and tool tip.
        QAction* action = router.makeAction(button.command, text(button.command), this);
        action->setIcon(toolIcon(button.command, style()));
        action->setToolTip(text(button.command));
        bar->addAction(action);
    }
}

void CSMSFrame::createMenu() {
    gui::CCommandRouter& router = doc_.commands();
    for (const MenuItem& entry : prunedMenu(doc_.env().calendarEnable)) {
        QMenu* popup = menuBar()->addMenu(text(entry.textId));
        fillMenu(popup, entry.popup, router, this);
        router.watchMenu(popup);
        // The File menu is recognised by its first item being kCmdFileOpen. If another item were
        // put in front, the recent files would no longer appear.
        if (!entry.popup.empty() && entry.popup.front().command == kCmdFileOpen) watchRecentFiles(popup);
    }
    router.setHandler(kCmdToggleCategoryBar, [this] { toggleBar(categoryBar_); },
                      [this](gui::CommandState& s) { s.checked = categoryBar_->isVisible(); });
    // The check mark is read from the bar itself at each check, so no separate flag can go stale.
    // A category for which contentBarVisibleFor has no answer disables the command.
    router.setHandler(kCmdToggleContentBar, [this] { toggleBar(contentBar_); }, [this](gui::CommandState& s) {
        s.checked = contentBar_->isVisible();
        s.enabled = contentBarVisibleFor(view_->lastCategory()).value_or(false);
    });
    router.refresh();
}

// The files last opened or saved, "&1 path" to "&4 path", at the end of
// the File menu whenever it opens.
void CSMSFrame::watchRecentFiles(QMenu* file) {
    // The entries are rebuilt at each opening, so changes made by an open or save show up without
    // any notice to the menu. A dynamic property marks the separator and the file entries, which
    // is how the next opening tells them from the fixed items.
    connect(file, &QMenu::aboutToShow, this, [this, file] {
        // actions() returns a list by value, so removing entries from the menu does not disturb
        // the loop.
        for (QAction* a : file->actions()) {
            if (!a->property("recentFile").isValid()) continue;
            file->removeAction(a);
            // removeAction only detaches the action. Deletion waits for the event loop, in case
            // the action is still in use.
            a->deleteLater();
        }
        RecentFiles* recent = doc_.env().recent;
        const std::vector<QString> files = recent ? recent->files() : std::vector<QString>{};
        if (files.empty()) return;
        QAction* separator = file->addSeparator();
        separator->setProperty("recentFile", true);
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The number is filled in before the path, so a "%1" inside a file name is not taken
            // for a marker. The second file, /home/b.msf, becomes "&2 /home/b.msf", with 2 as its
            // access key.
            QAction* a = file->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
            a->setProperty("recentFile", true);
            // Copied for the click handler, because the files vector is gone by the time an entry
            // is chosen.
            const QString path = files[i];
            connect(a, &QAction::triggered, this, [this, path] {
                // Asks about unsaved data first, like the Open command. openFile then moves the
                // path to the front of the list, or removes it if the file no longer exists.
                if (doc_.saveModified()) doc_.openFile(path);
            });
        }
    });
}

// The message commands and loads: a menu of their own and two tool-bar
// buttons, so the other menus keep their shape.
void CSMSFrame::createMessageMenu() {
    messages_ = new CMessageActions(doc_, *list_, *this, this);
    gui::CCommandRouter& router = doc_.commands();
    struct Entry {
        unsigned command;
        unsigned textId;
    };
    // A command of 0 stands for a separator. The second id is the label, which differs from the
    // command where the menu uses a text of its own.
    static constexpr Entry kEntries[] = {{kCmdNewMessage, kStrComposeTitle},
                                         {kCmdReplyMessage, kCmdReplyMessage},
                                         {kCmdForwardMessage, kCmdForwardMessage},
                                         {0, 0},
                                         {kCmdDeleteReadMessages, kCmdDeleteReadMessages},
                                         {0, 0},
                                         {kCmdLoadMessages, kStrLoadMessages},
                                         {kCmdLoadAll, kStrLoadAll}};
    QMenu* menu = menuBar()->addMenu(text(kStrMessagesMenu));
    for (const Entry& e : kEntries) {
        if (e.command == 0) menu->addSeparator();
        else menu->addAction(router.makeAction(e.command, text(e.textId), this));
    }
    router.watchMenu(menu);
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("toolbar%1").arg(kToolBarInfo))) {
        bar->addSeparator();
        // Picked by position, separators included: 0 is the new message and 6 is the loading of
        // messages. Adding or moving a row above means adjusting these indexes.
        for (const Entry& e : {kEntries[0], kEntries[6]}) {
            QAction* action = router.makeAction(e.command, text(e.textId), this);
            action->setIcon(toolIcon(e.command, style()));
            action->setToolTip(text(e.textId));
            bar->addAction(action);
        }
    }
    router.refresh();
}

void CSMSFrame::createStatusBar() {
    statusBar_ = new shell::CSkinStatusBar(this);
    // Message pane, then the caps, num and scroll panes.
    statusBar_->setPanes({400, 40, 40, 40});
    setStatusBar(statusBar_);
}

void CSMSFrame::createCategoryBar() {
    QString title = text(kStrCategoryBar);
    if (title.isEmpty()) title = QStringLiteral("Category");
    categoryBar_ = new CCoolBar(title, this, QSize(180, 120));
    tree_ = new CCategoryView(doc_);
    categoryBar_->setView(tree_);
    addDockWidget(Qt::LeftDockWidgetArea, categoryBar_);
    // Keeps the menu's check mark right when the bar is shown or hidden by some way other than
    // toggleBar.
    connect(categoryBar_, &QDockWidget::visibilityChanged, &doc_.commands(), &gui::CCommandRouter::refresh);
}

void CSMSFrame::createInner() {
    // Qt::Widget makes this second main window an embedded widget. The content bar therefore docks
    // around the list and caption and not at the edge of the whole frame.
    inner_ = new QMainWindow(nullptr, Qt::Widget);
    inner_->setObjectName(QStringLiteral("CChildFrameWnd"));
    auto* centre = new QWidget(inner_);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = new CCaptionBar(centre);
    list_ = new CInfoListView(doc_, *this, centre);
    list_->setCaptionSink([this](const QString& caption) {
        caption_->setText(caption);
        // Pane 0 is shared with statusText, so it shows whichever of the two wrote last.
        statusBar_->setPaneText(0, caption);
    });
    layout->addWidget(caption_);
    layout->addWidget(list_);
    inner_->setCentralWidget(centre);

    contentBar_ = new CCoolBar(text(kStrContentBar), inner_, QSize(180, 80));
    content_ = new CContentView(doc_);
    contentBar_->setView(content_);
    inner_->addDockWidget(Qt::BottomDockWidgetArea, contentBar_);
    connect(contentBar_, &QDockWidget::visibilityChanged, &doc_.commands(), &gui::CCommandRouter::refresh);

    view_ = new CSMSView(inner_, contentBar_, this);
    doc_.addView(view_);
    setCentralWidget(view_);

    // The bars are sized with the program's cursors 147 and 148.
    sizingCursors_ = new SizingCursors(this);
    for (QWidget* w : std::initializer_list<QWidget*>{this, inner_, categoryBar_, contentBar_})
        sizingCursors_->watch(w);
}

void CSMSFrame::initialUpdate() {
    for (gui::CView* view : doc_.views()) view->onInitialUpdate();
    doc_.commands().refresh();
}

void CSMSFrame::placeBelow(const QWidget* mainWindow) {
    // With no window to align to, only the size is set and the position is left alone.
    if (!mainWindow) {
        resize(695, kHeight);
        return;
    }
    placeInfoWindow(*this, *mainWindow);
}

void CSMSFrame::toggleBar(QDockWidget* bar) {
    bar->setVisible(!bar->isVisible());
    doc_.commands().refresh();
}

void CSMSFrame::setBusy(bool busy) {
    // Downloads may nest (the groups inside the phonebook): count them.
    busy_ = std::max(0, busy_ + (busy ? 1 : -1));
    // Qt stacks override cursors, so one is pushed when the count goes from 0 to 1 and popped when
    // it returns to 0. For groups inside the phonebook the count runs 1, 2, 1, 0, and the wait
    // cursor stays through the inner download's end.
    if (busy && busy_ == 1) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && busy_ == 0) QApplication::restoreOverrideCursor();
    setEnabled(busy_ == 0);
}

void CSMSFrame::progress(platform::ProgressStep step, int value) {
    // Each step is applied to the stored state, and the bar is then set from the result, so
    // progress_ and not the widget holds the truth.
    progress_ = applyProgress(progress_, step, value);
    QProgressBar* bar = statusBar_->progressBar();
    // A maximum of 0 would turn a QProgressBar into a moving busy indicator, so the range is at
    // least 0 to 1.
    bar->setRange(0, std::max(progress_.maximum, 1));
    bar->setValue(progress_.position);
    bar->setVisible(progress_.visible);
}

void CSMSFrame::statusText(const std::u16string& text) { statusBar_->setPaneText(0, qtext(text)); }

void CSMSFrame::messageBox(const std::u16string& message, const std::u16string& caption, store::MessageIcon icon) {
    // With no box service the message is dropped, and the operation that sent it goes on.
    if (!doc_.env().boxes) return;
    const QString title = caption.empty() ? text(kStrAppName) : qtext(caption);
    // Shown without a loop of its own: the operation that says it goes on
    // (or ends) meanwhile, and boxes queue one behind the other.
    doc_.env().boxes->ask(this, title, qtext(message), gui::BoxButtons::Ok,
                          icon == store::MessageIcon::Warning ? gui::BoxIcon::Warning : gui::BoxIcon::None, {});
}

// The views get the address of this call's own parameter, so they must read the code during the
// update and not keep the pointer.
void CSMSFrame::updateViews(store::ViewHint hint, std::uint32_t code) { doc_.updateAllViews(nullptr, hint, &code); }

void CSMSFrame::setModified() { doc_.setModified(); }

std::uint32_t CSMSFrame::currentCategory() { return doc_.currentCategory(); }

void CSMSFrame::closeEvent(QCloseEvent* event) {
    // The busy test comes first, so no save question appears during a download. If the save is
    // cancelled or fails, the window stays open with its data, and the presets are not yet
    // written.
    if (busy_ > 0 || !doc_.saveModified()) {
        event->ignore();
        return;
    }
    doc_.onClose();
    event->accept();
    if (onClosed_) onClosed_();
}

} // namespace korven::browser
