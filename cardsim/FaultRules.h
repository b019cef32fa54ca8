#pragma once
// Faults a test injects through the control channel: a command that fails,
// goes unanswered, answers late, or answers as a broken or hostile card
// would. Rules are tried in the order they were added; the first one that
// matches the command line is used (and counted).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korven::cardsim {

enum class FaultKind {
    Fail,  // ERROR; the command is not carried out
    Silent,  // no answer; not carried out
    Delay,  // the reply delayMs late
    Drip,  // the reply one byte a second
    Garbage,  // noise without a final result; not carried out
    LongLine,  // 1 MiB without CR LF; not carried out
    Nuls,  // the reply with a NUL after every byte
    Truncate,  // the first half of the reply
    Absurd,  // the reply's numeric fields at 2147483647
    Storm,  // unsolicited results around every line of the reply
    Endless,  // the reply's lines repeated until the host sends again
};

// Whether the card carries out a command whose reply the fault spoils.
bool carriesOut(FaultKind kind);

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
    // Control words: "delay MS [CMD|*] [N]", and "KIND [CMD|*] [N]" for every
    // other kind: fail, silent, drip, garbage, longline, nuls, truncate,
    // absurd, storm, endless.
    // Without CMD the rule takes the next command once; with CMD it takes every
    // matching command until "clear", or N times when N is given.
    // Returns an error text, or nullopt when the rule was added.
    std::optional<std::string> add(const std::vector<std::string>& words);
    // Whether word names a kind of fault (the first word of add).
    static bool isFaultWord(std::string_view word);
    void clear() { rules_.clear(); }
    // The fault for this command line, consuming one use of its rule.
    std::optional<Fault> take(std::string_view line);
    const std::vector<FaultRule>& rules() const { return rules_; }

private:
    std::vector<FaultRule> rules_;
};

} // namespace korven::cardsim
