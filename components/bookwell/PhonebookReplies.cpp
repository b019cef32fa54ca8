/*
 * Turns single lines of the card's phonebook answers into typed values for the phonebook
 * component. Each parser removes its own prefix, reads the fields and checks their ranges, and
 * returns nullopt for a line that does not fit, so callers can try it on line after line of a
 * reply. No state is kept between calls.
 */
#include "components/bookwell/PhonebookReplies.h"

#include "grouplex/wire/AtText.h"
#include "grouplex/wire/MmiCodec.h"

namespace korven::bookwell {
namespace {

constexpr int kTypeInternational = 145;

std::optional<std::vector<mmi::AtArg>> argsAfter(std::string_view line, std::string_view prefix) {
    if (!mmi::consumePrefix(line, prefix)) return std::nullopt;
    return mmi::splitArgs(line);
}

} // namespace

std::optional<StorageStatus> parseCpbsRead(std::string_view line) {
    auto args = argsAfter(line, "+CPBS:");
    if (!args || args->size() < 3 || !(*args)[0].quoted) return std::nullopt;
    auto used = mmi::parseInt((*args)[1].text);
    auto total = mmi::parseInt((*args)[2].text);
    if (!used || !total || *used < 0 || *total < 0) return std::nullopt;
    return StorageStatus{(*args)[0].text, *used, *total};
}

std::optional<PhonebookLimits> parseCpbrTest(std::string_view line) {
    if (!mmi::consumePrefix(line, "+CPBR:")) return std::nullopt;
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() != '(') return std::nullopt;
    const std::size_t close = line.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    // In "(1-250),20,14" the bracket closes at position 6, so the range is the 5 characters
    // "1-250" and the rest is ",20,14", which splits into an empty field, 20 and 14.
    const std::string_view range = line.substr(1, close - 1);
    const std::size_t dash = range.find('-');
    // Without a dash, substr takes the whole range, and a single index such as "(5)" gives 5 for
    // both first and last.
    auto first = mmi::parseInt(range.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : mmi::parseInt(range.substr(dash + 1));
    auto rest = mmi::splitArgs(line.substr(close + 1));
    // The text after ")" starts with its comma: an empty first field.
    if (!first || !last || *first < 0 || *last < *first || !rest || rest->size() < 3 || !(*rest)[0].text.empty())
        return std::nullopt;
    auto number = mmi::parseInt((*rest)[1].text);
    auto name = mmi::parseInt((*rest)[2].text);
    if (!number || !name || *number < 0 || *name < 0) return std::nullopt;
    return PhonebookLimits{*first, *last, *number, *name};
}

std::optional<PhonebookLine> parseCpbrEntry(std::string_view line) {
    auto args = argsAfter(line, "+CPBR:");
    if (!args || args->size() < 4) return std::nullopt;
    auto index = mmi::parseInt((*args)[0].text);
    auto type = mmi::parseInt((*args)[2].text);
    auto name = mmi::fromUcs2Hex((*args)[3].text);
    // An index below 1 is refused because 0 marks an entry that has no place on the card.
    if (!index || *index < 1 || !type || !name) return std::nullopt;
    PhonebookLine out{*index, (*args)[1].text, std::move(*name)};
    // "4912345" with type 145 becomes "+4912345"; a number that already has its plus is left as it
    // is.
    if (*type == kTypeInternational && !out.number.empty() && out.number.front() != '+') out.number = "+" + out.number;
    return out;
}

std::optional<std::string> parseCscsRead(std::string_view line) {
    auto args = argsAfter(line, "+CSCS:");
    if (!args || args->size() != 1 || !(*args)[0].quoted) return std::nullopt;
    const std::string& name = (*args)[0].text;
    // The name is later put between quotes in an AT+CSCS command, so a quote or a control
    // character in it would change that command. Length and characters are therefore checked
    // before it is returned.
    if (name.empty() || name.size() > 16) return std::nullopt;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return std::nullopt;
    }
    return name;
}

std::optional<int> parseCpbwWritten(std::string_view line) {
    if (!mmi::consumePrefix(line, "+CPBW:")) return std::nullopt;
    auto index = mmi::parseInt(line);
    // Refusing 0 here leaves writeEntry free to use 0 for a write whose place the card did not
    // report.
    if (!index || *index < 1) return std::nullopt;
    return index;
}

} // namespace korven::bookwell
