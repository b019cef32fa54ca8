#pragma once
// From the SMS library's list to the store's message entries: the parts of
// a long message are gathered and ordered, and each record becomes one
// MessageEntry.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/ISms.h"
#include "store/MessageEntry.h"

namespace korven::store {

inline constexpr char16_t kTextStatusReportReceived[] = u"状态报告:已收到";
inline constexpr char16_t kTextStatusReportPrefix[] = u"状态报告:";
inline constexpr unsigned kIdStatusReportReceived = 64326;
inline constexpr unsigned kIdStatusReportPrefix = 64327;

// The texts a status report is stored with, in the window's language.
struct StatusReportTexts {
    std::u16string received = kTextStatusReportReceived;  // delivered (status 0)
    std::u16string prefix = kTextStatusReportPrefix;  // before any other status
};

// Groups the list's records into messages, in list order of their first
// record found. A part of a message of two or more parts gathers every
// record not yet taken with the same sender, reference and number of parts, ordered
// by sequence number; a second record with a sequence number already taken
// stays for a later message. Each group holds indices into records.
std::vector<std::vector<std::size_t>> gatherMessages(std::span<const SmsRecord> records);

// Location flag of a message storage 0..4 (card memory, SIM1..SIM4); 0 for
// any other.
std::uint16_t locationOfSmsStorage(int storage);
// MessageState of a listed status 0..3; 0 for any other.
std::uint16_t stateOfSmsStatus(int status);

// The store's entry for one listed record of storage 0..4.
MessageEntry messageFromSms(const SmsRecord& record, int storage, const StatusReportTexts& texts = {});

// The entry of a listed record whose PDU gave no message: its index, status
// and storage, and as text "[why] " and as much of the PDU as the text holds.
MessageEntry undecodedMessage(const SmsRecord& record, int storage, std::u16string_view why, std::string_view pdu);

// The string id and built-in text of an undecoded entry's reason.
unsigned undecodedReasonId(int reason);
std::u16string_view undecodedReasonBuiltin(int reason);

} // namespace korven::store
