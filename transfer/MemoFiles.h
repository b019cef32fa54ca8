#pragma once
// Memos to and from vCalendar files: one ".vcs" file per memo, named after
// its alarm and its number in the export; an import reads every file it is
// given and names the ones that failed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "contracts/MemoEntry.h"
#include "store/VCalendar.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// Writes the memos (in the order given) into folder. A file that cannot be
// written is named in one message at the end.
TransferResult exportMemos(const TransferContext& context, const std::vector<const MemoEntry*>& memos,
                           const std::filesystem::path& folder);

// Adds one computer memo per file that reads as an event.
TransferResult importMemos(const TransferContext& context, const std::vector<std::filesystem::path>& files);

// The events of one .vcs file, and what could not be read of it: one line
// per refused event (path, line, reason) or the reason the file could not
// be read at all; empty when everything came in.
struct CalendarFileReading {
    store::VcsFile file;
    std::u16string failure;
};
CalendarFileReading readVcsFile(const TransferContext& context, const std::filesystem::path& file);

// Why a file could not be read: too large, no regular file, or the system's reason.
std::u16string fileReadFailure(const TransferContext& context, const std::filesystem::path& file, int error,
                               std::uint64_t limit);

// The open-file dialog's selection as one text: the folder, then each name,
// each ended by NUL, and a closing NUL. A selection whose text does not fit
// kImportSelectionChars is refused as too many files.
inline constexpr std::size_t kImportSelectionChars = 128000;
bool selectionFits(const std::vector<std::filesystem::path>& files);

}  // namespace korven::transfer
