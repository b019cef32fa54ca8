/*
 * Splits a text and sends its parts in order, noting in SendOutcome how far it got. The split is
 * stored before the first call to the card, so a failed send still returns the texts.
 */
#include "browser/rules/MessageSend.h"

#include "browser/rules/MessageFolders.h"
#include "contracts/ISms.h"
#include "smsvane/LongMessage.h"
#include "store/DownloadUi.h"
#include "store/InfoStore.h"

namespace korven::browser {

SendOutcome sendMessage(ISms& sms, std::u16string_view recipient, std::u16string_view text, bool statusReport) {
    SendOutcome out;
    const sms::SplitMessage split = sms::splitMessage(text);
    out.ucs2 = split.ucs2;
    out.parts = split.parts;
    if (!sms.setMode(0)) return out;
    const int reference = split.parts.size() > 1 ? sms.nextFreeReference() : 0;
    if (split.parts.size() > 1) out.reference = reference;
    for (SmsRecord& record : sms::partRecords(split, recipient, reference, kComposeValidityHours, statusReport)) {
        if (!sms.send(&record, record.length)) return out;
        ++out.sent;
        // Asked directly after each send, so references[i] belongs to parts[i].
        out.references.push_back(sms.sentReference());
    }
    out.ok = true;
    return out;
}

}  // namespace korven::browser
