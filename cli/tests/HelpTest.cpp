// korvenctl's help, completion and manual page, all made from the command
// table, and the exit codes and language a user sees.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::korvenctlPath;
using cardsim::testkit::runProgram;

// Runs the korvenctl that korvenctlPath() names, with args as its words and env as NAME=value
// strings. Without env a test passes no settings of its own, so tests that depend on language or
// runtime folder name them here.
cardsim::testkit::ProgramRun korvenctl(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    return runProgram(korvenctlPath(), args, {std::move(env)});
}

// The command table as korvenctl lists it.
nlohmann::json commandList() { return nlohmann::json::parse(korvenctl({"--json", "help"}).out)["commands"]; }

// Takes its cases from korvenctl's own JSON list, so a command added to the table is checked with
// no change here. An empty list would pass this loop unnoticed; the next test rules that out by
// asking for known names.
TEST(Help, EveryCommandAndSubcommandOfTheTable) {
    for (const auto& c : commandList()) {
        const std::string name = c["name"];
        const auto help = korvenctl({name, "--help"});
        EXPECT_EQ(help.exitCode, 0) << name << help.err;
        EXPECT_NE(help.out.find("korvenctl [--json] " + name), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Exit status: 0 done, 1 failed, 2 usage error."), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Examples:"), std::string::npos) << help.out;
        // c is const, so indexing it by a key that is absent is undefined in nlohmann::json. Each
        // command therefore has to carry "subcommands", even if it is an empty array.
        for (const auto& s : c["subcommands"]) {
            const std::string subName = s["name"];
            std::string usage = "korvenctl [--json] " + name;
            usage.append(" ").append(subName);
            EXPECT_NE(help.out.find(usage), std::string::npos) << help.out;
            const auto sub = korvenctl({name, subName, "--help"});
            EXPECT_EQ(sub.exitCode, 0) << name << " " << subName << sub.err;
            // rfind with position 0 can match only at the start, so this means "begins with". For
            // sms send the help must open with "Usage:", a new line, two spaces and "korvenctl
            // [--json] sms send"; the arguments after that are left open.
            EXPECT_EQ(sub.out.rfind("Usage:\n  " + usage, 0), 0) << sub.out;
            // "help COMMAND SUB" says the same.
            EXPECT_EQ(korvenctl({"help", name, subName}).out, sub.out);
        }
    }
}

TEST(Help, EveryCommandHasItsHelpLine) {
    std::set<std::string> listed;
    for (const auto& c : commandList()) {
        listed.insert(c["name"].get<std::string>());
        EXPECT_TRUE(c["about"].is_string()) << c.dump();
    }
    // Three names that must be in the table. They keep the loops over commandList() from passing
    // merely because the list came back empty.
    EXPECT_TRUE(listed.count("sms") && listed.count("backup") && listed.count("help"));
}

// Each row is one run: its words, its exit code and a piece of text it must print. The text is
// matched as a substring, so a row can hold a whole message or just its telling part.
TEST(Help, ExitCodesAndMessagesOfUsageErrors) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string says;  // on stdout for 0, else on stderr
    } cases[] = {
        {{"--help"}, 0, "Commands:"},
        {{"help"}, 0, "Global options:"},
        {{"sms", "--help"}, 0, "korvenctl [--json] sms send NUMBER TEXT"},
        {{"sms", "send", "-h"}, 0, "korvenctl [--json] sms send NUMBER TEXT [--hours H] [--report]"},
        {{"--version"}, 0, "korvenctl "},
        {{}, 2, "Commands:"},
        {{"bogus"}, 2, "korvenctl: unknown command 'bogus'\nSee 'korvenctl --help'."},
        {{"sms"}, 2, "Subcommands:"},
        {{"sms", "bogus"}, 2, "korvenctl: unknown subcommand 'bogus'\nSee 'korvenctl sms --help'."},
        {{"sms", "bogus", "--help"}, 2, "unknown subcommand 'bogus'"},
        {{"help", "bogus"}, 2, "unknown command 'bogus'"},
        {{"--lang", "de", "help"}, 2, "--lang takes zh, en or ru"},
        {{"help", "--lang"}, 2, "--lang needs a value"},
        {{"phonebook", "list", "--storage", "sm9"}, 2, "unknown storage sm9"},
        {{"phonebook", "list", "--colour", "red"}, 2, "unknown option --colour"},
        {{"phonebook", "--storage", "sm1", "bogus"}, 2, "unknown subcommand 'bogus'"},  // a value is no subcommand
        {{"help", "--completion", "zsh"}, 2, "--completion takes one of bash"},
    };
    for (const auto& c : cases) {
        // The runtime folder is where the card tests point korvenctl to their simulated card. Here
        // it names a path that does not exist, so help and usage errors have to work without that
        // card.
        const auto run = korvenctl(c.args, {"XDG_RUNTIME_DIR=/nonexistent"});
        std::string words;
        for (const auto& a : c.args) words += a + " ";
        EXPECT_EQ(run.exitCode, c.code) << words << run.out << run.err;
        // The stream is part of the check: the same "Commands:" list is expected on stdout for
        // --help with code 0, but on stderr for a bare korvenctl with code 2.
        EXPECT_NE((c.code == 0 ? run.out : run.err).find(c.says), std::string::npos) << words << run.out << run.err;
    }
    // With --json a usage error is a JSON document too.
    const auto json = korvenctl({"--json", "sms", "bogus"});
    // The exit code stays 2 with --json, but the error document is read from stdout, where a
    // script looks for the result.
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(nlohmann::json::parse(json.out)["ok"], false);
}

TEST(Help, LanguageFromOptionSettingOrLocale) {
    // Between them these two lines cover the option before and after the command, and both
    // spellings, "--lang ru" and "--lang=zh".
    EXPECT_NE(korvenctl({"--lang", "ru", "help"}).out.find("Команды:"), std::string::npos);
    EXPECT_NE(korvenctl({"help", "--lang=zh"}).out.find("命令："), std::string::npos);
    // LC_ALL and LC_MESSAGES are set empty because they rank above LANG and an empty value counts
    // as unset. Values inherited from the shell that runs the tests could otherwise decide the
    // language.
    EXPECT_NE(korvenctl({"help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=zh_CN.UTF-8"}).out.find("命令："), std::string::npos);
    EXPECT_NE(korvenctl({"help"}, {"LC_ALL=ru_RU.UTF-8"}).out.find("Команды:"), std::string::npos);
    // The command words and JSON keys stay as they are in every language.
    const auto ru = nlohmann::json::parse(korvenctl({"--json", "--lang", "ru", "help"}).out);
    const auto en = nlohmann::json::parse(korvenctl({"--json", "--lang", "en", "help"}).out);
    // Rows are compared by position, so both languages must list the same number of commands
    // before row 0 of each is looked at.
    ASSERT_EQ(ru["commands"].size(), en["commands"].size());
    EXPECT_EQ(ru["commands"][0]["name"], en["commands"][0]["name"]);
    EXPECT_NE(ru["commands"][0]["about"], en["commands"][0]["about"]);
}

// Plays the part of the interactive shell: sources the script in a fresh bash, fills COMP_WORDS
// and COMP_CWORD, calls _korvenctl and returns COMPREPLY joined by spaces. The last word is the
// one being completed, so words must not be empty.
std::string complete(const std::filesystem::path& script, const std::vector<std::string>& words) {
    std::string line = "source '" + script.string() + "'; COMP_WORDS=(";
    // The quotes keep an empty word as an array element: "korvenctl", "--lang", "" gives three
    // words and COMP_CWORD=2. A word that itself holds a single quote would break the command
    // line.
    for (const auto& w : words) line += "'" + w + "' ";
    line += "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; _korvenctl; echo \"${COMPREPLY[*]}\"";
    const auto run = runProgram("/bin/bash", {"--norc", "-c", line});
    EXPECT_EQ(run.err, "");
    // Drops the newline that echo adds, so a completion without candidates comes back as an empty
    // string.
    return run.out.empty() ? run.out : run.out.substr(0, run.out.size() - 1);
}

// The candidates are compared as one string, so their order counts: the languages must come as "zh
// en ru", not sorted. A new command that starts with s changes the first row's expected text.
TEST(Help, BashCompletionFromTheTable) {
    korven::test::TempDir dir;
    const auto script = dir.write("korvenctl", korvenctl({"help", "--completion", "bash"}).out);
    const struct {
        std::vector<std::string> words;
        std::string expected;
    } cases[] = {
        {{"korvenctl", "s"}, "sms spine status"},
        {{"korvenctl", "--json", "ph"}, "phonebook"},
        {{"korvenctl", "--lang", ""}, "zh en ru"},
        {{"korvenctl", "--lang", "ru", "sms", "s"}, "send smsc search"},
        {{"korvenctl", "sms", "send", "--"}, "--hours --report --device --help"},
        {{"korvenctl", "sms", "list", "--"}, "--storage --strict --device --help"},
        {{"korvenctl", "phonebook", "--storage", "sm1", "l"}, "list"},  // a value is no subcommand
        {{"korvenctl", "memo", "export", "--f"}, "--from"},
        {{"korvenctl", "ports", "--"}, "--no-probe --help"},
        {{"korvenctl", "help", "gr"}, "groups"},
    };
    for (const auto& c : cases) EXPECT_EQ(complete(script, c.words), c.expected) << c.words.back();
}

TEST(Help, ManualPageIsCleanRoff) {
    korven::test::TempDir dir;
    const auto page = dir.write("korvenctl.1", korvenctl({"--lang", "en", "help", "--man"}).out);
    // -ww turns on all warnings and -z suppresses the formatted page, leaving only diagnostics.
    // groff can warn and still exit with 0, which is why stderr is checked besides the exit code.
    const auto run = runProgram("/usr/bin/groff", {"-man", "-Tutf8", "-ww", "-z", page.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");  // no roff warnings
    const std::string text = korven::test::readAll(page);
    EXPECT_EQ(text.rfind(".TH KORVENCTL 1", 0), 0);
    // The newline in the searched text ends the heading, so a longer name that merely begins with
    // this command's name does not count.
    for (const auto& c : commandList())
        EXPECT_NE(text.find(".SS " + c["name"].get<std::string>() + "\n"), std::string::npos);
    // In the page each dash of an option is written \- because roff may set a plain - as a
    // typographic hyphen, which a shell would not accept when the option is copied.
    EXPECT_NE(text.find("korvenctl sms send NUMBER TEXT [\\-\\-hours H]"), std::string::npos);
    EXPECT_NE(text.find(".SH EXIT STATUS"), std::string::npos);
}

} // namespace
} // namespace korven::cli
