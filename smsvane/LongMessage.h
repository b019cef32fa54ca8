#pragma once
// Splitting a text into the parts of a long message, as the callers of
// ISms::send do: one reference for all parts, sequence numbers from 1.
#include <string>
#include <string_view>
#include <vector>

#include "contracts/ISms.h"

namespace korven::sms {

struct SplitMessage {
    bool ucs2 = false;
    std::vector<std::u16string> parts;  // one part: sent without header
};

// 7-bit when the GSM alphabet carries the whole text and ucs2 is not
// forced. Parts hold 160 septets / 70 characters alone, 153 / 67 each when
// there are several; an escape pair or a surrogate pair is never cut.
SplitMessage splitMessage(std::u16string_view text, bool forceUcs2 = false);

// The records to hand to ISms::send, one per part.
std::vector<SmsRecord> partRecords(const SplitMessage& message, std::u16string_view address, int reference,
                                   int validityHours, bool statusReport);

} // namespace korven::sms
