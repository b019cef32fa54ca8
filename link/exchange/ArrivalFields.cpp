/*
 * Reads two lines a card sends on its own, the notice of a new message and the caller's number,
 * into typed values. Each reader checks the line's prefix first, then takes the fields in order
 * and keeps only the characters it allows.
 */
#include "link/exchange/ArrivalFields.h"

#include "link/exchange/FieldReader.h"

namespace korven::atlink {
namespace {

constexpr std::size_t kLongestNumber = 40;
constexpr std::size_t kLongestStorageName = 8;

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#'; }

}  // namespace

std::optional<int> messageIndex(std::string_view field) {
    const auto value = decimalNumber(field);
    // 1 and 65535 pass, 0 and 65536 give nothing, the same as text that isn't a number.
    if (!value || !isMessageIndex(*value)) return std::nullopt;
    return *value;
}

std::optional<NewMessageSlot> newMessageSlotOf(std::string_view line) {
    if (!line.starts_with("+CMTI:")) return std::nullopt;
    FieldReader fields(line);
    const auto storage = fields.next();
    const auto index = fields.next();
    if (!storage || !index || index->kind != Field::Kind::Bare) return std::nullopt;
    NewMessageSlot slot;
    for (char c : storage->text)
        if (c >= 'A' && c <= 'Z' && slot.storage.size() < kLongestStorageName) slot.storage += c;
    const auto value = messageIndex(index->text);
    if (!value) return std::nullopt;
    slot.index = *value;
    return slot;
}

std::string callerNumberOf(std::string_view line) {
    if (!line.starts_with("+CLIP:")) return {};
    FieldReader fields(line);
    const auto number = fields.quoted();
    std::string out;
    if (!number) return out;
    // Other characters are skipped without ending the number: "+86 138-0013" becomes "+861380013".
    for (char c : *number)
        if (isNumberChar(c) && out.size() < kLongestNumber) out += c;
    return out;
}

}  // namespace korven::atlink
