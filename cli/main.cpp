// korvenctl: a command-line front end over the same libraries as the program.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cardhost/RegistryPortSource.h"
#include "cli/ArchiveUse.h"
#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/console/HelpTable.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressLine.h"
#include "platform/ProgramPaths.h"
#include "resources/CliStringIds.h"

#ifndef KORVEN_VERSION
#define KORVEN_VERSION "0.0.0"
#endif

namespace {

using namespace korven;
using namespace korven::cli;

struct Options {
    Invocation inv;
    std::string command;
    bool help = false;
    bool version = false;
    bool progressEvents = false;
    std::optional<std::string> lang;
    std::string error;  // a usage error found while reading them
};

// The program's own options are taken out wherever they stand; the first other word is the command
// and the rest go to inv.args unchecked. "phonebook --json list" gives command phonebook, args
// {list} and json true.
Options readOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --exec itself is kept in args along with what follows, so the command can find where its
        // command line starts. Before a command has been seen it is not special and becomes the
        // command word.
        if (arg == "--exec" && !o.command.empty()) {
            // The rest is a command line of its own: its options are not ours.
            for (; i < argc; ++i) o.inv.args.emplace_back(argv[i]);
            break;
        }
        if (arg == "--json") {
            o.inv.json = true;
        } else if (arg == "--no-archive") {
            turnArchiveOff();
        } else if (arg == "--progress") {
            o.progressEvents = true;
        } else if (arg == "--lang") {
            if (i + 1 < argc) o.lang = argv[++i];
            else o.error = "--lang";
        } else if (arg.rfind("--lang=", 0) == 0) {
            o.lang = arg.substr(7);
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version" && o.command.empty()) {
            o.version = true;
        } else if (o.command.empty()) {
            o.command = arg;
        } else {
            o.inv.args.push_back(arg);
        }
    }
    return o;
}

void chooseLanguage(const Options& o) {
    LanguageSources sources;
    // A code that is not known is left out, so another source sets the language in which main then
    // refuses it.
    if (o.lang && languageFromCode(*o.lang)) sources.option = o.lang;
    if (auto ini = platform::configPathFor(platform::programFolder() / "KORVEN")) sources.iniLang = iniLanguage(*ini);
    sources.lcAll = std::getenv("LC_ALL");
    sources.lcMessages = std::getenv("LC_MESSAGES");
    sources.lang = std::getenv("LANG");
    // The qualifier is needed: without it the name means this function, not the one in
    // korven::cli.
    useLanguage(cli::chooseLanguage(sources));
}

// Under --json progress is off unless --progress asks for events; without --json that option
// changes nothing here, and the mode depends on whether stderr is a terminal.
void setUpProgress(const Options& o) {
    ProgressLine& line = progressLine();
    if (o.inv.json) {
        line.setMode(o.progressEvents ? ProgressMode::Json : ProgressMode::Off);
    } else if (::isatty(STDERR_FILENO)) {
        line.setMode(ProgressMode::Terminal);
        winsize size{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) line.setColumns(size.ws_col);
    } else {
        line.setMode(ProgressMode::Plain);
    }
    // Has to come after chooseLanguage, since the text is looked up in the chosen language.
    line.setTimeLeftText(text(resources::kCliTimeLeft));
}

// why can repeat words from the command line, so it is passed through visibleText before it
// reaches the terminal.
int usageError(bool json, const std::string& why, const std::string& helpOf) {
    if (json) {
        printJson(nlohmann::json{{"ok", false}, {"error", why}});
    } else {
        std::fprintf(stderr, "korvenctl: %s\n%s", visibleText(why).c_str(), usageHint(helpOf).c_str());
    }
    return kExitUsage;
}

int print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return kExitDone;
}

// The commands as korvenctl knows them (those registered outside the table
// too, with "about": null), with their help lines.
int listCommands() {
    // A registered command is added only when the table has no row of that name, and sorting
    // afterwards mixes the two kinds.
    std::vector<std::string> names;
    for (const CommandRow& c : commandTable()) names.emplace_back(c.name);
    for (const Command& c : commands())
        if (!findCommand(commandTable(), c.name)) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& name : names) {
        const CommandRow* row = findCommand(commandTable(), name);
        nlohmann::json subs = nlohmann::json::array();
        if (row)
            for (const auto& s : row->subs)
                subs.push_back({{"name", s.name}, {"args", s.synopsis}, {"about", text(s.about)}});
        list.push_back({{"name", name},
                        {"about", row ? nlohmann::json(text(row->about)) : nlohmann::json()},
                        {"subcommands", subs}});
    }
    printJson(nlohmann::json{{"commands", list}});
    return kExitDone;
}

// help [COMMAND [SUBCOMMAND]] | --completion bash | --man
int runHelp(const Options& o, const std::vector<std::string>& words) {
    const CommandTable& table = commandTable();
    // help is parsed like a table command, by its own row. That row has to be in the table, as the
    // pointer is used directly.
    Parsed parsed = parseWords(findCommand(table, "help")->options, findCommand(table, "help")->words, words);
    if (auto* why = std::get_if<std::string>(&parsed)) return usageError(o.inv.json, *why, "korvenctl help");
    const Invocation& help = std::get<Invocation>(parsed);
    if (help.has("--completion")) return print(bashCompletion(table));
    if (help.has("--man")) return print(manPage(table, KORVEN_VERSION));
    // Of the successful forms of help, only the bare one has a JSON answer; the others print text
    // either way.
    if (help.args.empty()) return o.inv.json ? listCommands() : print(generalHelp(table));
    const CommandRow* command = findCommand(table, help.args[0]);
    if (!command) return usageError(o.inv.json, textWith(resources::kCliUnknownCommand, {help.args[0]}), "korvenctl");
    if (help.args.size() == 1 || command->subs.empty()) return print(commandHelp(*command));
    const SubcommandRow* sub = findSubcommand(*command, help.args[1]);
    if (!sub)
        return usageError(o.inv.json, textWith(resources::kCliUnknownSubcommand, {help.args[1]}),
                          "korvenctl " + std::string(command->name));
    return print(subcommandHelp(*command, *sub));
}

// Whether an option of any of the command's subcommands takes a value.
bool takesValue(const CommandRow& command, std::string_view option) {
    // The subcommands are all searched because this runs before the subcommand is known. An option
    // that takes a value in one of them is read so for the whole command.
    for (const SubcommandRow& s : command.subs)
        for (const OptionRow& o : s.options)
            if (o.name == option && o.kind != ValueKind::Flag) return true;
    return false;
}

// Where the subcommand is among a command's words: the first word that is
// neither an option nor an option's value ("phonebook --storage sm1 list").
std::optional<std::size_t> subcommandAt(const CommandRow& command, const std::vector<std::string>& args) {
    // For {--storage, sm1, list} the option at 0 takes a value, so 1 is skipped and the result is
    // 2. A form such as --storage=sm1 matches no option name and is passed over alone.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() <= 2 || a.compare(0, 2, "--") != 0) return i;
        if (takesValue(command, a)) ++i;
    }
    return std::nullopt;
}

// options, wordRows and run start on the command's row and move to the subcommand's when there is
// one, so parsing and the call at the end are the same for both.
int runCommand(const Options& o, const CommandRow& row) {
    Invocation inv;
    inv.json = o.inv.json;
    inv.command = row.name;
    std::vector<std::string> words = o.inv.args;
    const std::vector<OptionRow>* options = &row.options;
    const std::vector<WordRow>* wordRows = &row.words;
    const Handler* run = &row.run;
    if (!row.subs.empty()) {
        const std::optional<std::size_t> at = subcommandAt(row, words);
        // Help is served before the test for a missing subcommand, so "memo --help" prints help as
        // a result and not as a usage error.
        if (o.help) {
            std::vector<std::string> helpOf{std::string(row.name)};
            if (at) helpOf.push_back(words[*at]);
            return runHelp(o, helpOf);
        }
        if (!at) {
            std::fputs(commandHelp(row).c_str(), stderr);
            return kExitUsage;
        }
        const SubcommandRow* sub = findSubcommand(row, words[*at]);
        if (!sub)
            return usageError(o.inv.json, textWith(resources::kCliUnknownSubcommand, {words[*at]}),
                              "korvenctl " + std::string(row.name));
        // Only the subcommand's word goes; options given before it stay for parseWords:
        // {--storage, sm1, list} becomes {--storage, sm1}.
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(*at));
        inv.sub = sub->name;
        options = &sub->options;
        wordRows = &sub->words;
        run = &sub->run;
    } else if (o.help) {
        return runHelp(o, {std::string(row.name)});
    }
    Parsed parsed = parseWords(*options, *wordRows, words);
    if (auto* why = std::get_if<std::string>(&parsed)) return usageError(inv, *why);
    // parseWords was given only rows and words, so the JSON choice and the names are carried over
    // by hand before the handler sees them.
    Invocation& checked = std::get<Invocation>(parsed);
    checked.json = inv.json;
    checked.command = inv.command;
    checked.sub = inv.sub;
    const int code = (*run)(checked);
    progressLine().finish();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    korven::cardhost::addRegistryPortSource();  // discovery lists the simulated cards too
    // The order matters: errors found by readOptions are reported only after the language and JSON
    // mode are known, and progress needs the language for its text.
    Options o = readOptions(argc, argv);
    chooseLanguage(o);
    setUpProgress(o);
    if (!o.error.empty()) return usageError(o.inv.json, textWith(resources::kCliNeedsValue, {o.error}), "korvenctl");
    if (o.lang && !languageFromCode(*o.lang)) return usageError(o.inv.json, text(resources::kCliBadLang), "korvenctl");
    if (o.version) {
        if (o.inv.json) printJson(nlohmann::json{{"version", KORVEN_VERSION}});
        else std::printf("korvenctl %s\n", KORVEN_VERSION);
        return kExitDone;
    }
    if (o.command.empty()) {
        // Asked for, the general help goes to stdout with success; with no command at all it goes
        // to stderr as a usage error.
        if (o.help) return print(generalHelp(commandTable()));
        std::fputs(generalHelp(commandTable()).c_str(), stderr);
        return kExitUsage;
    }
    // "korvenctl help --help" is turned into help on help, since readOptions has already taken
    // --help out of the words.
    if (o.command == "help") return runHelp(o, o.help ? std::vector<std::string>{"help"} : o.inv.args);

    if (const CommandRow* row = findCommand(commandTable(), o.command)) return runCommand(o, *row);
    // A command registered outside the table reads its own words.
    const auto& all = commands();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == o.command; });
    if (found == all.end())
        return usageError(o.inv.json, textWith(resources::kCliUnknownCommand, {o.command}), "korvenctl");
    const int code = found->run(o.inv);
    progressLine().finish();
    return code;
}
