#pragma once
// Memos to and from iCalendar files: all chosen memos into one .ics, and
// the events and to-dos of .ics files as computer memos. An event that
// cannot be a memo is named with its reason; the others still come in.
#include <filesystem>
#include <string>
#include <vector>

#include "contracts/MemoEntry.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// Now in UTC as a calendar's DTSTAMP ("YYYYMMDDTHHMMSSZ").
std::string utcStamp();

// Writes the memos (in the order given) as one calendar.
TransferResult exportICalendar(const TransferContext& context, const std::vector<const MemoEntry*>& memos,
                               const std::filesystem::path& file);

// Adds one computer memo per event or to-do of the files that can be one.
TransferResult importICalendar(const TransferContext& context, const std::vector<std::filesystem::path>& files);

}  // namespace korven::transfer
