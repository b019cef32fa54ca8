#include "cardsim/FaultRules.h"

#include <cctype>
#include <charconv>

namespace korven::cardsim {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::optional<int> positive(const std::string& word, int minimum) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < minimum) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> FaultRules::add(const std::vector<std::string>& words) {
    if (words.empty()) return "empty fault";
    FaultRule rule;
    size_t next = 1;
    if (words[0] == "fail") {
        rule.kind = FaultKind::Fail;
    } else if (words[0] == "silent") {
        rule.kind = FaultKind::Silent;
    } else if (words[0] == "delay") {
        rule.kind = FaultKind::Delay;
        auto ms = words.size() > 1 ? positive(words[1], 0) : std::nullopt;
        if (!ms) return "usage: delay MS [CMD|*] [N]";
        rule.delayMs = *ms;
        next = 2;
    } else {
        return "unknown fault " + words[0];
    }
    if (words.size() > next + 2) return "too many words";
    if (words.size() > next) {
        rule.command = words[next] == "*" ? std::string() : upper(words[next]);
        rule.remaining = rule.command.empty() ? 1 : -1;
    }
    if (words.size() > next + 1) {
        auto count = positive(words[next + 1], 1);
        if (!count) return "count must be a number above 0";
        rule.remaining = *count;
    }
    rules_.push_back(std::move(rule));
    return std::nullopt;
}

std::optional<Fault> FaultRules::take(std::string_view line) {
    const std::string command = upper(line);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (command.compare(0, it->command.size(), it->command) != 0) continue;
        Fault fault{it->kind, it->delayMs};
        if (it->remaining > 0 && --it->remaining == 0) rules_.erase(it);
        return fault;
    }
    return std::nullopt;
}

} // namespace korven::cardsim
