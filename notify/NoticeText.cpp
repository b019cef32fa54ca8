/*
 * Builds notices from what arrived, a name lookup and the texts of the selected language. Message
 * and call notices get their name from senderLabel and put it into the title with fillIn. Message
 * text goes through messageBody, which cleans it line by line with firstLine. Nothing is kept
 * between calls.
 */
#include "notify/NoticeText.h"

namespace korven::notify {
namespace {

// C0 controls, DEL and C1 controls; a tab counts too, so it becomes a space.
bool isControl(char16_t c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0); }

std::u16string decimal(int value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace

std::u16string firstLine(std::u16string_view text, std::size_t maxChars) {
    const auto end = text.find_first_of(u"\r\n");
    std::u16string line(text.substr(0, end));
    for (char16_t& c : line) {
        if (isControl(c)) c = u' ';
    }
    const auto first = line.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    line = line.substr(first, line.find_last_not_of(u' ') - first + 1);
    if (line.size() > maxChars) {
        // Never cut between the two halves of a surrogate pair.
        std::size_t cut = maxChars;
        if (cut > 0 && line[cut - 1] >= 0xD800 && line[cut - 1] <= 0xDBFF) --cut;
        // The ellipsis comes on top of maxChars, so the result can be one unit longer than the
        // limit.
        line = line.substr(0, cut) + u"…";
    }
    return line;
}

std::u16string messageBody(std::u16string_view text, std::size_t maxChars) {
    std::u16string out;
    std::size_t at = 0;
    // With <=, an empty text or the empty line after a final break still makes one pass; at then
    // moves beyond the size and ends the loop.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", at);
        if (end == std::u16string_view::npos) end = text.size();
        // The limit is the whole text's size, so no single line is cut here; only the joined body
        // is.
        std::u16string line = firstLine(text.substr(at, end - at), text.size());
        // Blank lines before the first text are dropped; later ones stay as a bare newline, and
        // those at the end are popped after the loop.
        if (!out.empty() || !line.empty()) out += line + u'\n';
        // CRLF is one break: in "a\r\nb" end moves from 1 to 2, and the next line starts at 3.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        at = end + 1;
    }
    while (!out.empty() && out.back() == u'\n') out.pop_back();
    if (out.size() > maxChars) {
        std::size_t cut = maxChars;
        if (cut > 0 && out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) --cut;
        out = out.substr(0, cut) + u"…";
    }
    return out;
}

std::u16string senderLabel(std::u16string_view number, const NameLookup& names) {
    if (!number.empty() && names) {
        std::u16string name = names(number);
        if (!name.empty()) return name;
    }
    return std::u16string(number);
}

// Inserted text is not scanned again, so a name containing %2 stays as written. A % not followed
// by 1 or 2 is copied.
std::u16string fillIn(std::u16string_view format, std::u16string_view first, std::u16string_view second) {
    std::u16string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'1' || format[i + 1] == u'2')) {
            out += format[i + 1] == u'1' ? first : second;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

Notice messageNotice(const ArrivedMessage& message, const NameLookup& names, const NoticeTexts& texts) {
    Notice n;
    n.kind = NoticeKind::Message;
    const std::u16string sender = senderLabel(message.sender, names);
    n.title = sender.empty() ? texts.newMessage : fillIn(texts.messageFrom, sender);
    n.body = messageBody(message.text);
    n.storage = message.storage;
    n.index = message.index;
    return n;
}

Notice callNotice(std::u16string_view number, const NameLookup& names, const NoticeTexts& texts) {
    Notice n;
    n.kind = NoticeKind::Call;
    const std::u16string caller = senderLabel(number, names);
    n.title = caller.empty() ? texts.incomingCall : fillIn(texts.callFrom, caller);
    // With a name in the title, the number still shows below it.
    if (caller != number) n.body = std::u16string(number);
    return n;
}

Notice storageNotice(int used, int total, const NoticeTexts& texts) {
    Notice n;
    n.kind = NoticeKind::StorageNearlyFull;
    n.title = fillIn(texts.storageNearlyFull, decimal(used), decimal(total));
    n.body = texts.storageAdvice;
    return n;
}

}  // namespace korven::notify
