#include "store/MessageStoreFile.h"

#include <array>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "contracts/StorageLocation.h"
#include "store/ByteOrder.h"
#include "store/AtomicFile.h"
#include "store/InfoStore.h"
#include "store/InputFile.h"
#include "store/MessageChains.h"
#include "store/RecordBytes.h"
#include "store/VersionText.h"

namespace korven::store {
namespace {

// An older phonebook record is read as far as it goes (the fields it does
// not reach stay empty); one that does not even hold the 20 bytes before
// the name is no record, and a huge count of such slivers would only cost
// memory.
constexpr std::uint32_t kOldPhonebookMinBytes = 20;

FileResult writeFailure(const AtomicFile& file) { return FileResult::failure(systemErrorText(file.error())); }

// The file's bytes, read in one pass, taken from the front.
class FileBytes {
public:
    FileBytes(std::span<const std::uint8_t> bytes, int error) : rest_(bytes), error_(error) {}
    // The next n bytes, or nullopt (and nothing taken) when fewer are left.
    std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
        if (rest_.size() < n) return std::nullopt;
        const std::span<const std::uint8_t> out = rest_.first(n);
        rest_ = rest_.subspan(n);
        return out;
    }
    bool read(std::span<std::uint8_t> out) {
        const auto bytes = take(out.size());
        if (bytes) std::copy(bytes->begin(), bytes->end(), out.begin());
        return bytes.has_value();
    }
    std::optional<std::uint32_t> readU32() {
        const auto bytes = take(4);
        if (!bytes) return std::nullopt;
        return readLe32(bytes->data());
    }
    bool skip(std::uint64_t n) { return n <= rest_.size() && take(std::size_t(n)); }
    // errno of the read that ended the file early, 0 when it merely ended.
    int error() const { return error_; }

private:
    std::span<const std::uint8_t> rest_;
    int error_;
};

class StoreReader {
public:
    StoreReader(CInfoStore& store, FileBytes& in) : store_(store), in_(in) {}

    FileResult run() {
        std::array<std::uint8_t, kMsfVersionBytes> version{};
        in_.read(version);  // a short file fails the comparison below
        std::u16string text = versionTextOf(version);
        if (text != kMsfVersionCurrent && text != kMsfVersionOlder) return FileResult::failure(kTextWrongFileType);

        auto m = in_.readU32();
        auto p = in_.readU32();
        auto n = in_.readU32();
        if (!m || !p || !n) return shortRead();
        if (!readMessages(*m)) return result_;
        if (!readPhonebook(*p)) return result_;
        if (!readMemos(*n)) return result_;
        return FileResult::success();
    }

private:
    bool stop(FileResult result) {
        result_ = std::move(result);
        return false;
    }
    FileResult shortRead() const {
        return FileResult::failure(in_.error() ? systemErrorText(in_.error()) : std::u16string{});
    }
    // A size that cannot be a record of the section is a damaged file; a
    // size of 0 would make records out of no bytes at all.
    bool checkSize(std::uint32_t count, bool ok) {
        if (count == 0 || ok) return true;
        return stop(FileResult::failure(kTextWrongFileType));
    }

    bool readMessages(std::uint32_t count) {
        auto size = in_.readU32();
        if (!size) return stop(shortRead());
        if (!checkSize(count, *size == kMessageRecordBytes)) return false;
        std::uint32_t taken = 0;
        std::vector<StoredMessage*> chain;
        while (taken < count) {
            MessageEntry first{};
            if (!readMessage(first)) return false;
            ++taken;
            std::uint32_t following = first.nextPart;
            if (following >= kMaxMessageParts) return stop(FileResult::failure(kTextWrongFileType));
            first.previousPart = first.nextPart = 0;
            chain.assign(1, store_.addMessage(first));
            // Each following part is one more record of the file; the read
            // ends with the file, whatever the count claims.
            for (std::uint32_t k = 0; k < following; ++k) {
                MessageEntry part{};
                if (!readMessage(part)) {
                    CInfoStore::linkParts(chain);  // the parts read so far stay linked
                    return false;
                }
                ++taken;
                part.previousPart = part.nextPart = 0;
                chain.push_back(store_.addMessage(part));
            }
            CInfoStore::linkParts(chain);
        }
        return true;
    }

    bool readMessage(MessageEntry& out) {
        const auto bytes = in_.take(kMessageRecordBytes);
        if (!bytes) return stop(shortRead());
        out = readMessageRecord(bytes->first<kMessageRecordBytes>());
        return true;
    }

    bool readPhonebook(std::uint32_t count) {
        auto size = in_.readU32();
        if (!size) return stop(shortRead());
        const bool current = *size == kPhonebookRecordBytes;
        if (!checkSize(count, current || *size >= kOldPhonebookMinBytes)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (current) {
                const auto bytes = in_.take(kPhonebookRecordBytes);
                if (!bytes) return stop(shortRead());
                store_.addEntry(readPhonebookRecord(bytes->first<kPhonebookRecordBytes>()));
                continue;
            }
            // Older records: at most 296 bytes are used, the rest passed over.
            std::array<std::uint8_t, kOldPhonebookRecordBytes> bytes{};
            std::uint32_t used = *size < kOldPhonebookRecordBytes ? *size : std::uint32_t(kOldPhonebookRecordBytes);
            if (!in_.read(std::span(bytes.data(), used)) || !in_.skip(*size - used)) return stop(shortRead());
            store_.addEntry(readOldPhonebookRecord(bytes));
        }
        return true;
    }

    bool readMemos(std::uint32_t count) {
        auto size = in_.readU32();
        if (!size) return stop(shortRead());
        if (!checkSize(count, *size == kMemoRecordBytes)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto bytes = in_.take(kMemoRecordBytes);
            if (!bytes) return stop(shortRead());
            store_.addMemo(readMemoRecord(bytes->first<kMemoRecordBytes>()));
        }
        return true;
    }

    CInfoStore& store_;
    FileBytes& in_;
    FileResult result_;
};

} // namespace

FileResult writeMessageStore(const CInfoStore* store, const std::filesystem::path& path) {
    if (!store) return FileResult::success();
    try {
        AtomicFile file;
        if (!file.open(path)) return FileResult::failure(kTextCannotOpenFile);

        const auto chains = messageChains(*store);
        std::uint32_t messages = 0;
        for (const auto& chain : chains) messages += std::uint32_t(chain.size());
        std::uint32_t memos = std::uint32_t(store->memoCount(kStorageComputer));

        file.write(versionBytes(kMsfVersionCurrent, kMsfVersionBytes).data(), kMsfVersionBytes);
        file.writeU32(messages);
        file.writeU32(std::uint32_t(store->entryCount()));
        file.writeU32(memos);

        // Written copies carry location 1 and the file's link fields; the
        // store's own records keep theirs.
        std::array<std::uint8_t, kMessageRecordBytes> messageBytes;
        file.writeU32(kMessageRecordBytes);
        std::vector<std::u16string> cut;
        for (const auto& chain : chains) {
            if (addressCutInFile(*chain.front())) cut.emplace_back(addressOf(*chain.front()));
            for (std::size_t k = 0; k < chain.size(); ++k) {
                MessageEntry copy = chain[k]->record;
                copy.location = kStorageComputer;
                copy.previousPart = k == 0 ? 0 : 1;
                copy.nextPart = k == 0 ? std::uint32_t(chain.size() - 1) : 0;
                writeRecord(copy, messageBytes);
                file.write(messageBytes.data(), messageBytes.size());
            }
        }

        std::array<std::uint8_t, kPhonebookRecordBytes> entryBytes;
        file.writeU32(kPhonebookRecordBytes);
        for (int i = 0; i < store->entryCount(); ++i) {
            PhonebookEntry copy = *store->entry(i);
            copy.location = kStorageComputer;
            writeRecord(copy, entryBytes);
            file.write(entryBytes.data(), entryBytes.size());
        }

        std::array<std::uint8_t, kMemoRecordBytes> memoBytes;
        file.writeU32(kMemoRecordBytes);
        for (int i = 0; i < store->memoCount(); ++i) {
            const MemoEntry* memo = store->memo(i);
            if (memo->location != kStorageComputer) continue;
            writeRecord(*memo, memoBytes);
            file.write(memoBytes.data(), memoBytes.size());
        }

        if (!file.commit()) return writeFailure(file);
        FileResult written = FileResult::success();
        written.cutAddresses = std::move(cut);
        return written;
    } catch (const std::bad_alloc&) {
        return FileResult::failure(kTextNoResources);
    } catch (const std::exception&) {
        return FileResult::failure(kTextUnknownError);
    }
}

FileResult readMessageStore(CInfoStore* store, const std::filesystem::path& path) {
    if (!store) return FileResult::success();
    try {
        InputFile in;
        if (!in.open(path, kMsfMaxBytes)) return FileResult::failure(in.refused() ? kTextWrongFileType : kTextCannotOpenFile);
        // One pass: the file mapped (our writer replaces files whole, never
        // shortens them in place), else read in one go; the records are
        // then taken from memory.
        if (const std::optional<MappedBytes> mapped = in.map()) {
            FileBytes file(mapped->bytes(), 0);
            return StoreReader(*store, file).run();
        }
        const std::optional<std::vector<std::uint8_t>> bytes = in.readWhole();
        FileBytes file(bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>(), in.error());
        return StoreReader(*store, file).run();
    } catch (const std::bad_alloc&) {
        return FileResult::failure(kTextNoResources);
    } catch (const std::exception&) {
        return FileResult::failure(kTextUnknownError);
    }
}

} // namespace korven::store
