// What a name on disk can make the store's readers do: only regular files
// of a bounded size are read, so a device, a FIFO or a huge file can neither
// fill the memory nor block the program.
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"
#include "store/PresetFile.h"
#include "store/VCalendar.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

struct Reader {
    const char* extension;
    std::uint64_t bound;
    std::function<FileResult(const std::filesystem::path&)> read;
};

TEST(FileBounds, OnlyRegularFilesWithinTheBoundAreRead) {
    CInfoStore store;
    const Reader readers[] = {
        {".msf", kMsfMaxBytes, [&](const auto& p) { return readMessageStore(&store, p); }},
        {".dat", kPresetMaxBytes, [&](const auto& p) { return readPresetFile(&store, p); }},
        {".vcs", kVcsMaxBytes, [](const auto& p) { return VCalendarEvent{}.read(p); }},
    };
    ScratchFolder dir;
    for (const Reader& reader : readers) {
        const std::string ext = reader.extension;
        std::filesystem::create_symlink("/dev/zero", dir / ("zero" + ext));
        ASSERT_EQ(::mkfifo((dir / ("fifo" + ext)).c_str(), 0600), 0);
        // Sparse: one byte past the bound costs no disk.
        writeBytes(dir / ("huge" + ext), {});
        ASSERT_EQ(::truncate((dir / ("huge" + ext)).c_str(), off_t(reader.bound + 1)), 0);
        for (const char* name : {"zero", "fifo", "huge"}) {
            const FileResult r = reader.read(dir / (name + ext));
            EXPECT_FALSE(r.ok) << name << ext;
            EXPECT_FALSE(r.message.empty()) << name << ext;
        }
    }
    EXPECT_EQ(store.entryCount() + store.messageCount() + store.memoCount() + store.presetCount(), 0);
}

} // namespace
} // namespace korven::store
