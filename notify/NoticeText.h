#pragma once
// What a notice says, from what arrived and the phonebook. Pure, so the
// texts are tested without a window or a notification service.
#include <functional>
#include <string>
#include <string_view>

#include "contracts/PhoneNumber.h"
#include "notify/ArrivedMessage.h"
#include "notify/Notifier.h"

namespace korven::notify {

// The formats in the selected language; %1 and %2 are filled in.
struct NoticeTexts {
    std::u16string messageFrom;  // "来自 %1 的新短信"
    std::u16string newMessage;  // "收到新短信": sender unknown
    std::u16string callFrom;  // "%1 来电"
    std::u16string incomingCall;  // "来电": number withheld or not yet known
    std::u16string storageNearlyFull;  // "短信存储空间即将用完（%1/%2）"
    std::u16string storageAdvice;  // what to do about it
};

// The name the phonebook holds for a number; empty when none.
using NameLookup = std::function<std::u16string(std::u16string_view number)>;

// Numbers are compared by the one rule of korven::PhoneNumber.
using korven::sameNumber;

// The first line of a text, controls turned to spaces, trimmed, cut to
// maxChars with an ellipsis.
std::u16string firstLine(std::u16string_view text, std::size_t maxChars = 100);

// A message's text for a notice: every line as firstLine makes it, blank
// lines inside kept, none at either end, cut to maxChars with an ellipsis.
std::u16string messageBody(std::u16string_view text, std::size_t maxChars = 1000);

// The name for a number when the phonebook has one, else the number.
std::u16string senderLabel(std::u16string_view number, const NameLookup& names);

// format with %1 (and %2) replaced.
std::u16string fillIn(std::u16string_view format, std::u16string_view first, std::u16string_view second = {});

Notice messageNotice(const ArrivedMessage& message, const NameLookup& names, const NoticeTexts& texts);
Notice callNotice(std::u16string_view number, const NameLookup& names, const NoticeTexts& texts);
Notice storageNotice(int used, int total, const NoticeTexts& texts);

}  // namespace korven::notify
