#pragma once
// The archive as the program keeps messages in it: opened at first use
// (never at start-up, where a check of a large file would wait), written a
// message or a list at a time on the caller's thread, each failure told to
// the owner, and nothing asked while the user has it turned off.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "archive/Archive.h"
#include "contracts/ISms.h"

namespace korven::archive {

class ArchiveKeeper {
public:
    using Problem = std::function<void(const ArchiveStatus& status, const std::optional<SetAside>& setAside)>;

    // wanted is asked before each write; path null: nowhere to keep it.
    ArchiveKeeper(std::optional<std::filesystem::path> path, std::function<bool()> wanted, Problem problem);
    ~ArchiveKeeper();
    ArchiveKeeper(const ArchiveKeeper&) = delete;
    ArchiveKeeper& operator=(const ArchiveKeeper&) = delete;

    // Each true when kept (or when the archive is off).
    bool listed(std::span<const SmsRecord> records, int storage);  // decoded records of storage 0..4
    bool arrived(const SmsRecord& record, int storage);  // storage -1: delivered directly
    bool report(const SmsRecord& report);  // a decoded "+CDS:"
    bool keep(std::span<const ArchivedMessage> messages);

    // Null while off or when it cannot be opened.
    Archive* archive();

private:
    bool store(std::span<const ArchivedMessage> messages, std::span<const ReportSeen> reports);

    std::optional<std::filesystem::path> path_;
    std::function<bool()> wanted_;
    Problem problem_;
    OpenedArchive opened_;
};

}  // namespace korven::archive
