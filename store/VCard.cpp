/*
 * Turns vCard lines into contacts and a contact back into card text. VCardReader::next takes one
 * content line at a time, opens a Card at BEGIN:VCARD, feeds it the lines that follow, and at
 * END:VCARD asks it for a contact or a reason for refusal. Between calls only the open card and
 * the running card number carry over. readVCards drains that reader, while countVCards counts the
 * same BEGIN lines without building contacts. Writing goes the other way: text to UTF-8, then
 * escaped, then folded.
 */
#include "store/VCard.h"

#include <algorithm>
#include <optional>

#include "platform/CodePage.h"
#include "store/ContentLines.h"

namespace korven::store {
namespace {

std::u16string trimmed(std::u16string_view s) {
    const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::u16string(s);
}

// Only a lower bound is tested, so kana, Hangul and surrogate pairs count too, and names in them
// are joined without spaces.
bool holdsHan(std::u16string_view s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0x2E80; });
}

// "Family;Given;Additional;Prefix;Suffix" as one name: Western names in
// their spoken order, Chinese ones family name first without a space.
std::u16string nameFromParts(const std::vector<std::u16string>& parts) {
    // A part the property does not have reads as empty, so "Doe;John" works like the full
    // five-part form and gives "John Doe".
    auto part = [&](std::size_t i) { return i < parts.size() ? trimmed(parts[i]) : std::u16string{}; };
    const std::u16string family = part(0), given = part(1), additional = part(2);
    if (holdsHan(family) || holdsHan(given)) return family + given + additional;
    std::u16string out;
    // Prefix, given, additional, family, suffix: "Doe;John;Q;Dr.;Jr." becomes "Dr. John Q Doe
    // Jr.". Empty parts are skipped so that no double space appears.
    for (const std::u16string& p : {part(3), given, additional, family, part(4)}) {
        if (p.empty()) continue;
        if (!out.empty()) out += u' ';
        out += p;
    }
    return out;
}

// Tests the same four types as numberKind and must change with it: false tells later code that the
// kind is numberKind's fallback. A line with only VOICE is untyped.
bool isTyped(const ContentLine& line) {
    return line.hasType("FAX") || line.hasType("CELL") || line.hasType("WORK") || line.hasType("HOME");
}

// The first match wins, so the order matters: a line typed both WORK and FAX is a fax, not an
// office number.
NumberKind numberKind(const ContentLine& line) {
    if (line.hasType("FAX")) return NumberKind::Fax;
    if (line.hasType("CELL")) return NumberKind::Mobile;
    if (line.hasType("WORK")) return NumberKind::Office;
    if (line.hasType("HOME")) return NumberKind::Home;
    return NumberKind::Mobile;
}

// PREF comes as a type in older cards and as a parameter of its own in 4.0. Any non-empty
// parameter value counts; ranks such as 1 and 2 are not compared.
bool preferred(const ContentLine& line) { return line.hasType("PREF") || !line.param("PREF").empty(); }

// Each case writes the word numberKind looks for, so the two functions must stay in step for a
// kind to survive writing and reading.
const char* typeOf(NumberKind kind) {
    switch (kind) {
    case NumberKind::Mobile: return "CELL";
    case NumberKind::Office: return "WORK,VOICE";
    case NumberKind::Home: return "HOME,VOICE";
    case NumberKind::Fax: return "FAX";
    }
    return "VOICE";
}

// A name without the line breaks a writer put around it.
std::u16string oneLine(std::u16string_view text) {
    const auto lineEnd = [](char16_t ch) { return ch == u'\r' || ch == u'\n' || ch == u' ' || ch == u'\t'; };
    while (!text.empty() && lineEnd(text.front())) text.remove_prefix(1);
    while (!text.empty() && lineEnd(text.back())) text.remove_suffix(1);
    return std::u16string(text);
}

}  // namespace

// One card, line by line between BEGIN:VCARD and END:VCARD: what it names is
// kept, its lines are not.
class VCardReader::Card {
public:
    void add(const ContentLine& line) {
        const bool wanted = line.name == "FN" || line.name == "N" || line.name == "TEL" || line.name == "EMAIL" ||
                            line.name == "CATEGORIES" || line.name == "ORG";
        // Other properties are dropped before decoding, so undecodable bytes in a note do not
        // refuse the card. After one bad value the rest is skipped, since finish refuses the card
        // anyway.
        if (!wanted || badText_) return;
        const std::optional<std::u16string> value = decodedValue(line);
        if (!value) {
            badText_ = true;
            return;
        }
        // A line break coded around a name (some phones end a quoted-
        // printable value with =0D=0A) is no part of it. The first name
        // given counts; phones that repeat N repeat the same name.
        if (line.name == "FN") {
            if (formatted_.empty()) formatted_ = oneLine(unescapeText(*value));
        } else if (line.name == "N") {
            // The value is split while still escaped; unescaping first would turn an escaped
            // semicolon inside a part into a separator.
            if (structured_.empty()) structured_ = oneLine(nameFromParts(splitEscaped(*value, u';')));
        } else if (line.name == "ORG") {
            if (organisation_.empty()) {
                // Only the first unit, the organisation itself, can name the contact: "Example
                // Ltd;Sales" gives "Example Ltd".
                const std::vector<std::u16string> units = splitEscaped(*value, u';');
                organisation_ = units.empty() ? std::u16string() : oneLine(units.front());
            }
        } else if (line.name == "TEL") {
            std::u16string number = plainNumber(unescapeText(*value));
            if (!number.empty())
                c_.numbers.push_back({numberKind(line), std::move(number), preferred(line), isTyped(line)});
        } else if (line.name == "EMAIL") {
            std::u16string address = trimmed(unescapeText(*value));
            if (address.substr(0, 7) == u"mailto:") address.erase(0, 7);
            if (!address.empty()) emails_.push_back({std::move(address), preferred(line)});
        } else {
            // Only CATEGORIES is left here. A property added to the wanted list needs its own
            // branch above, or its value would end up as categories.
            for (std::u16string& category : splitEscaped(*value, u',')) {
                category = trimmed(category);
                if (!category.empty()) c_.categories.push_back(std::move(category));
            }
        }
    }

    // Moves the collected data out, so a card can be finished only once; next discards it straight
    // afterwards.
    std::optional<VCardContact> finish(VCardProblem& problem) {
        if (badText_) {
            problem = VCardProblem::BadText;
            return std::nullopt;
        }
        VCardContact c = std::move(c_);
        c.name = formatted_.empty() ? structured_ : formatted_;
        // A company's card, or one with only a number: its numbers are not
        // lost for want of a name.
        if (c.name.empty()) c.name = organisation_;
        // This runs before the sort below, so the name is the first number in file order, not the
        // preferred one.
        if (c.name.empty() && !c.numbers.empty()) c.name = c.numbers.front().number;
        if (c.name.empty()) {
            problem = VCardProblem::NoName;
            return std::nullopt;
        }
        // Stable, so equals keep the card's order: A, B preferred, C preferred becomes B, C, A.
        // entryFromContact fills fields in this order and so favours preferred numbers.
        std::stable_sort(c.numbers.begin(), c.numbers.end(),
                         [](const VCardNumber& a, const VCardNumber& b) { return a.preferred && !b.preferred; });
        std::stable_sort(emails_.begin(), emails_.end(),
                         [](const Email& a, const Email& b) { return a.preferred && !b.preferred; });
        for (Email& e : emails_) c.emails.push_back(std::move(e.address));
        return c;
    }

private:
    struct Email {
        std::u16string address;
        bool preferred;
    };
    VCardContact c_;
    // Kept apart because FN, N and ORG may come in any order; finish ranks them.
    std::u16string formatted_, structured_, organisation_;
    // The addresses wait here with their flag, which the contact does not keep, until finish has
    // sorted them.
    std::vector<Email> emails_;
    bool badText_ = false;
};

namespace {

std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

// "BEGIN:VCARD" and "END:VCARD", also with a stray byte behind them
// ("END:VCARD." as one phone writes it).
bool isCardLine(const ContentLine& line, std::string_view verb) {
    if (line.name != verb) return false;
    const std::string value = upperAscii(line.value);
    if (value.rfind("VCARD", 0) != 0) return false;
    // A letter, digit, underscore or hyphen makes it a longer word: "VCARD." passes, "VCARDS" does
    // not.
    for (char ch : std::string_view(value).substr(5))
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-') return false;
    return true;
}

}  // namespace

std::u16string plainNumber(std::u16string_view written) {
    std::u16string out;
    for (char16_t c : written)
        if (c != u' ' && c != u'-' && c != u'.' && c != u'(' && c != u')' && c != u'/' && c != u'\t') out += c;
    // Looked for after the separators are gone, so a blank before or behind "tel:" does not hide
    // it.
    const auto scheme = [&] {
        return out.size() >= 4 && (out.compare(0, 4, u"tel:") == 0 || out.compare(0, 4, u"TEL:") == 0);
    };
    // Repeats for a doubled scheme and ends because each round removes four characters.
    // "tel:+1-555-0100;ext=5" becomes "+15550100".
    while (scheme()) {
        out.erase(0, 4);
        // Without a semicolon find gives npos, on which erase would throw; the minimum turns that
        // into erasing nothing.
        out.erase(std::min(out.find(u';'), out.size()));  // ";ext=", ";phone-context="
    }
    return out;
}

VCardReader::VCardReader(LineSource& lines) : lines_(lines) {}
// Defined here because destroying the unique_ptr needs the complete Card, which the header only
// declares.
VCardReader::~VCardReader() = default;

std::optional<VCardItem> VCardReader::next() {
    ContentLine line;
    while (lines_.next(line)) {
        const bool begin = isCardLine(line, "BEGIN");
        const bool end = isCardLine(line, "END");
        if (begin) {
            // A BEGIN inside an open card ends that card as refused. The new card is already open
            // when this returns, so the next call goes on with it, and the refusal carries the
            // number before it.
            const bool unended = card_ != nullptr;
            card_ = std::make_unique<Card>();
            ++number_;
            if (unended) return VCardItem{std::nullopt, {number_ - 1, VCardProblem::NoEnd}};
        } else if (end && card_) {
            // A starting value only: finish sets the problem whenever it gives no contact.
            VCardProblem problem = VCardProblem::NoEnd;
            std::optional<VCardContact> c = card_->finish(problem);
            // With no card open, lines up to the next BEGIN are ignored, a stray END among them.
            card_.reset();
            if (c) return VCardItem{std::move(c), {}};
            return VCardItem{std::nullopt, {number_, problem}};
        } else if (card_) {
            card_->add(line);
        }
    }
    // The source ended inside a card. It is reported once; the reset lets the following call
    // return nullopt.
    if (!card_) return std::nullopt;
    card_.reset();
    return VCardItem{std::nullopt, {number_, VCardProblem::NoEnd}};
}

std::size_t countVCards(LineSource& lines) {
    // Each BEGIN:VCARD starts one card the reader gives: a contact or a refusal.
    ContentLineReader reader(lines);
    ContentLine line;
    std::size_t cards = 0;
    // This reads the source to its end, so reading the cards afterwards needs the lines from the
    // start again.
    while (reader.next(line))
        if (isCardLine(line, "BEGIN")) ++cards;
    return cards;
}

VCardFile readVCards(std::string_view bytes) {
    VCardFile file;
    TextLines lines(bytes);
    VCardReader reader(lines);
    while (std::optional<VCardItem> item = reader.next()) {
        if (item->contact) file.contacts.push_back(std::move(*item->contact));
        else file.refused.push_back(item->refusal);
    }
    return file;
}

std::string writeVCard(const VCardContact& contact) {
    const std::string name = escapeText(utf8(contact.name));
    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    // The contact has no separate name parts, so the whole name stands in the family field.
    // Escaping keeps a semicolon in it from starting another part.
    out += foldedLine("N:" + name + ";;;;");
    out += foldedLine("FN:" + name);
    for (const VCardNumber& n : contact.numbers)
        // A number whose kind was never named is written without one.
        out += foldedLine((n.typed ? std::string("TEL;TYPE=") + typeOf(n.kind) + (n.preferred ? ",PREF" : "")
                                   : std::string(n.preferred ? "TEL;TYPE=PREF" : "TEL")) +
                          ":" + escapeText(utf8(n.number)));
    for (const std::u16string& e : contact.emails) out += foldedLine("EMAIL;TYPE=INTERNET:" + escapeText(utf8(e)));
    if (!contact.categories.empty()) {
        std::string list;
        // Each category is escaped before joining, so a comma inside one stays distinct from the
        // commas between them.
        for (const std::u16string& c : contact.categories) list += (list.empty() ? "" : ",") + escapeText(utf8(c));
        out += foldedLine("CATEGORIES:" + list);
    }
    out += "END:VCARD\r\n";
    return out;
}

}  // namespace korven::store
