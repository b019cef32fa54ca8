// The command table's parser: a row's typed options and words against what
// a user types, and the usage errors korvenctl gives for them in each of
// its languages.
#include <gtest/gtest.h>

#include "cardhost/testkit/ProgramRun.h"
#include "cli/console/CommandTable.h"
#include "cli/console/Language.h"

namespace korven::cli {
namespace {

using K = ValueKind;

// A row with one option or word of every kind.
const std::vector<OptionRow> kOptions = {
    {.name = "--report"},
    {.name = "--device", .kind = K::Text},
    {.name = "--hours", .kind = K::Number, .min = 0, .max = 72},
    {.name = "--mask", .kind = K::Number, .min = 0, .max = 0x7F, .base = 0},
    {.name = "--storage", .kind = K::Choice, .choices = {"me", "sm1"}},
    {.name = "--exec", .kind = K::Rest},
};
// INDEX has a lower bound only. FILE repeats and so takes all the remaining words, but at least
// one is still needed: {"1"} alone is refused with "missing FILE".
const std::vector<WordRow> kWords = {{.name = "INDEX", .kind = K::Number, .min = 1}, {.name = "FILE", .repeats = true}};

// Gives an empty string for a successful parse, so a case that expects a refusal fails with a
// plain text mismatch when the parser accepts its arguments.
std::string errorOf(const Parsed& p) { return std::holds_alternative<std::string>(p) ? std::get<std::string>(p) : ""; }

// Mixes words and options on purpose: "3" and "a.vcs" stand between options, and "b.vcs" follows
// an option's value.
TEST(CommandTable, ReadsOptionsAndWordsAnywhereAfterTheSubcommand) {
    useLanguage(Language::English);
    const Parsed p = parseWords(
        kOptions, kWords,
        {"--hours", "010", "3", "a.vcs", "--report", "--mask", "0x10", "--storage", "sm1", "b.vcs", "--", "-5"});
    // Has to be an ASSERT: std::get on the other alternative would throw instead of reporting the
    // parser's message.
    ASSERT_TRUE(std::holds_alternative<Invocation>(p)) << errorOf(p);
    const Invocation& inv = std::get<Invocation>(p);
    // The "--" stays in args as a word, and "-5" after it is taken as a word too instead of being
    // refused as an unknown option.
    EXPECT_EQ(inv.args, (std::vector<std::string>{"3", "a.vcs", "b.vcs", "--", "-5"}));
    EXPECT_TRUE(inv.has("--report"));
    EXPECT_FALSE(inv.has("--device"));
    EXPECT_EQ(inv.number("--hours", -1), 10);  // decimal, not octal
    // The --mask row has base 0, which lets the 0x prefix be understood: 0x10 is 16, inside the
    // row's range of 0 to 127.
    EXPECT_EQ(inv.number("--mask", -1), 0x10);
    // An option that was not given yields the caller's fallback, here 7.
    EXPECT_EQ(inv.number("--device", 7), 7);
    EXPECT_EQ(*inv.value("--storage"), "sm1");

    // Everything after a rest option is its own, options included.
    const Parsed rest = parseWords(kOptions, kWords, {"1", "f", "--exec", "jq", "--report", "-r"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(rest)) << errorOf(rest);
    EXPECT_EQ(std::get<Invocation>(rest).rest, (std::vector<std::string>{"jq", "--report", "-r"}));
    // The same word was a switch in the first parse; after --exec it belongs to the rest and must
    // not set the option as well.
    EXPECT_FALSE(std::get<Invocation>(rest).has("--report"));
}

// The expected texts are English, so the language is set first; the messages depend on it.
TEST(CommandTable, RefusesWhatTheRowDoesNotTake) {
    useLanguage(Language::English);
    OptionRow required{.name = "--to", .kind = K::Text, .required = true};
    // The refusal replaces the generic "takes one of" text. Its wording does not come from the
    // choices: this row allows only "me", yet the message names sm1 to sm4 as well.
    OptionRow storage{.name = "--storage", .kind = K::Choice, .choices = {"me"}, .refusal = 64806};
    // The --hours cases share one message whatever the reason: not a number, a leading space, 73
    // just above the maximum of 72, a value too large for 64 bits, and -1, which is read as the
    // option's value and not as another option. With no arguments at all, the first missing word
    // is the one named.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"1", "f", "--colour", "red"}, "unknown option --colour"},
        {{"1", "f", "--device"}, "--device needs a value"},
        {{"1", "f", "--hours", "many"}, "--hours takes a whole number from 0 to 72"},
        {{"1", "f", "--hours", " 5"}, "--hours takes a whole number from 0 to 72"},
        {{"1", "f", "--hours", "73"}, "--hours takes a whole number from 0 to 72"},
        {{"1", "f", "--hours", "99999999999999999999"}, "--hours takes a whole number from 0 to 72"},
        {{"1", "f", "--hours", "-1"}, "--hours takes a whole number from 0 to 72"},
        {{"1", "f", "--storage", "sm9"}, "--storage takes one of me, sm1"},
        {{"1", "f", "--exec"}, "--exec needs a value"},
        {{"0", "f"}, "INDEX takes a whole number of at least 1"},
        {{"1"}, "missing FILE"},
        {{}, "missing INDEX"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(parseWords(kOptions, kWords, c.args)), c.says) << c.args.size();
    EXPECT_EQ(errorOf(parseWords({required}, {}, {})), "--to is needed");
    // Uses a FILE row that does not repeat; with kWords the second word would be accepted as one
    // more file.
    EXPECT_EQ(errorOf(parseWords({}, {{.name = "FILE"}}, {"a", "b"})), "unexpected argument 'b'");
    // A row's own refusal, with the value in it.
    EXPECT_EQ(errorOf(parseWords({storage}, {}, {"--storage", "sm9"})), "unknown storage sm9 (me, sm1 .. sm4)");
}

// Usage errors through korvenctl itself: exit 2, in the user's language,
// before any card is looked for.
TEST(CommandTable, UsageErrorsExitTwoInTheUsersLanguage) {
    // Each row holds the message without its prefix; the check below adds "korvenctl", the
    // command's first word and a colon.
    const struct {
        std::vector<std::string> args;
        std::string zh, en, ru;
    } cases[] = {
        {{"sms", "list", "--colour", "red"},
         "未知选项 --colour",
         "unknown option --colour",
         "неизвестный параметр --colour"},
        {{"sms", "send", "+100"}, "缺少 TEXT", "missing TEXT", "не хватает TEXT"},
        {{"sms", "send", "+100", "hi", "--hours"},
         "--hours 需要一个值",
         "--hours needs a value",
         "--hours требует значения"},
        {{"sms", "read", "x"},
         "INDEX 取不小于 1 的整数",
         "INDEX takes a whole number of at least 1",
         "INDEX принимает целое число не меньше 1"},
        {{"memo", "add", "--title", "T", "--cycle", "9"},
         "--cycle 取 1 到 6 之间的整数",
         "--cycle takes a whole number from 1 to 6",
         "--cycle принимает целое число от 1 до 6"},
        {{"pdu", "encode", "--to", "1"}, "需要 --text", "--text is needed", "нужен параметр --text"},
        {{"groups", "rename", "3"}, "缺少 NAME", "missing NAME", "не хватает NAME"},
        {{"clock", "now"}, "多余的参数“now”", "unexpected argument 'now'", "лишний аргумент «now»"},
    };
    for (const auto& c : cases) {
        for (const auto& [lang, says] : {std::pair{"zh", c.zh}, std::pair{"en", c.en}, std::pair{"ru", c.ru}}) {
            std::vector<std::string> args{"--lang", lang};
            args.insert(args.end(), c.args.begin(), c.args.end());
            // The runtime folder does not exist, so the expected error has to come from the
            // arguments alone.
            const auto run = cardsim::testkit::runProgram(cardsim::testkit::korvenctlPath(), args,
                                                          {{"XDG_RUNTIME_DIR=/nonexistent"}});
            EXPECT_EQ(run.exitCode, 2) << lang << " " << c.en << run.err;
            // The newline in the searched text pins the end of the message: "korvenctl sms:
            // missing TEXT" must be followed by a line break, not by further words.
            EXPECT_NE(run.err.find("korvenctl " + c.args[0] + ": " + says + "\n"), std::string::npos)
                << lang << " " << run.err;
            // Usage errors go to the error stream only, so a script reading standard output gets
            // nothing from a refused command.
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace korven::cli
