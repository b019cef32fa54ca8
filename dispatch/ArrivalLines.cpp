#include "dispatch/ArrivalLines.h"

namespace korven::dispatch {
namespace {

std::string_view afterPrefix(std::string_view line, std::string_view prefix) {
    const auto at = line.find(prefix);
    return at == std::string_view::npos ? std::string_view() : line.substr(at + prefix.size());
}

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#'; }

constexpr std::size_t kLongestNumber = 40;
constexpr std::size_t kLongestStorageName = 8;

}  // namespace

std::optional<StoredMessageRef> storedMessageRef(std::string_view line) {
    std::string_view rest = afterPrefix(line, "+CMTI:");
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    StoredMessageRef ref;
    for (char c : rest.substr(0, comma)) {
        if (c >= 'A' && c <= 'Z' && ref.storage.size() < kLongestStorageName) ref.storage += c;
    }
    long index = 0;
    bool digits = false;
    for (char c : rest.substr(comma + 1)) {
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') break;
        index = index * 10 + (c - '0');
        digits = true;
        if (index > 65535) return std::nullopt;
    }
    if (!digits || index == 0) return std::nullopt;
    ref.index = static_cast<int>(index);
    return ref;
}

std::string callerNumber(std::string_view line) {
    std::string_view rest = afterPrefix(line, "+CLIP:");
    const auto open = rest.find('"');
    if (open == std::string_view::npos) return {};
    rest.remove_prefix(open + 1);
    std::string number;
    for (char c : rest.substr(0, rest.find('"'))) {
        if (isNumberChar(c) && number.size() < kLongestNumber) number += c;
    }
    return number;
}

}  // namespace korven::dispatch
