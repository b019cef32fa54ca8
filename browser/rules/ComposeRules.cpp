/*
 * Turns what the user writes into message data and reads delivery results back. Text is counted
 * and split, a line of recipients is cut into cleaned numbers, and each part of a message becomes
 * a store record. Later a status report is matched to the parts still waiting, its status octet is
 * read as a delivery state, and the states of the parts are combined into one for the message. No
 * state is kept here between calls.
 */
#include "browser/rules/ComposeRules.h"

#include "browser/rules/MessageFolders.h"
#include "contracts/StorageLocation.h"
#include "smsvane/LongMessage.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

namespace korven::browser {

using namespace korven::store;

namespace {

constexpr std::size_t kMaxAddressDigits = 20;

bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string number(int n) {
    std::u16string s;
    for (char c : std::to_string(n)) s += char16_t(c);
    return s;
}

std::u16string trimmed(std::u16string_view s) {
    const auto first = s.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos) return {};
    const auto last = s.find_last_not_of(u" \t");
    return std::u16string(s.substr(first, last - first + 1));
}

// The number inside "Name <number>" or "Name (number)", else the text.
std::u16string_view numberPart(std::u16string_view item) {
    // The last bracket of each kind counts, and angle brackets are tried first: "Ann (home) <123>"
    // gives 123. A closing bracket before the opening one counts as no pair.
    for (auto [open, close] : {std::pair{u'<', u'>'}, std::pair{u'(', u')'}}) {
        const auto a = item.rfind(open);
        const auto b = item.rfind(close);
        if (a != std::u16string_view::npos && b != std::u16string_view::npos && b > a)
            return item.substr(a + 1, b - a - 1);
    }
    return item;
}

// "+" then 1..20 of 0-9 * #, with spaces and dashes dropped; empty when
// the text is no such number.
std::u16string cleanNumber(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'-') continue;
        // A "+" is taken only while nothing has been kept yet; a later one makes the whole text
        // invalid. "+49 17-1" becomes "+49171".
        if (c == u'+' && out.empty()) {
            out += c;
            continue;
        }
        if (!((c >= u'0' && c <= u'9') || c == u'*' || c == u'#')) return {};
        out += c;
    }
    // The "+" is not counted, so 21 characters can pass with it, while a "+" alone has 0 digits
    // and fails.
    const std::size_t digits = out.size() - (out.starts_with(u'+') ? 1 : 0);
    return digits >= 1 && digits <= kMaxAddressDigits ? out : std::u16string{};
}

}  // namespace

MessageCount countMessage(std::u16string_view text) {
    MessageCount c;
    for (char16_t ch : text)
        if (!isLowSurrogate(ch)) ++c.characters;
    const sms::SplitMessage split = sms::splitMessage(text);
    c.ucs2 = split.ucs2;
    c.parts = text.empty() ? 0 : int(split.parts.size());
    return c;
}

std::u16string counterText(const MessageCount& count, std::u16string_view format, std::u16string_view gsm,
                           std::u16string_view ucs2) {
    std::u16string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A "%" not followed by 1, 2 or 3 is copied as it stands.
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'3') {
            switch (format[++i]) {
            case u'1': out += number(count.characters); break;
            case u'2': out += number(count.parts); break;
            default: out += count.ucs2 ? ucs2 : gsm; break;
            }
        } else {
            out += format[i];
        }
    }
    return out;
}

Recipients parseRecipients(std::u16string_view text) {
    Recipients r;
    std::size_t start = 0;
    // For the last item end is text.size(), so start becomes one more and the loop stops. "12;;34"
    // gives "12", an empty item that is skipped, and "34".
    while (start <= text.size()) {
        const auto end = std::min(text.find_first_of(u";,", start), text.size());
        const std::u16string item = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        const std::u16string n = cleanNumber(numberPart(item));
        if (n.empty()) {
            // Keeps the whole trimmed item, not just its number part.
            if (r.invalid.empty()) r.invalid = item;
            continue;
        }
        // Repeats are found after cleaning, so "12-3" and "123" are kept once.
        if (std::find(r.numbers.begin(), r.numbers.end(), n) == r.numbers.end()) r.numbers.push_back(n);
    }
    return r;
}

Draft replyDraft(const StoredMessage& first) { return {std::u16string(addressOf(first)), {}}; }

Draft forwardDraft(const StoredMessage& first) { return {{}, wholeText(first)}; }

std::vector<MessageEntry> keptCopies(const std::vector<std::u16string>& parts, std::u16string_view address,
                                     std::u16string_view timestamp, std::uint16_t state, bool ucs2,
                                     std::uint32_t validityHours) {
    std::vector<MessageEntry> copies;
    for (const std::u16string& part : parts) {
        MessageEntry m{};
        m.location = kStorageComputer;
        m.state = state;
        m.ucs2 = ucs2 ? 1 : 0;
        m.validityHours = validityHours;
        setFieldText(m.address, address);
        setText(m.timestamp, timestamp);
        setText(m.text, part);
        copies.push_back(m);
    }
    return copies;
}

std::vector<StoredMessage*> reportTarget(const CInfoStore& store, std::u16string_view recipient, int reference) {
    const int count = store.messageCount();
    StoredMessage* unreferenced = nullptr;
    for (int i = 0; i < count; ++i) {
        StoredMessage* m = store.message(i);
        if (m->delivery != Delivery::Pending || !sameNumber(addressOf(*m), recipient)) continue;
        // An exact match may come late, so the loop does not stop at a fallback. The test for >= 0
        // keeps a negative reference from matching parts that have none.
        if (m->sentReference >= 0 && m->sentReference == reference) return {m};
        // Only the first part of a message can be the fallback, since partsOf below collects the
        // message starting from it.
        if (!unreferenced && !m->previous && m->sentReference < 0) unreferenced = m;
    }
    return unreferenced ? partsOf(unreferenced) : std::vector<StoredMessage*>{};
}

Delivery messageDelivery(const StoredMessage& first) {
    if (first.delivery == Delivery::None) return Delivery::None;
    bool waiting = false;
    // A failed part decides at once, while a pending one must wait for the rest of the loop, as a
    // failed part may follow.
    for (const StoredMessage* part : partsOf(&first)) {
        if (part->delivery == Delivery::Failed) return Delivery::Failed;
        waiting = waiting || part->delivery == Delivery::Pending;
    }
    return waiting ? Delivery::Pending : Delivery::Delivered;
}

// "1F" is 1 * 16 + 15 = 31, delivered; "30" is 48, pending; "46" is 70, failed. Anything but two
// hex digits gives None.
Delivery deliveryOfStatus(std::u16string_view statusHex) {
    if (statusHex.size() != 2) return Delivery::None;
    int value = 0;
    for (char16_t c : statusHex) {
        int d = c >= u'0' && c <= u'9'   ? c - u'0'
                : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                         : -1;
        if (d < 0) return Delivery::None;
        value = value * 16 + d;
    }
    if (value < 0x20) return Delivery::Delivered;
    if (value < 0x40) return Delivery::Pending;
    return Delivery::Failed;
}

}  // namespace korven::browser
