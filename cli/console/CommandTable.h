#pragma once
// korvenctl's commands as one table: each row names a command or a
// subcommand, its typed options and words, its synopsis, its examples and
// the function that runs it. The parser, the usage errors, the help texts,
// the bash completion and the manual page are all made from the rows, so a
// new option is one more OptionRow.
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korven::cli {

// Exit codes, the same for every command.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// One run of a command, its words already checked against its row.
struct Invocation {
    std::vector<std::string> args;  // the words after the subcommand, options taken out
    bool json = false;  // --json was given anywhere
    std::string command;  // "sms"
    std::string sub;  // "send", or empty
    std::map<std::string, std::string, std::less<>> options;  // given options; "" for a flag
    std::map<std::string, long, std::less<>> numbers;  // the Number options' values
    std::vector<std::string> rest;  // the words after an option that takes the rest (--exec)

    bool has(std::string_view option) const { return options.find(option) != options.end(); }
    // The option's value, when given.
    const std::string* value(std::string_view option) const;
    // A Number option's value (the parser checked it), else fallback.
    long number(std::string_view option, long fallback) const;
};

using Handler = std::function<int(const Invocation&)>;

enum class ValueKind {
    Flag,  // no value
    Text,  // any word
    Number,  // a whole number in [min, max]
    Choice,  // one of choices
    Rest,  // every word after it, at least one
};

struct OptionRow {
    std::string_view name{};  // "--storage"
    ValueKind kind = ValueKind::Flag;
    long min = 0, max = INT_MAX;  // Number
    std::vector<std::string_view> choices{};  // Choice
    bool required = false;
    int base = 10;  // Number: 0 also takes 0x7f
    unsigned refusal = 0;  // string id ("%s" the value) said instead of the usual text
};

// A word that is no option: its name as the synopsis says it.
struct WordRow {
    std::string_view name{};  // "INDEX"
    bool optional = false;
    bool repeats = false;  // takes every further word too
    ValueKind kind = ValueKind::Text;  // Text or Number
    long min = 0, max = INT_MAX;
};

struct SubcommandRow {
    std::string_view name{};
    std::string_view synopsis{};  // "INDEX [--storage S]"
    unsigned about{};  // string-table id
    std::vector<OptionRow> options{};
    std::vector<WordRow> words{};
    Handler run{};
};

struct CommandRow {
    std::string_view name{};
    std::string_view synopsis{};  // for a command without subcommands
    unsigned about{};
    std::vector<SubcommandRow> subs{};
    std::vector<std::string_view> examples{};  // whole command lines
    std::vector<OptionRow> options{};  // for a command without subcommands
    std::vector<WordRow> words{};
    Handler run{};  // without subcommands; none for "help", which is korvenctl's own
};

using CommandTable = std::vector<CommandRow>;

const CommandRow* findCommand(const CommandTable& table, std::string_view name);
const SubcommandRow* findSubcommand(const CommandRow& command, std::string_view name);

// The words after the command (and subcommand) read against their row:
// the invocation, or the usage error in the chosen language.
using Parsed = std::variant<Invocation, std::string>;
Parsed parseWords(const std::vector<OptionRow>& options, const std::vector<WordRow>& words,
                  const std::vector<std::string>& args);

// A usage error of a command: "korvenctl CMD: WHY" and where to look, or a
// JSON document with --json. Returns kExitUsage.
int usageError(const Invocation& inv, const std::string& why);

}  // namespace korven::cli
