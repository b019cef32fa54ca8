/*
 * Writes presets to files, reads them back and checks both the exact bytes and the outcome of
 * reading. The tests fill a CInfoStore, pass it to writePresetFile, then look at the raw bytes or
 * load the file into another store with readPresetFile. The layout they pin is an 88-byte header
 * that ends in the record count and the record size, followed by records of 392 bytes. Files live
 * in a ScratchFolder, so a test starts with no preset file there.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "store/InfoStore.h"
#include "store/PresetFile.h"
#include "store/RecordBytes.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

PresetRecord makePreset(std::u16string_view name, std::u16string_view text) {
    PresetRecord p{};
    setText(p.name, name);
    setText(p.text, text);
    return p;
}

TEST(PresetFile, FirstRunHasNoFileAndNoMessage) {
    ScratchFolder dir;
    CInfoStore store;
    // A missing file fails without a text, so a caller that shows r.message has nothing to show on
    // a first run.
    FileResult r = readPresetFile(&store, dir / kPresetFileName);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(store.presetCount(), 0);
}

TEST(PresetFile, EmptyListWrites88Bytes) {
    ScratchFolder dir;
    CInfoStore store;
    ASSERT_TRUE(writePresetFile(&store, dir / kPresetFileName).ok);
    auto bytes = readBytes(dir / kPresetFileName);
    ASSERT_EQ(bytes.size(), 88u);
    // The version text is 39 characters and a closing zero, 40 UTF-16 units in bytes 0 to 79. The
    // count therefore sits at 80 and the record size at 84.
    EXPECT_EQ(u16Text(bytes, 0, 40), u"QLX_VANTOLKIRBEN_STG_PRESETSMS_20041117");
    EXPECT_EQ(getU32(bytes, 80), 0u);
    EXPECT_EQ(getU32(bytes, 84), 392u);
}

TEST(PresetFile, RoundTripAppendsInOrder) {
    ScratchFolder dir;
    CInfoStore store;
    store.addPreset(makePreset(u"开会", u"正在开会，稍后回电。"));
    store.addPreset(makePreset(u"drive", std::u16string(140, u'x')));
    ASSERT_TRUE(writePresetFile(&store, dir / kPresetFileName).ok);
    auto bytes = readBytes(dir / kPresetFileName);
    ASSERT_EQ(bytes.size(), 88u + 2 * 392);
    // In a record the name starts at byte 8 with room for 51 units, so the text starts at 8 + 2 *
    // 51 = 110. Its 141 units end at 110 + 282 = 392, the record size; 140 characters fill it up
    // to the closing zero.
    EXPECT_EQ(u16Text(bytes, 88 + 8, 51), u"开会");
    EXPECT_EQ(u16Text(bytes, 88 + 392 + 110, 141), std::u16string(140, u'x'));

    CInfoStore copy;
    // Reading adds to what the store holds: this preset keeps index 0 and the two from the file
    // become 1 and 2.
    copy.addPreset(makePreset(u"existing", u""));
    ASSERT_TRUE(readPresetFile(&copy, dir / kPresetFileName).ok);
    ASSERT_EQ(copy.presetCount(), 3);
    EXPECT_EQ(textOf(copy.preset(1)->text), u"正在开会，稍后回电。");
    EXPECT_EQ(textOf(copy.preset(2)->name), u"drive");
}

TEST(PresetFile, DamagedFiles) {
    ScratchFolder dir;
    CInfoStore source;
    source.addPreset(makePreset(u"a", u"b"));
    ASSERT_TRUE(writePresetFile(&source, dir / "good.dat").ok);
    const auto good = readBytes(dir / "good.dat");

    // One damaged file with the message, the result and the number of presets expected from
    // reading it.
    struct Row {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::u16string message;
        bool ok;
        int appended;
    };
    std::vector<Row> rows;
    auto wrongVersion = good;
    wrongVersion[2] = 'X';
    rows.push_back({"different version text", wrongVersion, kTextWrongFileType, false, 0});
    rows.push_back({"cut inside the record", {good.begin(), good.end() - 10}, u"", false, 0});
    auto zeroSize = good;
    // The count becomes 0xFFFF = 65535, and clearing 0x88 and 0x01 turns the size 392 into 0. No
    // data is missing by count times size, so the size itself has to be checked.
    zeroSize[80] = 0xFF;  // a huge count...
    zeroSize[81] = 0xFF;
    zeroSize[84] = 0;     // ...of records of no bytes
    zeroSize[85] = 0;
    rows.push_back({"record size 0", zeroSize, kTextWrongFileType, false, 0});
    // A million records of 1 byte are really all there, so only the size can be the reason to
    // refuse them; 391 is the largest size that is still too small.
    for (std::uint32_t size : {1u, 391u}) {
        auto shorter = std::vector<std::uint8_t>(good.begin(), good.begin() + 80);
        putU32(shorter, 1000000);
        putU32(shorter, size);
        shorter.resize(shorter.size() + 1000000, 0x41);
        rows.push_back({size == 1 ? "records of 1 byte" : "records of 391 bytes", shorter, kTextWrongFileType, false, 0});
    }
    // Keeps the version text and the count of 1, declares 400 bytes per record, then adds the 392
    // good bytes and 8 more to fill the record.
    auto longer = std::vector<std::uint8_t>(good.begin(), good.begin() + 84);
    putU32(longer, 400);
    longer.insert(longer.end(), good.begin() + 88, good.end());
    longer.resize(longer.size() + 8, 0x7A);
    rows.push_back({"longer records keep their first 392 bytes", longer, u"", true, 1});
    for (const Row& row : rows) {
        writeBytes(dir / "p.dat", row.bytes);
        // A new store for each row makes presetCount the number of records this one file added.
        CInfoStore store;
        FileResult r = readPresetFile(&store, dir / "p.dat");
        EXPECT_EQ(r.ok, row.ok) << row.label;
        EXPECT_EQ(r.message, row.message) << row.label;
        EXPECT_EQ(store.presetCount(), row.appended) << row.label;
    }
}

TEST(PresetFile, GoesToTheDataFolderWhenTheProgramFolderIsNotWritable) {
    ScratchFolder dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const std::filesystem::path programFolder = dir / "missing-program-folder";
    // Asking for the path to write also creates the korven folder, but no file; the reading path
    // therefore still names the program folder until writePresetFile has run.
    EXPECT_EQ(presetFileForWriting(programFolder), dir / "korven" / kPresetFileName);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "korven"));
    EXPECT_EQ(presetFileForReading(programFolder), programFolder / kPresetFileName);  // nothing written yet
    CInfoStore store;
    ASSERT_TRUE(writePresetFile(&store, presetFileForWriting(programFolder)).ok);
    EXPECT_EQ(presetFileForReading(programFolder), dir / "korven" / kPresetFileName);
    // A writable program folder is chosen even though the data folder now holds a file.
    EXPECT_EQ(presetFileForWriting(dir.path()), dir / kPresetFileName);
    unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace korven::store
