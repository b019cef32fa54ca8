#pragma once
// vCard exchange of phonebook contacts: cards are written as vCard 3.0 and
// read in 2.1, 3.0 and 4.0, as phones, address books and mail programs
// write them. Pure: bytes in, contacts out, and back.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ContentLines.h"

namespace korven::store {

// Where a number goes in a phonebook entry.
enum class NumberKind { Mobile, Office, Home, Fax };

struct VCardNumber {
    NumberKind kind = NumberKind::Mobile;
    std::u16string number;  // as written, visual separators dropped
    bool preferred = false;
    bool typed = true;  // false: the card named no kind; Mobile is a guess
    bool operator==(const VCardNumber&) const = default;
};

struct VCardContact {
    std::u16string name;
    std::vector<VCardNumber> numbers;  // in the card's order, preferred first per kind
    std::vector<std::u16string> emails;  // preferred first
    std::vector<std::u16string> categories;
    bool operator==(const VCardContact&) const = default;
};

enum class VCardProblem {
    NoEnd,  // BEGIN:VCARD without END:VCARD
    BadText,  // a value's bytes are no text in its charset
    NoName,  // no FN, N or ORG names anyone, and no number can stand for one
};

struct VCardRefusal {
    int card = 0;  // 1-based position in the file
    VCardProblem problem = VCardProblem::NoEnd;
    bool operator==(const VCardRefusal&) const = default;
};

struct VCardFile {
    std::vector<VCardContact> contacts;
    std::vector<VCardRefusal> refused;
};

// Every card of the file: the contacts read and the cards refused, why.
VCardFile readVCards(std::string_view bytes);

// How many cards VCardReader gives for these lines.
std::size_t countVCards(LineSource& lines);

// One card of a file: its contact, or else why it was refused.
struct VCardItem {
    std::optional<VCardContact> contact;
    VCardRefusal refusal;  // when there is no contact
};

// The cards of a source one at a time, in file order: only the card being
// read is held, whatever the file's size.
class VCardReader {
public:
    explicit VCardReader(LineSource& lines);
    ~VCardReader();
    VCardReader(const VCardReader&) = delete;
    VCardReader& operator=(const VCardReader&) = delete;
    // The next card; nullopt at the end.
    std::optional<VCardItem> next();

private:
    class Card;
    ContentLineReader lines_;
    std::unique_ptr<Card> card_;  // the card begun, until its END
    int number_ = 0;
};

// One vCard 3.0 card, UTF-8, CRLF, folded at 75 bytes.
std::string writeVCard(const VCardContact& contact);

// A number as the card may store it: visual separators (space - . ( ) /)
// and a "tel:" scheme with its parameters dropped.
std::u16string plainNumber(std::u16string_view written);

}  // namespace korven::store
