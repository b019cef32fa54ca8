#pragma once
// Sending one written message to one recipient through the SMS library:
// one reference for all parts of a long message, PDU mode.
#include <string>
#include <string_view>
#include <vector>

#include "store/MessageEntry.h"

namespace korven {
class ISms;
}
namespace korven::store {
class CInfoStore;
class CardState;
}  // namespace korven::store

namespace korven::browser {

// Validity a message written here asks for: one week.
inline constexpr int kComposeValidityHours = 168;

struct SendOutcome {
    bool ok = false;
    int sent = 0;  // parts the card took
    bool ucs2 = false;
    std::vector<std::u16string> parts;  // the texts as split, for the kept copy
    std::vector<int> references;  // the card's reference of each part sent, -1 when it gave none
    int reference = -1;  // the long message's concatenation reference; -1 for one part
};

// Stops at the first part the card refuses; a message of one part goes
// without header.
SendOutcome sendMessage(ISms& sms, std::u16string_view recipient, std::u16string_view text, bool statusReport);

}  // namespace korven::browser
