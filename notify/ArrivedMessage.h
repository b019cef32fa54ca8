#pragma once
// A new message as notifications and korvenctl monitor --exec see it.
#include <string>

namespace korven {
struct SmsRecord;
}

namespace korven::notify {

struct ArrivedMessage {
    std::u16string sender;  // the originator's number as the card gave it
    std::u16string time;  // "yy-MM-dd hh:mm:ss", the service centre's
    std::u16string text;
    std::string storage;  // "SM", "ME", ...; empty for a message delivered directly
    int index = 0;  // its index there; 0 when not stored
    bool read = true;  // false when the stored message could not be read
    // A part of a long message: its reference, count and number (from 1);
    // parts 0 for a whole message.
    int reference = 0;
    int parts = 0;
    int sequence = 0;
};

// The record's fields, each taken up to its zero and never past its field.
ArrivedMessage arrivedMessage(const SmsRecord& record, std::string storage, int index);

}  // namespace korven::notify
