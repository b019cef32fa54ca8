/*
 * Saves the preset messages to one file, loads them back and decides where that file lives. Both
 * directions keep the same layout: version bytes, count, record size, then the records, converted
 * one at a time by the record byte functions. The reader checks the version and the record size
 * before it adds anything to the store. The two path functions prefer the program's folder while
 * it is writable and otherwise turn to the user's data folder.
 */
#include "store/PresetFile.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/InfoStore.h"
#include "store/InputFile.h"
#include "store/RecordBytes.h"
#include "store/VersionText.h"

namespace korven::store {
namespace {

std::filesystem::path userDataFolder() {
    // A relative or empty value is passed over, so the result never depends on the current
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "korven";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "korven";
    return {};
}

// access() also fails for a folder that does not exist, so such a path counts as not writable.
bool writableFolder(const std::filesystem::path& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

FileResult writePresetFile(const CInfoStore* store, const std::filesystem::path& path) {
    if (!store) return FileResult::success();
    try {
        AtomicFile file;
        if (!file.open(path)) return FileResult::failure(kTextCannotOpenFile);
        file.write(versionBytes(kPresetVersion, kPresetVersionBytes).data(), kPresetVersionBytes);
        file.writeU32(std::uint32_t(store->presetCount()));
        // The reader needs this size to step over whatever a record holds beyond the bytes it
        // knows.
        file.writeU32(kPresetRecordBytes);
        std::array<std::uint8_t, kPresetRecordBytes> bytes;
        for (int i = 0; i < store->presetCount(); ++i) {
            writeRecord(*store->preset(i), bytes);
            file.write(bytes.data(), bytes.size());
        }
        // The writes above are not checked one by one; commit() gives the verdict for all of them.
        if (!file.commit()) return FileResult::failure(systemErrorText(file.error()));
        return FileResult::success();
    } catch (const std::bad_alloc&) {
        return FileResult::failure(kTextNoResources);
    } catch (const std::exception&) {
        return FileResult::failure(kTextUnknownError);
    }
}

FileResult readPresetFile(CInfoStore* store, const std::filesystem::path& path) {
    if (!store) return FileResult::success();
    try {
        InputFile in;
        if (!in.open(path, kPresetMaxBytes)) return FileResult::failure(in.refused() ? kTextWrongFileType : u"");
        std::array<std::uint8_t, kPresetVersionBytes> version{};
        in.read(version);  // a short file fails the comparison
        if (versionTextOf(version) != kPresetVersion) return FileResult::failure(kTextWrongFileType);
        // A system error gives its text; a file that merely ends too soon fails with an empty
        // message.
        auto shortRead = [&] { return FileResult::failure(in.error() ? systemErrorText(in.error()) : std::u16string{}); };
        auto count = in.readU32();
        auto size = in.readU32();
        if (!count || !size) return shortRead();
        // A shorter record is no preset: a size of 1 would make a million
        // presets out of a megabyte.
        if (*count > 0 && *size < kPresetRecordBytes) return FileResult::failure(kTextWrongFileType);
        // A longer record keeps its first 392 bytes.
        for (std::uint32_t i = 0; i < *count; ++i) {
            std::array<std::uint8_t, kPresetRecordBytes> bytes{};
            // The size check above keeps this subtraction from wrapping: a size of 400 skips 8
            // bytes. Each preset is added as soon as it is read, so those before a cut-off record
            // stay in the store although the call fails.
            if (!in.read(bytes) || !in.skip(*size - kPresetRecordBytes)) return shortRead();
            store->addPreset(readPresetRecord(bytes));
        }
        return FileResult::success();
    } catch (const std::bad_alloc&) {
        return FileResult::failure(kTextNoResources);
    } catch (const std::exception&) {
        return FileResult::failure(kTextUnknownError);
    }
}

std::filesystem::path presetFileForWriting(const std::filesystem::path& programFolder) {
    if (writableFolder(programFolder)) return programFolder / kPresetFileName;
    std::filesystem::path data = userDataFolder();
    // Without a usable variable the program's folder is named after all, so the path is never a
    // bare file name in the current directory for want of a data folder.
    if (data.empty()) return programFolder / kPresetFileName;
    std::error_code ec;
    // Missing parents get default permissions, the last folder 0700, for its owner alone. If it
    // already exists, mkdir() fails and changes nothing.
    std::filesystem::create_directories(data.parent_path(), ec);
    ::mkdir(data.c_str(), 0700);
    return data / kPresetFileName;
}

std::filesystem::path presetFileForReading(const std::filesystem::path& programFolder) {
    if (writableFolder(programFolder)) return programFolder / kPresetFileName;
    std::filesystem::path data = userDataFolder();
    std::error_code ec;
    // Presets beside a read-only program are found this way until the first save puts a file into
    // the data folder.
    if (!data.empty() && std::filesystem::exists(data / kPresetFileName, ec)) return data / kPresetFileName;
    return programFolder / kPresetFileName;
}

} // namespace korven::store
