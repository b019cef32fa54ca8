/*
 * Runs the group object against a scripted port, whose function maps each written command line to
 * the chunks the card answers with. The tests follow the id list through reading, adding and
 * deleting, and compare the commands on the wire and the log text exactly. The fixture makes a new
 * object for every test, so no list, port or version carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "grouplex/GroupLibrary.h"
#include "grouplex/wire/MmiCodec.h"
#include "grouplex/tests/ScriptedPort.h"

using namespace korven;
using namespace korven::groups;

namespace {

// Counts hex digits, not bytes: 32 digits are the 16 unused bytes behind the four of "Work".
std::string zeros(std::size_t n) { return std::string(n, '0'); }

// List of ids 1, 2, 4 with capacity 20, big-endian: words 46, 2, 20, 3, ids.
const std::string kListHex = "002e" "0002" "0014" "0003" "0001" "0002" "0004" + zeros(17 * 4);
// Record of group 4, "Work", coding 0, 2 members.
const std::string kRecord4Hex = "001c" "000401000004576f726b" + zeros(32) + "0002";

struct GroupLibraryTest : ::testing::Test {
    std::filesystem::path logPath = std::filesystem::path(::testing::TempDir()) / "pbg_test.log";
    // Three silent reads with a zero timeout, so a command without an answer fails without a long
    // wait.
    GroupLibrary* lib = new GroupLibrary(GroupSettings{{3, 0}, true});
    // The destructor is private, so release() is the way to delete the object.
    ~GroupLibraryTest() override { lib->release(); }

    std::string logText() {
        // The log is closed before it is read, so that everything written is in the file.
        lib->closeLog();
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(GroupLibraryTest, ListsReadsAndAddsWithPackingForVersion2) {
    int version = 2;
    ASSERT_EQ(lib->setOption(kGroupOptionMmiVersion, &version), 1);
    korven::testing::ScriptedPort port([](const std::string& line) -> std::vector<std::string> {
        // The line end is packed together with the hex because the last character of a text is
        // never packed. With it there, all 68 closing zeros become xx0044.
        if (line == "AT##MMI60\r\n") return {"\r\nMMI" + mmi::packZeroRuns(kListHex + "\r\n"), "\r\nOK\r\n"};
        // The echoed command comes first here and must not be taken for the answer.
        if (line == "AT##MMI640004\r\n") return {"AT##MMI640004\r\r\nMMI" + mmi::packZeroRuns(kRecord4Hex) + "\r\n\r\nOK\r\n"};
        if (line.rfind("AT##MMI61", 0) == 0) return {"\r\nMMI\r\n\r\nOK\r\n"};
        return {"\r\nERROR\r\n"};
    });
    lib->setPort(&port);
    ASSERT_EQ(lib->selectStorage(2), 1);

    int count = -1, capacity = -1;
    ASSERT_EQ(lib->read(&count, &capacity), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(capacity, 20);

    // Position 2 in the list 1, 2, 4 is group 4; position 3 below lies past the end and gives
    // null.
    const GroupRecord* rec = lib->entryAt(2);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->id, 4u);
    EXPECT_EQ(rec->storage, 2u);
    EXPECT_EQ(rec->memberCount, 2u);
    EXPECT_EQ(rec->wideName, 0u);
    EXPECT_EQ(std::u16string(mmi::fieldText(rec->name)), u"Work");
    EXPECT_EQ(lib->entryAt(3), nullptr);

    // One wide character leaves 18 of the 20 name bytes empty, 36 zero digits. The member count of
    // 0 adds four more, so the run is 40 long, hex 28.
    GroupRecord added{};
    mmi::setFieldText(added.name, u"家");
    ASSERT_EQ(lib->addGroup(&added), 1);
    EXPECT_EQ(added.id, 3u);
    // Id 3 with a name field full of zeros: the run is packed on the wire.
    EXPECT_EQ(port.written.back(), "AT##MMI61000300010002" "5bb6" "xx0028\r\n");
    // The list is now 1, 2, 3, 4, so getting 5 shows that the first add was recorded.
    GroupRecord next{};
    mmi::setFieldText(next.name, u"B");
    ASSERT_EQ(lib->addGroup(&next), 1);
    EXPECT_EQ(next.id, 5u);
}

TEST_F(GroupLibraryTest, FailuresAreResultsWithTheirLogLines) {
    ASSERT_EQ(lib->setLogFile(logPath.u16string().c_str()), 1);
    int count = -1, capacity = -1;
    // The counts start at -1 to show that read() zeroes them even when it fails.
    EXPECT_EQ(lib->read(&count, &capacity), 0);  // no port yet
    EXPECT_EQ(count, 0);
    EXPECT_EQ(capacity, 0);

    korven::testing::ScriptedPort port([](const std::string& line) -> std::vector<std::string> {
        if (line == "AT##MMI60\r\n") return {"\r\nMMI" + kListHex + "\r\n\r\nOK\r\n"};
        if (line == "AT##MMI640001\r\n") return {"\r\nMMI001b" + zeros(56) + "\r\n\r\nOK\r\n"};  // length 27
        if (line == "AT##MMI640002\r\n") return {};  // silence
        return {"\r\n+CME ERROR: 3\r\n"};
    });
    lib->setPort(&port);
    ASSERT_EQ(lib->read(&count, &capacity), 1);
    EXPECT_EQ(port.written.front(), "AT##MMI60\r\n");  // version 1 until set: unpacked
    // A reply with the wrong length word and a silent card look the same to the caller: null and
    // one log line.
    EXPECT_EQ(lib->entryAt(0), nullptr);
    EXPECT_EQ(lib->entryAt(1), nullptr);

    GroupRecord rec{};
    rec.id = 2;
    // The card refuses the group, but the record already carries the chosen id 3 in place of 2.
    EXPECT_EQ(lib->addGroup(&rec), 0);
    EXPECT_EQ(lib->modifyGroup(&rec), 0);
    EXPECT_EQ(lib->deleteGroup(&rec), 0);
    mmi::setFieldText(rec.name, u"一二三四五六七八九十一");  // does not fit the wire record
    // Eleven wide characters need 22 bytes, so encoding fails and the number of writes must not
    // change.
    const std::size_t writes = port.written.size();
    EXPECT_EQ(lib->modifyGroup(&rec), 0);
    EXPECT_EQ(port.written.size(), writes);

    // The whole text is compared, so a missing, additional or reordered line fails too.
    EXPECT_EQ(logText(), "!! CheckConnection Fail !!\r\n"
                         "!! GetPBG fail, the cmd is: AT##MMI640001 !!\r\n"
                         "!! GetPBG fail, the cmd is: AT##MMI640002 !!\r\n"
                         "!! AddPb fail !!\r\n"
                         "!! ModifyPB fail !!\r\n"
                         "!! ModifyPB fail !!\r\n"
                         "!! ModifyPB fail !!\r\n");
}

TEST_F(GroupLibraryTest, DeleteRemovesTheIdSoItIsFreeAgain) {
    korven::testing::ScriptedPort port([](const std::string& line) -> std::vector<std::string> {
        if (line == "AT##MMI60\r\n") return {"\r\nMMI" + kListHex + "\r\n\r\nOK\r\n"};
        // An empty payload is enough for delete and add, which look only at success.
        return {"\r\nMMI\r\n\r\nOK\r\n"};
    });
    lib->setPort(&port);
    int count = 0, capacity = 0;
    ASSERT_EQ(lib->read(&count, &capacity), 1);
    GroupRecord rec{};
    rec.id = 1;
    ASSERT_EQ(lib->deleteGroup(&rec), 1);
    EXPECT_EQ(port.written.back(), "AT##MMI620001\r\n");
    GroupRecord added{};
    // Deleting 1 leaves 2 and 4, so 1 is the lowest free id again.
    ASSERT_EQ(lib->addGroup(&added), 1);
    EXPECT_EQ(added.id, 1u);
}

TEST_F(GroupLibraryTest, APlantedSymbolicLinkIsNotWrittenThrough) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "pbg-link";
    // Leftovers of an earlier run go first, because create_symlink throws when the link already
    // exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "victim") << "precious";
    std::filesystem::create_symlink(dir / "victim", dir / "pbg.log");
    EXPECT_EQ(lib->setLogFile((dir / "pbg.log").u16string().c_str()), 0);
    int count = 0, capacity = 0;
    // With no port set, this failure would write a log line if the log had been opened through the
    // link.
    EXPECT_EQ(lib->read(&count, &capacity), 0);  // a failure line to write
    lib->closeLog();
    std::ifstream in(dir / "victim");
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(text.str(), "precious");
}

TEST(GroupFactory, MakesAnObjectAndRefusesANullTarget) {
    IGroups* groups = nullptr;
    // ASSERT stops here on failure, as the calls below need a real object.
    ASSERT_NE(CreatePBG(&groups), 0);
    ASSERT_NE(groups, nullptr);
    int version = 2;
    EXPECT_EQ(groups->setOption(kGroupOptionMmiVersion, &version), 1);
    EXPECT_EQ(groups->setOption(2, &version), 0);
    // Only 2 and 4 are accepted as storages.
    EXPECT_EQ(groups->selectStorage(8), 0);
    EXPECT_EQ(groups->prepare(), 1);
    groups->release();
    EXPECT_EQ(CreatePBG(nullptr), 0);
}

} // namespace
