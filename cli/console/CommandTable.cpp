/*
 * Turns the words of a command line into an Invocation by checking them against rows of options
 * and words, or into a text saying why they are refused. parseWords first separates options from
 * words, checking each option's value as it comes, then looks for required options and last fits
 * the words to their rows. The lookups return pointers into the table or the Invocation, valid
 * only while that stays unchanged. usageError prints a refusal and gives the exit code for it.
 */
#include "cli/console/CommandTable.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "resources/CliStringIds.h"
#include "resources/rows/cliArgsIds.h"

namespace korven::cli {
namespace {

using namespace resources;

// A whole number as the row takes it: no spaces, no trailing text.
std::optional<long> wholeNumber(const std::string& text, int base) {
    // strtol would skip leading spaces, so they are refused before it runs.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, base);
    // end stands at the first character not used: "12x" stops at x and is refused, as is a lone
    // "-".
    if (*end || errno == ERANGE) return std::nullopt;
    return value;
}

std::string numberRefusal(std::string_view name, long min, long max) {
    // INT_MAX stands for no upper limit, so the text names only the minimum.
    if (max == INT_MAX) return textWith(kCliArgNumberAtLeast, {name, std::to_string(min)});
    return textWith(kCliArgNumberRange, {name, std::to_string(min), std::to_string(max)});
}

// Empty when the value fits the option, else why not.
std::string checkValue(const OptionRow& o, const std::string& value) {
    bool fits = true;
    std::string why;
    if (o.kind == ValueKind::Number) {
        const std::optional<long> n = wholeNumber(value, o.base);
        fits = n && *n >= o.min && *n <= o.max;
        if (!fits) why = numberRefusal(o.name, o.min, o.max);
    } else if (o.kind == ValueKind::Choice) {
        std::string list;
        for (std::string_view c : o.choices) {
            // In this loop fits means "no match yet" and is turned round afterwards. For choices
            // a, b and the value b it is true after a, false after b, then flipped to true.
            fits = fits && c != value;
            list += (list.empty() ? "" : ", ") + std::string(c);
        }
        fits = !fits;
        if (!fits) why = textWith(kCliArgOneOf, {o.name, list});
    }
    if (fits) return {};
    // A row's own refusal text takes the place of the general reason and is given the value.
    return o.refusal ? textWith(o.refusal, {value}) : why;
}

std::string checkWord(const WordRow& w, const std::string& value) {
    // Only number words are checked, always in base 10.
    if (w.kind != ValueKind::Number) return {};
    const std::optional<long> n = wholeNumber(value, 10);
    return n && *n >= w.min && *n <= w.max ? std::string() : numberRefusal(w.name, w.min, w.max);
}

const OptionRow* findOption(const std::vector<OptionRow>& options, std::string_view name) {
    for (const OptionRow& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

}  // namespace

// Null when the option was not given; a flag that was given yields an empty string.
const std::string* Invocation::value(std::string_view option) const {
    const auto it = options.find(option);
    return it == options.end() ? nullptr : &it->second;
}

// Only options of kind Number are stored in numbers; for others the fallback comes back even if
// they were given.
long Invocation::number(std::string_view option, long fallback) const {
    const auto it = numbers.find(option);
    return it == numbers.end() ? fallback : it->second;
}

const CommandRow* findCommand(const CommandTable& table, std::string_view name) {
    for (const CommandRow& c : table)
        if (c.name == name) return &c;
    return nullptr;
}

const SubcommandRow* findSubcommand(const CommandRow& command, std::string_view name) {
    for (const SubcommandRow& s : command.subs)
        if (s.name == name) return &s;
    return nullptr;
}

Parsed parseWords(const std::vector<OptionRow>& options, const std::vector<WordRow>& words,
                  const std::vector<std::string>& args) {
    Invocation inv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "--" and "-5" are words; every other "--name" is an option.
        if (a.size() <= 2 || a.compare(0, 2, "--") != 0) {
            inv.args.push_back(a);
            continue;
        }
        const OptionRow* o = findOption(options, a);
        if (!o) return textWith(kCliUnknownOption, {a});
        if (o->kind == ValueKind::Flag) {
            inv.options[a] = "";
            continue;
        }
        if (o->kind == ValueKind::Rest) {
            // Everything after this option belongs to it, even words with "--", so parsing stops:
            // after it, "ls -l --all" gives three rest words and the option value "ls".
            inv.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            if (inv.rest.empty()) return textWith(kCliNeedsValue, {a});
            inv.options[a] = inv.rest.front();
            break;
        }
        if (i + 1 >= args.size()) return textWith(kCliNeedsValue, {a});
        // The next argument is the value whatever it looks like, even if it begins with "--". An
        // option given twice keeps its last value.
        const std::string& value = args[++i];
        if (std::string why = checkValue(*o, value); !why.empty()) return why;
        inv.options[a] = value;
        // checkValue has already accepted this text in the same base, so there is a number to
        // take.
        if (o->kind == ValueKind::Number) inv.numbers[a] = *wholeNumber(value, o->base);
    }
    for (const OptionRow& o : options)
        if (o.required && !inv.has(o.name)) return textWith(kCliArgNeeded, {o.name});
    // Words fill the rows in order; a repeating row takes the rest.
    std::size_t row = 0;
    bool rowTaken = false;
    for (const std::string& w : inv.args) {
        // With a single row and then a repeating one, the words x y z go to rows 0, 1 and 1.
        // rowTaken is set only after row passed the range check, so words[row] exists here.
        if (rowTaken && !words[row].repeats) {
            ++row;
            rowTaken = false;
        }
        if (row >= words.size()) return textWith(kCliArgUnexpected, {w});
        if (std::string why = checkWord(words[row], w); !why.empty()) return why;
        rowTaken = true;
    }
    // Steps past the row that already has a word, repeating or not; any row left after it must be
    // optional.
    if (rowTaken) ++row;
    for (; row < words.size(); ++row)
        if (!words[row].optional) return textWith(kCliArgMissingWord, {words[row].name});
    return inv;
}

int usageError(const Invocation& inv, const std::string& why) {
    if (inv.json) {
        printJson(nlohmann::json{{"ok", false}, {"error", why}});
        return kExitUsage;
    }
    std::string where = "korvenctl " + inv.command;
    // The error line names only the command, but the help hint includes the subcommand when there
    // is one.
    const std::string helpOf = inv.sub.empty() ? where : where + " " + inv.sub;
    std::fprintf(stderr, "%s: %s\n%s\n", where.c_str(), visibleText(why).c_str(),
                 textWith(kCliSeeHelp, {helpOf}).c_str());
    return kExitUsage;
}

}  // namespace korven::cli
