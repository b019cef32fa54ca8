#include "cli/console/HelpTable.h"

#include <algorithm>
#include <set>

#include "cli/console/Language.h"
#include "resources/CliStringIds.h"
#include "resources/rows/copyIds.h"
#include "resources/rows/VcardIds.h"
#include "resources/rows/archiveIds.h"
#include "resources/rows/ussdIds.h"

namespace korven::cli {
namespace {

using namespace resources;

constexpr std::string_view kTool = "korvenctl";
constexpr std::string_view kDevice = " [--device PATH]";

std::vector<CommandHelp> makeTable() {
    // clang-format off
    std::vector<CommandHelp> table = {
        {"archive",
         "",
         kArchiveCliAbout,
         {{"import", "FILE.msf...", kArchiveCliImport}, {"export", "--json|--csv", kArchiveCliExport}},
         {"korvenctl archive import old.msf", "korvenctl archive export --csv > messages.csv"}},
        {"backup",
         "",
         63040,
         {{"save", "[--partial] FILE.msf", 63041}, {"show", "FILE.msf", 63042}},
         {"korvenctl backup save card.msf", "korvenctl --json backup show card.msf"}},
        {"clock", "", 63043, {}, {"korvenctl clock"}},
        {"groups",
         "",
         63044,
         {{"list", "", 63045}, {"add", "NAME", 63046}, {"rename", "ID NAME", 63047}, {"delete", "ID", 63048}},
         {"korvenctl groups list", "korvenctl groups rename 3 Family"}},
        {"help",
         "[COMMAND [SUBCOMMAND]] | --completion bash | --man",
         63049,
         {},
         {"korvenctl help sms send", "korvenctl help --completion bash > korvenctl.bash"}},
        {"memo",
         "",
         63050,
         {{"list", "", 63051},
          {"add", "--title T [--cycle N] [--alarm D] [--start D] [--end D] [--weekdays MASK]", 63052},
          {"delete", "INDEX", 63053},
          {"export", "DIR|FILE.ics [--from FILE.msf]", kVcardAboutMemoExport},
          {"import", "FILE.vcs|FILE.ics...", kVcardAboutMemoImport},
          {"sync", "FILE.msf", kStrCliMemoSync}},
         {"korvenctl memo add --title Dentist --start \"2027-01-04 09:30\"", "korvenctl memo export memos/"}},
        {"monitor",
         "[--exec-timeout SECONDS] [--exec CMD [ARG...]]",
         63056,
         {},
         {"korvenctl monitor", "korvenctl monitor --exec-timeout 10 --exec jq -r .text"}},
        {"pdu",
         "",
         63057,
         {{"decode", "HEX [--tpdu-length L]", 63058},
          {"encode", "--to NUMBER --text TEXT [--ucs2] [--hours H] [--report] [--concat REF/PARTS/SEQ]", 63059}},
         {"korvenctl pdu encode --to +8613800000000 --text hello", "korvenctl --json pdu decode 0011000B91..."}},
        {"phonebook",
         "",
         63060,
         {{"list", "[--storage me|sm1..sm4]", 63061},
          {"add", "--storage S --name N [--mobile M] [--office O] [--home H] [--fax F] [--email E] [--group ID]",
           63062},
          {"delete", "--storage S INDEX", 63063},
          {"copy", "--from S --to S [INDEX...]", kStrCliPhonebookCopy},
          {"export", "FILE.vcf [--storage me|sm1..sm4|pc] [--from FILE.msf]", kVcardAboutExport},
          {"import", "FILE.vcf --storage me|sm1..sm4|pc [--to FILE.msf]", kVcardAboutImport}},
         {"korvenctl phonebook list --storage sm1", "korvenctl phonebook add --storage me --name Ann --mobile 13800000000",
          "korvenctl phonebook import contacts.vcf --storage sm1"}},
        {"ports", "[--no-probe]", 63064, {}, {"korvenctl ports --no-probe"}},
        {"sms",
         "",
         63065,
         {{"list", "[--storage me|sm1..sm4] [--strict] [--device PATH]", 63066},
          {"read", "INDEX [--storage S] [--device PATH]", 63067},
          {"send", "NUMBER TEXT [--hours H] [--report] [--device PATH]", 63068},
          {"delete", "INDEX|--all [--storage S] [--device PATH]", 63069},
          {"smsc", "[NUMBER] [--device PATH]", 63070},
          {"threads", "", kArchiveCliThreads},
          {"thread", "NUMBER", kArchiveCliThread},
          {"search", "TEXT [--limit N]", kArchiveCliSearch}},
         {"korvenctl sms list --storage sm1", "korvenctl sms send +8613800000000 \"See you at 8\" --report"}},
        {"spine", "[--program PATH]", 63071, {}, {"korvenctl --json spine"}},
        {"status", "", 63072, {}, {"korvenctl --json status"}},
        {"ussd",
         "CODE | --reply TEXT | --cancel [--timeout SECONDS]",
         kUssdCliAbout,
         {},
         {"korvenctl ussd *100#", "korvenctl ussd --reply 1", "korvenctl --json ussd --cancel"}},
    };
    // clang-format on
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return table;
}

struct GlobalOption {
    std::string_view words;
    unsigned about;
};
constexpr GlobalOption kGlobalOptions[] = {
    {"--json", kCliOptionJson},     {"--progress", kCliOptionProgress}, {"--lang zh|en|ru", kCliOptionLang},
    {"--help, -h", kCliOptionHelp}, {"--version", kCliOptionVersion},   {"--no-archive", kArchiveCliOptionOff},
};

std::string line(std::string_view left, const std::string& right, std::size_t width) {
    std::string out = "  " + std::string(left);
    out.append(width > left.size() ? width - left.size() : 0, ' ');
    return out + "  " + right + "\n";
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

std::string examplesBlock(const CommandHelp& command) {
    std::string out = "\n" + text(kCliExamples) + "\n";
    for (std::string_view e : command.examples) out += "  " + std::string(e) + "\n";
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
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string words(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& w : list) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Option words of every argument text of a command (for completion).
std::vector<std::string> optionNames(std::string_view args) {
    std::vector<std::string> out;
    for (const auto& o : optionWords(args)) out.push_back(o.name);
    return out;
}

} // namespace

const std::vector<CommandHelp>& helpTable() {
    static const std::vector<CommandHelp> table = makeTable();
    return table;
}

const CommandHelp* findCommandHelp(std::string_view name) {
    for (const auto& c : helpTable())
        if (c.name == name) return &c;
    return nullptr;
}

const SubcommandHelp* findSubcommandHelp(const CommandHelp& command, std::string_view name) {
    for (const auto& s : command.subs)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<OptionWord> optionWords(std::string_view args) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : std::string(args) + " ") {
        if (c == ' ' || c == '[' || c == ']' || c == '|') {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
            if (c == '|') tokens.push_back("|");
        } else {
            current += c;
        }
    }
    std::vector<OptionWord> out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].rfind("--", 0) != 0) continue;
        const bool value = i + 1 < tokens.size() && tokens[i + 1] != "|" && tokens[i + 1].rfind("-", 0) != 0;
        out.push_back({tokens[i], value});
    }
    return out;
}

std::string generalHelp() {
    std::string out = text(kCliAboutTool) + "\n\n" + text(kCliUsage) + "\n";
    out += "  korvenctl [--json [--progress]] [--lang zh|en|ru] COMMAND [SUBCOMMAND] [ARGS...]\n";
    out += "  korvenctl COMMAND [SUBCOMMAND] --help\n\n" + text(kCliCommands) + "\n";
    std::size_t width = 0;
    for (const auto& c : helpTable()) width = std::max(width, c.name.size());
    for (const auto& c : helpTable()) out += line(c.name, text(c.about), width);
    out += "\n" + text(kCliGlobalOptions) + "\n";
    width = 0;
    for (const auto& o : kGlobalOptions) width = std::max(width, o.words.size());
    for (const auto& o : kGlobalOptions) out += line(o.words, text(o.about), width);
    out += "\n" + textWith(kCliSeeHelp, {"korvenctl COMMAND"}) + "\n";
    return out + footer();
}

std::string commandHelp(const CommandHelp& c) {
    std::string out = text(kCliUsage) + "\n";
    if (c.subs.empty()) {
        out += "  " + joined({kTool, "[--json]", c.name, c.args}) + "\n";
    } else {
        for (const auto& s : c.subs) out += "  " + joined({kTool, "[--json]", c.name, s.name, s.args}) + "\n";
    }
    out += "\n" + text(c.about) + "\n";
    if (!c.subs.empty()) {
        out += "\n" + text(kCliSubcommands) + "\n";
        std::size_t width = 0;
        for (const auto& s : c.subs) width = std::max(width, s.name.size());
        for (const auto& s : c.subs) out += line(s.name, text(s.about), width);
    }
    return out + examplesBlock(c) + footer();
}

std::string subcommandHelp(const CommandHelp& c, const SubcommandHelp& s) {
    std::string out = text(kCliUsage) + "\n  " + joined({kTool, "[--json]", c.name, s.name, s.args}) + "\n\n" +
                      text(s.about) + "\n";
    // The command's examples that use this subcommand.
    const std::string mention = std::string(c.name) + " " + std::string(s.name);
    CommandHelp own{c.name, {}, s.about, {}, {}};
    for (std::string_view e : c.examples)
        if (e.find(mention) != std::string_view::npos) own.examples.push_back(e);
    if (!own.examples.empty()) out += examplesBlock(own);
    return out + footer();
}

std::string usageHint(std::string_view commandLine) {
    return textWith(kCliSeeHelp, {commandLine}) + "\n";
}

std::string bashCompletion() {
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
    for (const auto& c : helpTable()) {
        for (const auto& o : optionWords(c.args))
            if (o.takesValue) valued.insert(o.name);
        for (const auto& s : c.subs)
            for (const auto& o : optionWords(s.args))
                if (o.takesValue) valued.insert(o.name);
    }
    std::string valuedPattern;
    for (const auto& v : valued) valuedPattern += (valuedPattern.empty() ? "" : "|") + v;
    out += "            " + valuedPattern + ") ((i++)) ;;\n";
    out += "            -*) ;;\n"
           "            *) if [[ -z $cmd ]]; then cmd=$w; elif [[ -z $sub ]]; then sub=$w; fi ;;\n"
           "        esac\n"
           "    done\n"
           "    if [[ $prev == --lang ]]; then\n"
           "        words='zh en ru'\n"
           "    elif [[ -z $cmd ]]; then\n";
    std::vector<std::string> top = {"--json", "--progress", "--lang", "--help", "--version"};
    for (const auto& c : helpTable()) top.emplace_back(c.name);
    out += "        words='" + words(top) + "'\n"
           "    else\n"
           "        case $cmd in\n";
    for (const auto& c : helpTable()) {
        out += "        " + std::string(c.name) + ")\n";
        if (c.subs.empty()) {
            std::vector<std::string> list = optionNames(c.args);
            if (c.name == "help")
                for (const auto& other : helpTable()) list.emplace_back(other.name);
            list.emplace_back("--help");
            out += "            words='" + words(list) + "' ;;\n";
            continue;
        }
        std::vector<std::string> subs;
        for (const auto& s : c.subs) subs.emplace_back(s.name);
        subs.emplace_back("--help");
        out += "            if [[ -z $sub ]]; then words='" + words(subs) + "'; else case $sub in\n";
        for (const auto& s : c.subs) {
            std::vector<std::string> list = optionNames(s.args);
            list.emplace_back("--help");
            out += "                " + std::string(s.name) + ") words='" + words(list) + "' ;;\n";
        }
        out += "            esac; fi ;;\n";
    }
    out += "        esac\n"
           "    fi\n"
           "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "}\n"
           "complete -o default -F _korvenctl korvenctl\n";
    return out;
}

std::string manPage(std::string_view version) {
    std::string out = ".TH KORVENCTL 1 \"\" \"korvenctl " + roff(version) + "\" \"User Commands\"\n";
    std::string about = text(kCliAboutTool);
    if (about.rfind("korvenctl: ", 0) == 0) about = about.substr(11);
    out += ".SH NAME\nkorvenctl \\- " + roff(about) + "\n";
    out += ".SH SYNOPSIS\n.B korvenctl\n" + roff("[--json [--progress]] [--lang zh|en|ru] COMMAND [SUBCOMMAND] [ARGS...]") +
           "\n.br\n.B korvenctl\n" + roff("COMMAND [SUBCOMMAND] --help") + "\n";
    out += ".SH OPTIONS\n";
    for (const auto& o : kGlobalOptions) out += ".TP\n.B " + roff(o.words) + "\n" + roff(text(o.about)) + "\n";
    out += ".SH COMMANDS\n";
    for (const auto& c : helpTable()) {
        out += ".SS " + roff(c.name) + "\n" + roff(text(c.about)) + "\n";
        if (c.subs.empty()) {
            out += ".TP\n.B " + roff(joined({kTool, c.name, c.args})) + "\n";
            continue;
        }
        for (const auto& s : c.subs)
            out += ".TP\n.B " + roff(joined({kTool, c.name, s.name, s.args})) + "\n" + roff(text(s.about)) + "\n";
    }
    out += ".SH EXAMPLES\n.nf\n";
    for (const auto& c : helpTable())
        for (std::string_view e : c.examples) out += roff(e) + "\n";
    out += ".fi\n.SH EXIT STATUS\n" + roff(text(kCliExitStatus)) + "\n";
    out += ".SH FILES\n.TP\n.B KORVEN.ini\n" + roff(text(kCliLanguageSetting)) + "\n";
    return out;
}

} // namespace korven::cli
