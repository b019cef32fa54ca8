#pragma once
// Faults a test injects through the control channel: a command that fails,
// goes unanswered or answers late. Rules are tried in the order they were
// added; the first one that matches the command line is used (and counted).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korven::cardsim {

enum class FaultKind { Fail, Silent, Delay };

struct FaultRule {
    FaultKind kind = FaultKind::Fail;
    std::string command;  // upper-case prefix of the command line; empty = any
    int remaining = 1;    // uses left; -1 = until cleared
    int delayMs = 0;      // Delay only
};

struct Fault {
    FaultKind kind;
    int delayMs;
};

class FaultRules {
public:
    // Control words: "fail [CMD|*] [N]", "silent [CMD|*] [N]", "delay MS [CMD|*] [N]".
    // Without CMD the rule takes the next command once; with CMD it takes every
    // matching command until "clear", or N times when N is given.
    // Returns an error text, or nullopt when the rule was added.
    std::optional<std::string> add(const std::vector<std::string>& words);
    void clear() { rules_.clear(); }
    // The fault for this command line, consuming one use of its rule.
    std::optional<Fault> take(std::string_view line);
    const std::vector<FaultRule>& rules() const { return rules_; }

private:
    std::vector<FaultRule> rules_;
};

} // namespace korven::cardsim
