/*
 * Turns the command table into what a user reads about korvenctl: general help, help for one
 * command or subcommand, the bash completion script and the roff manual page. Each public function
 * walks the rows it is given and returns the finished text as one string; nothing is printed and
 * no state is kept between calls. Descriptions go through text(), so useLanguage() has to run
 * first for them to follow the chosen language, while names, synopses and examples appear as the
 * rows spell them.
 */
#include "cli/console/HelpTable.h"

#include <algorithm>
#include <set>

#include "cli/console/Language.h"
#include "resources/CliStringIds.h"
#include "resources/rows/archiveIds.h"

namespace korven::cli {
namespace {

using namespace resources;

constexpr std::string_view kTool = "korvenctl";

struct GlobalOption {
    std::string_view words;
    unsigned about;
};
constexpr GlobalOption kGlobalOptions[] = {
    {"--json", kCliOptionJson},     {"--progress", kCliOptionProgress}, {"--lang zh|en|ru", kCliOptionLang},
    {"--help, -h", kCliOptionHelp}, {"--version", kCliOptionVersion},   {"--no-archive", kArchiveCliOptionOff},
};

// Pads left to width so the second column lines up: with width 15, "--json" gets 9 spaces and then
// the 2 that part the columns. Sizes are unsigned, so without the test a left longer than width
// would wrap round to a huge count.
std::string line(std::string_view left, const std::string& right, std::size_t width) {
    std::string out = "  " + std::string(left);
    out.append(width > left.size() ? width - left.size() : 0, ' ');
    return out + "  " + right + "\n";
}

// An empty part is dropped together with its space, so a row without a synopsis leaves no trailing
// or double blank.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

std::string examplesBlock(const std::vector<std::string_view>& examples) {
    std::string out = "\n" + text(kCliExamples) + "\n";
    for (std::string_view e : examples) out += "  " + std::string(e) + "\n";
    return out;
}

std::string footer() { return "\n" + text(kCliExitStatus) + "\n"; }

// Man page text: backslashes and minus signs written as roff wants them,
// and a line never starting with a control character.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // A leading dot or quote would make roff read the text as a request; the zero-width \& in
    // front keeps it text. Checking after the loop is enough, since the loop changes neither
    // character.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string words(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& w : list) out += (out.empty() ? "" : " ") + w;
    return out;
}

// The option names of a row, for completion.
std::vector<std::string> optionNames(const std::vector<OptionRow>& options) {
    std::vector<std::string> out;
    out.reserve(options.size());
    for (const auto& o : options) out.emplace_back(o.name);
    return out;
}

} // namespace

std::string generalHelp(const CommandTable& table) {
    std::string out = text(kCliAboutTool) + "\n\n" + text(kCliUsage) + "\n";
    out += "  korvenctl [--json [--progress]] [--lang zh|en|ru] COMMAND [SUBCOMMAND] [ARGS...]\n";
    out += "  korvenctl COMMAND [SUBCOMMAND] --help\n\n" + text(kCliCommands) + "\n";
    // Two passes, because the widest name must be known before the first row can be padded. width
    // starts again at 0 below, so commands and global options align independently.
    std::size_t width = 0;
    for (const auto& c : table) width = std::max(width, c.name.size());
    for (const auto& c : table) out += line(c.name, text(c.about), width);
    out += "\n" + text(kCliGlobalOptions) + "\n";
    width = 0;
    for (const auto& o : kGlobalOptions) width = std::max(width, o.words.size());
    for (const auto& o : kGlobalOptions) out += line(o.words, text(o.about), width);
    out += "\n" + textWith(kCliSeeHelp, {"korvenctl COMMAND"}) + "\n";
    return out + footer();
}

std::string commandHelp(const CommandRow& c) {
    std::string out = text(kCliUsage) + "\n";
    if (c.subs.empty()) {
        out += "  " + joined({kTool, "[--json]", c.name, c.synopsis}) + "\n";
    } else {
        for (const auto& s : c.subs) out += "  " + joined({kTool, "[--json]", c.name, s.name, s.synopsis}) + "\n";
    }
    out += "\n" + text(c.about) + "\n";
    if (!c.subs.empty()) {
        out += "\n" + text(kCliSubcommands) + "\n";
        std::size_t width = 0;
        for (const auto& s : c.subs) width = std::max(width, s.name.size());
        for (const auto& s : c.subs) out += line(s.name, text(s.about), width);
    }
    return out + examplesBlock(c.examples) + footer();
}

std::string subcommandHelp(const CommandRow& c, const SubcommandRow& s) {
    std::string out = text(kCliUsage) + "\n  " + joined({kTool, "[--json]", c.name, s.name, s.synopsis}) + "\n\n" +
                      text(s.about) + "\n";
    // The command's examples that use this subcommand.
    const std::string mention = std::string(c.name) + " " + std::string(s.name);
    // A match needs both names side by side with one space, as "sms send" in "korvenctl sms send
    // ..."; an example with an option between them is not picked up. With no match the heading is
    // left out too.
    std::vector<std::string_view> own;
    for (std::string_view e : c.examples)
        if (e.find(mention) != std::string_view::npos) own.push_back(e);
    if (!own.empty()) out += examplesBlock(own);
    return out + footer();
}

std::string usageHint(std::string_view commandLine) {
    return textWith(kCliSeeHelp, {commandLine}) + "\n";
}

// The script has three parts: a loop that finds the command and subcommand already typed, a choice
// of candidate words for that position, and a compgen call that filters them by the word at the
// cursor. The table is read now, not at each Tab press, so the script must be made again when the
// table changes.
std::string bashCompletion(const CommandTable& table) {
    // The bash loop stops before COMP_CWORD, so the word being completed is not taken for a
    // command. For "korvenctl --lang en sms se" it skips "--lang" and "en", sets cmd to sms and
    // leaves sub empty, so "se" is matched against the subcommands.
    std::string out =
        "# bash completion for korvenctl; made by \"korvenctl help --completion bash\".\n"
        "_korvenctl() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local cmd='' sub='' i w words=''\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        w=${COMP_WORDS[i]}\n"
        "        case $w in\n";
    // Options that take a value: the word after them is never a command.
    std::set<std::string> valued = {"--lang"};
    // A flag has no value, so the word after it may well be the command. The set keeps an option
    // shared by several commands from appearing twice in the pattern.
    const auto valuedOf = [&valued](const std::vector<OptionRow>& options) {
        for (const auto& o : options)
            if (o.kind != ValueKind::Flag && o.kind != ValueKind::Rest) valued.emplace(o.name);
    };
    for (const auto& c : table) {
        valuedOf(c.options);
        for (const auto& s : c.subs) valuedOf(s.options);
    }
    std::string valuedPattern;
    for (const auto& v : valued) valuedPattern += (valuedPattern.empty() ? "" : "|") + v;
    // bash takes the first case that matches, so this branch must stand before "-*", which would
    // accept the same options without stepping over their value.
    out += "            " + valuedPattern + ") ((i++)) ;;\n";
    out += "            -*) ;;\n"
           "            *) if [[ -z $cmd ]]; then cmd=$w; elif [[ -z $sub ]]; then sub=$w; fi ;;\n"
           "        esac\n"
           "    done\n"
           "    if [[ $prev == --lang ]]; then\n"
           "        words='zh en ru'\n"
           "    elif [[ -z $cmd ]]; then\n";
    std::vector<std::string> top = {"--json", "--progress", "--lang", "--help", "--version"};
    for (const auto& c : table) top.emplace_back(c.name);
    out += "        words='" + words(top) + "'\n"
           "    else\n"
           "        case $cmd in\n";
    for (const auto& c : table) {
        out += "        " + std::string(c.name) + ")\n";
        if (c.subs.empty()) {
            std::vector<std::string> list = optionNames(c.options);
            // "help" takes a command name as its argument, so it also offers each name in the
            // table, its own included.
            if (c.name == "help")
                for (const auto& other : table) list.emplace_back(other.name);
            list.emplace_back("--help");
            out += "            words='" + words(list) + "' ;;\n";
            continue;
        }
        std::vector<std::string> subs;
        for (const auto& s : c.subs) subs.emplace_back(s.name);
        subs.emplace_back("--help");
        // Subcommand names are offered until one has been typed, then that subcommand's options.
        // The if and case opened here are closed by the "esac; fi" after the loop, so both strings
        // must change together.
        out += "            if [[ -z $sub ]]; then words='" + words(subs) + "'; else case $sub in\n";
        for (const auto& s : c.subs) {
            std::vector<std::string> list = optionNames(s.options);
            list.emplace_back("--help");
            out += "                " + std::string(s.name) + ") words='" + words(list) + "' ;;\n";
        }
        out += "            esac; fi ;;\n";
    }
    // With "-o default" bash falls back to file names when words is empty or nothing in it
    // matches.
    out += "        esac\n"
           "    fi\n"
           "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "}\n"
           "complete -o default -F _korvenctl korvenctl\n";
    return out;
}

// Table and string-table texts pass through roff(); the request lines that start with a dot must
// not, as it would put \& before the dot and turn them into plain text.
std::string manPage(const CommandTable& table, std::string_view version) {
    std::string out = ".TH KORVENCTL 1 \"\" \"korvenctl " + roff(version) + "\" \"User Commands\"\n";
    std::string about = text(kCliAboutTool);
    // The NAME line writes the tool's name itself, so a leading "korvenctl: " (11 characters) is
    // cut off; a text that starts otherwise is kept whole.
    if (about.rfind("korvenctl: ", 0) == 0) about = about.substr(11);
    out += ".SH NAME\nkorvenctl \\- " + roff(about) + "\n";
    out += ".SH SYNOPSIS\n.B korvenctl\n" + roff("[--json [--progress]] [--lang zh|en|ru] COMMAND [SUBCOMMAND] [ARGS...]") +
           "\n.br\n.B korvenctl\n" + roff("COMMAND [SUBCOMMAND] --help") + "\n";
    out += ".SH OPTIONS\n";
    for (const auto& o : kGlobalOptions) out += ".TP\n.B " + roff(o.words) + "\n" + roff(text(o.about)) + "\n";
    out += ".SH COMMANDS\n";
    for (const auto& c : table) {
        out += ".SS " + roff(c.name) + "\n" + roff(text(c.about)) + "\n";
        if (c.subs.empty()) {
            out += ".TP\n.B " + roff(joined({kTool, c.name, c.synopsis})) + "\n";
            continue;
        }
        for (const auto& s : c.subs)
            out += ".TP\n.B " + roff(joined({kTool, c.name, s.name, s.synopsis})) + "\n" + roff(text(s.about)) + "\n";
    }
    // .nf stops roff from joining lines, so each example keeps its own; the .fi after the loop
    // restores filling for the sections that follow.
    out += ".SH EXAMPLES\n.nf\n";
    for (const auto& c : table)
        for (std::string_view e : c.examples) out += roff(e) + "\n";
    out += ".fi\n.SH EXIT STATUS\n" + roff(text(kCliExitStatus)) + "\n";
    out += ".SH FILES\n.TP\n.B KORVEN.ini\n" + roff(text(kCliLanguageSetting)) + "\n";
    return out;
}

} // namespace korven::cli
