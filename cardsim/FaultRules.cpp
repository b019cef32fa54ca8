/*
 * Keeps an ordered list of fault rules and picks the one that applies to a command line. Control
 * words are parsed into a rule and appended; a lookup walks the list from the front, copies out
 * the first match and uses up one of its counted uses. Both sides are upper-cased, so matching
 * ignores case.
 */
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

// The whole word must be a number: "5x" leaves end short of the word's end, and a value too large
// for int sets ec.
std::optional<int> positive(const std::string& word, int minimum) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < minimum) return std::nullopt;
    return value;
}

struct KindName {
    std::string_view word;
    FaultKind kind;
};

constexpr KindName kKinds[] = {
    {"fail", FaultKind::Fail},   {"silent", FaultKind::Silent},     {"delay", FaultKind::Delay},
    {"drip", FaultKind::Drip},   {"garbage", FaultKind::Garbage},   {"longline", FaultKind::LongLine},
    {"nuls", FaultKind::Nuls},   {"truncate", FaultKind::Truncate}, {"absurd", FaultKind::Absurd},
    {"storm", FaultKind::Storm}, {"endless", FaultKind::Endless},
};

} // namespace

bool carriesOut(FaultKind kind) {
    switch (kind) {
    case FaultKind::Fail:
    case FaultKind::Silent:
    case FaultKind::Garbage:
    case FaultKind::LongLine: return false;
    case FaultKind::Delay:
    case FaultKind::Drip:
    case FaultKind::Nuls:
    case FaultKind::Truncate:
    case FaultKind::Absurd:
    case FaultKind::Storm:
    case FaultKind::Endless: return true;
    }
    return true;
}

bool FaultRules::isFaultWord(std::string_view word) {
    for (const KindName& k : kKinds)
        if (word == k.word) return true;
    return false;
}

std::optional<std::string> FaultRules::add(const std::vector<std::string>& words) {
    if (words.empty()) return "empty fault";
    FaultRule rule;
    size_t next = 1;
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
        if (words[0] == k.word) kind = &k;
    if (!kind) return "unknown fault " + words[0];
    rule.kind = kind->kind;
    if (rule.kind == FaultKind::Delay) {
        auto ms = words.size() > 1 ? positive(words[1], 0) : std::nullopt;
        if (!ms) return "usage: delay MS [CMD|*] [N]";
        rule.delayMs = *ms;
        next = 2;
    }
    // next is the index of the first optional word, 1 or, after a delay's MS, 2; only a command
    // and a count may follow.
    if (words.size() > next + 2) return "too many words";
    if (words.size() > next) {
        rule.command = words[next] == "*" ? std::string() : upper(words[next]);
        // "fail *" is used once, while "fail AT+CSQ" stays until cleared.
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
        // An empty command matches every line; a line shorter than the prefix does not match.
        if (command.compare(0, it->command.size(), it->command) != 0) continue;
        // Copied before the erase below, which destroys the rule.
        Fault fault{it->kind, it->delayMs};
        // A rule at -1 is not counted down. With a count of 2, the first match leaves 1 and the
        // second removes the rule.
        if (it->remaining > 0 && --it->remaining == 0) rules_.erase(it);
        return fault;
    }
    return std::nullopt;
}

} // namespace korven::cardsim
