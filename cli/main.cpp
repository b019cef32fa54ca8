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

Options readOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
    if (o.lang && languageFromCode(*o.lang)) sources.option = o.lang;
    if (auto ini = platform::configPathFor(platform::programFolder() / "KORVEN")) sources.iniLang = iniLanguage(*ini);
    sources.lcAll = std::getenv("LC_ALL");
    sources.lcMessages = std::getenv("LC_MESSAGES");
    sources.lang = std::getenv("LANG");
    useLanguage(cli::chooseLanguage(sources));
}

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
    line.setTimeLeftText(text(resources::kCliTimeLeft));
}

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

// The commands as korvenctl knows them (help is main's own), with their help
// line: a command the help table lacks shows up with "about": null.
int listCommands() {
    std::vector<std::string> names{"help"};
    for (const Command& c : commands()) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& name : names) {
        const CommandHelp* help = findCommandHelp(name);
        nlohmann::json subs = nlohmann::json::array();
        if (help)
            for (const auto& s : help->subs) subs.push_back({{"name", s.name}, {"args", s.args}, {"about", text(s.about)}});
        list.push_back({{"name", name},
                        {"about", help ? nlohmann::json(text(help->about)) : nlohmann::json()},
                        {"subcommands", subs}});
    }
    printJson(nlohmann::json{{"commands", list}});
    return kExitDone;
}

// help [COMMAND [SUBCOMMAND]] | --completion bash | --man
int runHelp(const Options& o, const std::vector<std::string>& words) {
    if (words.size() == 2 && words[0] == "--completion" && words[1] == "bash") return print(bashCompletion());
    if (words.size() == 1 && words[0] == "--man") return print(manPage(KORVEN_VERSION));
    if (words.empty()) return o.inv.json ? listCommands() : print(generalHelp());
    const CommandHelp* command = findCommandHelp(words[0]);
    if (!command) return usageError(o.inv.json, textWith(resources::kCliUnknownCommand, {words[0]}), "korvenctl");
    if (words.size() == 1 || command->subs.empty()) return print(commandHelp(*command));
    const SubcommandHelp* sub = findSubcommandHelp(*command, words[1]);
    if (!sub)
        return usageError(o.inv.json, textWith(resources::kCliUnknownSubcommand, {words[1]}),
                          "korvenctl " + std::string(command->name));
    return print(subcommandHelp(*command, *sub));
}

} // namespace

int main(int argc, char** argv) {
    korven::cardhost::addRegistryPortSource();  // discovery lists the simulated cards too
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
        if (o.help) return print(generalHelp());
        std::fputs(generalHelp().c_str(), stderr);
        return kExitUsage;
    }
    if (o.command == "help") return runHelp(o, o.help ? std::vector<std::string>{"help"} : o.inv.args);

    const auto& all = commands();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == o.command; });
    const CommandHelp* help = findCommandHelp(o.command);
    if (found == all.end() || !help)
        return usageError(o.inv.json, textWith(resources::kCliUnknownCommand, {o.command}), "korvenctl");

    // A subcommand is the first word when it is no option.
    const std::string first = o.inv.args.empty() ? "" : o.inv.args.front();
    const bool firstIsWord = !first.empty() && first[0] != '-';
    if (o.help) {
        std::vector<std::string> words{o.command};
        if (firstIsWord && !help->subs.empty()) words.push_back(first);
        return runHelp(o, words);
    }
    if (!help->subs.empty()) {
        if (o.inv.args.empty()) {
            std::fputs(commandHelp(*help).c_str(), stderr);
            return kExitUsage;
        }
        if (firstIsWord && !findSubcommandHelp(*help, first))
            return usageError(o.inv.json, textWith(resources::kCliUnknownSubcommand, {first}), "korvenctl " + o.command);
    }
    const int code = found->run(o.inv);
    progressLine().finish();
    return code;
}
