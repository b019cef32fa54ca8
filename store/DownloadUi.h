#pragma once
// What the card downloads need of the information window and of the
// application: the window (frame, views, document flag) implements
// DownloadUi, the application's card state implements CardState. Tests and
// korvenctl record or print them.
#include <cstdint>
#include <string>

#include "platform/Messages.h"

namespace korven::platform { class MessageTarget; }

namespace korven::store {

enum class MessageIcon { None, Warning };

// Document update hints of the information window.
enum ViewHint : unsigned {
    kHintSelectCategory = 1625,
    kHintShowItem = 1626,
    kHintRebuildCategories = 1628,
};

class DownloadUi {
public:
    // Wait cursor and disabled frame while busy; back to normal after.
    virtual void setBusy(bool busy) = 0;
    // The frame's progress bar (message 1627).
    virtual void progress(platform::ProgressStep step, int value) = 0;
    virtual void statusText(const std::u16string& text) = 0;
    // An empty caption means the application's own.
    virtual void messageBox(const std::u16string& text, const std::u16string& caption, MessageIcon icon) = 0;
    virtual void updateViews(ViewHint hint, std::uint32_t code) = 0;
    virtual void setModified() = 0;
    virtual std::uint32_t currentCategory() = 0;
    // Where the SMS library posts its list progress; may be null.
    virtual platform::MessageTarget* progressTarget() = 0;

protected:
    ~DownloadUi() = default;
};

class CardState {
public:
    // The application's is-device-ready check (it shows its own message).
    virtual bool isDeviceReady() = 0;
    // The connected flag: false as soon as the card has gone.
    virtual bool isConnected() = 0;
    virtual bool isSimSlotAvailable(int slot) = 0;
    virtual int simCount() = 0;
    virtual int mmiVersion() = 0;

protected:
    ~CardState() = default;
};

} // namespace korven::store
