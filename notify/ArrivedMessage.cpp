/*
 * Copies the library's fixed-size record into a message that owns its strings, so it can outlive
 * the record while other parts are gathered.
 */
#include "notify/ArrivedMessage.h"

#include <iterator>

#include "contracts/ISms.h"

namespace korven::notify {
namespace {

template <std::size_t N>
std::u16string fieldText(const char16_t (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length]) ++length;
    return {field, length};
}

}  // namespace

ArrivedMessage arrivedMessage(const SmsRecord& record, std::string storage, int index) {
    ArrivedMessage m;
    m.sender = fieldText(record.address);
    m.time = fieldText(record.timestamp);
    m.text = fieldText(record.text);
    m.storage = std::move(storage);
    m.index = index;
    // Left at 0 otherwise, which MessageParts::add takes as a whole message and returns at once.
    if (record.concatenated) {
        m.reference = record.reference;
        m.parts = record.parts;
        m.sequence = record.sequence;
    }
    return m;
}

}  // namespace korven::notify
