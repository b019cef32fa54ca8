#pragma once
// What arrives from outside, as the dispatcher recognises it: a message
// stored on the card, a message delivered directly, a call. The dispatcher
// tells a listener (notifications, korvenctl monitor --exec) besides its
// own receivers; without one it behaves as it always did.
#include <string>
#include <string_view>

namespace korven {
struct SmsRecord;
}

namespace korven::dispatch {

// "+CMTI: "SM",7": where the card stored a new message.
struct StoredMessageRef {
    std::string storage;  // the card's name of the storage ("SM", "ME"), as it sent it
    int index = 0;
};

class IArrivalListener {
public:
    virtual void onStoredMessage(const StoredMessageRef& ref) = 0;
    // A "+CMT:" message as the SMS library decoded it.
    virtual void onDeliveredMessage(const SmsRecord& record) = 0;
    // RING (number empty) or "+CLIP:" (the caller's number, if it sent one).
    virtual void onIncomingCall(std::string_view number) = 0;
    virtual void onCallEnded() = 0;
    // Who sent a delivered message, for its message box; empty to show the
    // box without it.
    virtual std::u16string senderLabel(std::u16string_view address) = 0;

protected:
    ~IArrivalListener() = default;
};

}  // namespace korven::dispatch
