#include "browser/rules/MessageSend.h"

#include "smsvane/ISms.h"
#include "smsvane/LongMessage.h"

namespace korven::browser {

SendOutcome sendMessage(ISms& sms, std::u16string_view recipient, std::u16string_view text, bool statusReport) {
    SendOutcome out;
    const sms::SplitMessage split = sms::splitMessage(text);
    out.ucs2 = split.ucs2;
    out.parts = split.parts;
    if (!sms.setMode(0)) return out;
    const int reference = split.parts.size() > 1 ? sms.nextFreeReference() : 0;
    for (SmsRecord& record : sms::partRecords(split, recipient, reference, kComposeValidityHours, statusReport)) {
        if (!sms.send(&record, record.length)) return out;
        ++out.sent;
    }
    out.ok = true;
    return out;
}

}  // namespace korven::browser
