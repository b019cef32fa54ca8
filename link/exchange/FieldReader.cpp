/*
 * Cuts one line of text into comma-separated fields, working through rest_, the part not yet read.
 * next() takes a field off its front, and number(), quoted() and skip() all go through it, so a
 * field of the wrong kind is used up as well. Field texts are views into the caller's line, which
 * must outlive them.
 */
#include "link/exchange/FieldReader.h"

#include <cctype>

namespace korven::atlink {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// Nine digits reach 999999999 at most, which fits a 32-bit integer with either sign, so
// decimalNumber needs no overflow check.
constexpr int kLongestNumber = 9;

}  // namespace

std::optional<std::int32_t> decimalNumber(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign leaves nothing and is refused. Leading zeros count towards the nine digits.
    if (text.empty() || text.size() > kLongestNumber) return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

FieldReader::FieldReader(std::string_view line) : rest_(trimmed(line)) {
    if (!rest_.empty() && (rest_.front() == '+' || rest_.front() == '^')) {
        const auto colon = rest_.find(':');
        std::size_t nameEnd = 1;
        while (nameEnd < rest_.size() && (std::isalnum(static_cast<unsigned char>(rest_[nameEnd])) != 0)) ++nameEnd;
        // In "+CMTI: 7" both positions are 5, so six characters go. "+8613" has no colon and keeps
        // its plus, as does a line with anything but letters and digits before the colon.
        if (colon == nameEnd) rest_.remove_prefix(colon + 1);
    }
    rest_ = trimmed(rest_);
}

std::optional<Field> FieldReader::next() {
    if (rest_.empty()) {
        // "7," gives the number, then one empty field, then nullopt.
        if (!trailingEmpty_) return std::nullopt;
        trailingEmpty_ = false;
        return Field{};
    }
    Field field;
    std::size_t end = 0;  // where the field's own text ends in rest_
    if (rest_.front() == '"') {
        const auto close = rest_.find('"', 1);
        field.kind = Field::Kind::Quoted;
        field.text = rest_.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        field.closed = close != std::string_view::npos;
        end = close == std::string_view::npos ? rest_.size() : close + 1;
    } else if (rest_.front() == '(') {
        int depth = 0;
        bool inQuotes = false;
        // Nested lists stay inside the text, and a parenthesis within quotes does not change the
        // depth. For "(0-3),1" the loop stops with end at 4, which makes the text "0-3".
        for (; end < rest_.size(); ++end) {
            const char c = rest_[end];
            if (c == '"') inQuotes = !inQuotes;
            if (inQuotes) continue;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) break;
        }
        field.kind = Field::Kind::List;
        field.closed = end != rest_.size();
        field.text = rest_.substr(1, end == rest_.size() ? std::string_view::npos : end - 1);
        end = end == rest_.size() ? end : end + 1;
    } else {
        end = rest_.find(',');
        if (end == std::string_view::npos) end = rest_.size();
        field.text = trimmed(rest_.substr(0, end));
        field.kind = field.text.empty() ? Field::Kind::Empty : Field::Kind::Bare;
    }
    // Whatever stands between the field and its comma is not another field.
    const auto comma = rest_.find(',', end);
    if (comma == std::string_view::npos) {
        rest_ = {};
    } else {
        rest_ = trimmed(rest_.substr(comma + 1));
        trailingEmpty_ = rest_.empty();
    }
    return field;
}

std::optional<std::int32_t> FieldReader::number() {
    const auto field = next();
    if (!field || field->kind != Field::Kind::Bare) return std::nullopt;
    return decimalNumber(field->text);
}

std::optional<std::string_view> FieldReader::quoted() {
    const auto field = next();
    if (!field || field->kind != Field::Kind::Quoted) return std::nullopt;
    return field->text;
}

void FieldReader::skip(int count) {
    // An empty field counts as one. Past the last field next() keeps returning nullopt, so too
    // large a count just leaves the reader at its end.
    for (int i = 0; i < count; ++i) next();
}

}  // namespace korven::atlink
