#pragma once
// What the entry editors borrow from the information window: the store, the
// card's state and components, the message boxes, and what the application
// learned of the card when the window opened.
#include <QApplication>
#include <chrono>
#include <optional>

#include "app/gui/MessageBoxService.h"
#include "browser/rules/EntryRules.h"
#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "platform/work/CardRunner.h"
#include "store/DownloadUi.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::browser {

struct EditorContext {
    store::CInfoStore* store = nullptr;
    store::CardState* card = nullptr;
    IPhonebook* phonebook = nullptr;
    IMemo* memo = nullptr;
    // Where their calls run: here, with the port held (a dialog's few
    // commands); null in tests without a card thread.
    work::CardRunner* runner = nullptr;
    template <class F>
    auto onCard(F&& call) const {
        return work::onThisThread(runner, std::forward<F>(call));
    }
    gui::MessageBoxService* boxes = nullptr;
    int simMask = 0;
    int nameLimit = 240;
    // Computer clock minus the card's.
    std::chrono::seconds clockOffset{0};

    // The link check while opening: a card that is not connected is not
    // asked (and shows no message).
    bool cardAnswersQuietly() const { return card && card->isConnected() && card->isDeviceReady(); }
    // The link check of OK: shows "数据设备无应答!" itself when it fails.
    bool cardAnswers() const { return card && card->isDeviceReady(); }
    int simCount() const { return card ? card->simCount() : 1; }
};

// The wait cursor for one scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace korven::browser
