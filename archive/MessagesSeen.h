#pragma once
// What the card, the SMS library and the store hand over, as the
// archive's messages and reports.
#include <span>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "contracts/ISms.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::archive {

struct SeenOnCard {
    std::vector<ArchivedMessage> messages;
    std::vector<ReportSeen> reports;
};

// A list's records of storage 0..4 (card memory, SIM1..SIM4): the parts of
// a long message gathered into one message, decoded status reports apart.
// Records whose PDU did not decode are to be left out by the caller.
SeenOnCard seenInList(std::span<const SmsRecord> records, int storage);
// One message read or delivered (+CMT); storage -1 when it was not stored.
ArchivedMessage seenMessage(const SmsRecord& record, int storage);
// A decoded "+CDS:" report.
ReportSeen seenReport(const SmsRecord& report);
// Every message of the store (a backup, the window's list), each long
// message one message with its parts in chain order.
std::vector<ArchivedMessage> seenInStore(const store::CInfoStore& store);

// A message sent from here: one text per part, the card's reference of
// each part (-1 unknown), the long message's reference, the send time.
ArchivedMessage sentMessage(std::u16string_view number, const std::vector<std::u16string>& parts,
                            const std::vector<int>& references, int concatReference, bool reportRequested,
                            std::u16string_view sendTime);
// "yy-MM-dd hh:mm:ss", local time, as the card writes its times.
std::u16string timestampNow();

}  // namespace korven::archive
