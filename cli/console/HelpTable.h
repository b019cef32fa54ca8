#pragma once
// korvenctl's commands as data: their subcommands, arguments, one-line
// descriptions (string-table ids) and examples. The help texts, the bash
// completion and the manual page are all made from this one table.
#include <string>
#include <string_view>
#include <vector>

namespace korven::cli {

struct SubcommandHelp {
    std::string_view name;
    std::string_view args;  // "INDEX [--storage S]"
    unsigned about;         // string-table id
};

struct CommandHelp {
    std::string_view name;
    std::string_view args;  // for a command without subcommands
    unsigned about;
    std::vector<SubcommandHelp> subs;
    std::vector<std::string_view> examples;  // whole command lines
};

// Sorted by name.
const std::vector<CommandHelp>& helpTable();
const CommandHelp* findCommandHelp(std::string_view name);
const SubcommandHelp* findSubcommandHelp(const CommandHelp& command, std::string_view name);

// The "--option" words an argument text mentions, in order, and which of
// them take a value ("--storage S" does, "--report" does not).
struct OptionWord {
    std::string name;
    bool takesValue;
};
std::vector<OptionWord> optionWords(std::string_view args);

// Texts in the chosen language (cli/console/Language.h).
std::string generalHelp();
std::string commandHelp(const CommandHelp& command);
std::string subcommandHelp(const CommandHelp& command, const SubcommandHelp& sub);
// "usage error" lines: the reason and where to look.
std::string usageHint(std::string_view commandLine);

// The bash completion script and the manual page (roff), from the table.
std::string bashCompletion();
std::string manPage(std::string_view version);

} // namespace korven::cli
