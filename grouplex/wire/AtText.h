#pragma once
// Small text helpers for AT command lines and information responses.
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/exchange/FieldReader.h"

namespace korven::mmi {

// Removes prefix from text when text starts with it, ignoring ASCII case.
inline bool consumePrefix(std::string_view& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// A whole decimal integer (optional leading '-'); nullopt otherwise.
inline std::optional<int> parseInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct AtArg {
    std::string text;     // without quotes
    bool quoted = false;
};

// Splits "1,\"a,b\",129" at commas outside quotes and parentheses, by the
// card link's one field reader; a list keeps its parentheses. An
// unterminated quote gives nullopt.
inline std::optional<std::vector<AtArg>> splitArgs(std::string_view text) {
    std::vector<AtArg> args;
    atlink::FieldReader fields(text);
    while (auto field = fields.next()) {
        if (!field->closed && field->kind == atlink::Field::Kind::Quoted) return std::nullopt;
        AtArg arg;
        arg.quoted = field->kind == atlink::Field::Kind::Quoted;
        arg.text = field->kind == atlink::Field::Kind::List
                       ? "(" + std::string(field->text) + (field->closed ? ")" : "")
                       : std::string(field->text);
        args.push_back(std::move(arg));
    }
    if (args.empty()) args.emplace_back();
    return args;
}

} // namespace korven::mmi
