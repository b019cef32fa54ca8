/*
 * Command handlers and update rules share a few flags here: a handler or setSyncEnabled() changes
 * them and emits commandStateChanged, and the rule turns them into the enabled and checked state.
 */
#include "app/gui/FerrolinkDoc.h"

#include <QWidget>

#include "app/gui/InfoWindowHost.h"
#include "app/gui/docview/CommandRouter.h"
#include "resources/MenuData.h"

namespace korven::gui {

using namespace korven::resources;

CFerrolinkDoc::CFerrolinkDoc(QObject* parent) : CDocument(parent) {}

void CFerrolinkDoc::registerCommands(CCommandRouter& router) {
    router.setHandler(kCmdInfoSync, [this] { onInfoSync(); }, [this](CommandState& s) {
        // The window can also go by its own close, without this command; the check is dropped here
        // so that the next open toggles it from 0 to 1.
        if (!host_ || !host_->window())
            syncChecked_ = 0;
        s.enabled = syncEnabled_ == 1;
        s.checked = syncChecked_ == 1;
    });
    router.setHandler(kCmdHelpAbout, [this] {
        if (openAbout_)
            openAbout_();
    });
    router.setUpdateRule(kCmdDisconnectDialUp, [](CommandState& s) { s.enabled = false; });
}

void CFerrolinkDoc::setSyncEnabled(int state) {
    if (syncEnabled_ == state)
        return;
    syncEnabled_ = state;
    emit commandStateChanged();
}

void CFerrolinkDoc::onInfoSync() {
    QWidget* window = host_ ? host_->window() : nullptr;
    if (window) {
        if (infoWindowHidden_ == 1)
            window->show();
        else
            window->hide();
    } else {
        // Flags change only for a window that really opened: a failed open
        // must not leave the command checked.
        if (!host_ || !host_->open())
            return;
        // Preset for the toggles below: 1 becomes 0 (shown) while the check goes from 0 to 1, so
        // the next call hides the window.
        infoWindowHidden_ = 1;
    }
    infoWindowHidden_ = !infoWindowHidden_;
    syncChecked_ = !syncChecked_;
    emit commandStateChanged();
}

} // namespace korven::gui
