#pragma once
// A desktop notice (a new message, a call, the message storage nearly full)
// and what shows it: the desktop's notification service, the tray icon's
// balloon, or a recording double in the tests.
#include <functional>
#include <string>

namespace korven::notify {

enum class NoticeKind { Message, Call, StorageNearlyFull };

struct Notice {
    NoticeKind kind = NoticeKind::Message;
    std::u16string title;
    std::u16string body;  // plain text, never markup
    // The stored message a click opens: the card's storage name and index
    // (index 0: a message that was not stored).
    std::string storage;
    int index = 0;
};

class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows the notice; a call's notice replaces the one the same call
    // showed before where the service can.
    virtual void show(const Notice& notice) = 0;
    // Runs with the notice the user clicked.
    void setClickHandler(std::function<void(const Notice&)> handler) { m_onClick = std::move(handler); }

protected:
    void clicked(const Notice& notice) {
        if (m_onClick) m_onClick(notice);
    }

private:
    std::function<void(const Notice&)> m_onClick;
};

}  // namespace korven::notify
