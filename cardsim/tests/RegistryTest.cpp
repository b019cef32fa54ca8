// The simulated cards' registry: entries are parsed strictly and only
// trusted when they are the user's own regular files of a live card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cardsim/Registry.h"
#include "cardsim/tests/RegistryFolder.h"

namespace korven::cardsim {
namespace {

TEST(Registry, ParsesOnlyCompleteEntries) {
    struct Row {
        const char* name;
        const char* text;
        bool valid;
    };
    // Only the device and the name are required; pid and control may be absent. The device must be
    // an absolute path, and a name of the wrong JSON type is refused rather than converted.
    const Row rows[] = {
        {"complete", R"({"device":"/dev/pts/3","friendlyName":"QlxModem AT Port","pid":12,"control":"/x.sock"})", true},
        {"withoutPidOrControl", R"({"device":"/dev/pts/3","friendlyName":"QlxModem"})", true},
        {"relativeDevice", R"({"device":"pts/3","friendlyName":"QlxModem"})", false},
        {"emptyDevice", R"({"device":"","friendlyName":"QlxModem"})", false},
        {"noName", R"({"device":"/dev/pts/3"})", false},
        {"nameNotText", R"({"device":"/dev/pts/3","friendlyName":7})", false},
        {"notAnObject", R"(["/dev/pts/3"])", false},
        {"notJson", "device=/dev/pts/3", false},
    };
    for (const auto& row : rows) EXPECT_EQ(parseRegistryEntry(row.text).has_value(), row.valid) << row.name;
    // The quotes in the name have to be escaped when written, or the entry would not parse back.
    SimulatedCardEntry entry{"/dev/pts/9", "QlxModem \"quoted\"", 42, "/run/c.sock"};
    auto back = parseRegistryEntry(formatRegistryEntry(entry));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->device, entry.device);
    EXPECT_EQ(back->friendlyName, entry.friendlyName);
    EXPECT_EQ(back->pid, 42);
    EXPECT_EQ(back->control, entry.control);
}

TEST_F(RegistryFolder, ReaderSkipsLinksJunkAndDeadCards) {
    // The test's own pid stands for a running card.
    SimulatedCardEntry live{"/dev/pts/5", "QlxModem AT Port", static_cast<int>(::getpid()), ""};
    auto file = registerSimulatedCard(live);
    ASSERT_TRUE(file);
    auto folder = runtime_ / "korven-cardsim";
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::ofstream(folder / "junk.json") << "not json";
    // This entry is well formed and names pid 1, a running process, so the symbolic link is what
    // must get it skipped. The file itself lies outside the registry folder and is not counted.
    std::ofstream(runtime_ / "outside.json") << formatRegistryEntry({"/dev/pts/6", "QlxModem Planted", 1, ""});
    std::filesystem::create_symlink(runtime_ / "outside.json", folder / "link.json");
    // pid 0x7ffffff0 is far above any pid_max, so this card is gone.
    std::ofstream(folder / "dead.json") << formatRegistryEntry({"/dev/pts/7", "QlxModem Dead", 0x7ffffff0, ""});

    std::vector<std::string> skipped;
    auto cards = readSimulatedCards(&skipped);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].device, "/dev/pts/5");
    // The junk file, the link and the dead card, one report each.
    EXPECT_EQ(skipped.size(), 3u);

    unregisterSimulatedCard(*file);
    // The three bad files are still there, and still yield no card.
    EXPECT_TRUE(readSimulatedCards().empty());
}

TEST_F(RegistryFolder, AFolderOpenToOthersIsNotTrusted) {
    auto folder = runtime_ / "korven-cardsim";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask, for example 0777 to 0755 under 022, so the open mode
    // needs a separate chmod.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    std::string why;
    EXPECT_FALSE(registerSimulatedCard({"/dev/pts/5", "QlxModem", static_cast<int>(::getpid()), ""}, &why));
    EXPECT_NE(why.find("open to group or others"), std::string::npos) << why;
    std::vector<std::string> skipped;
    EXPECT_TRUE(readSimulatedCards(&skipped).empty());
    // The folder is refused as a whole, with a single report.
    EXPECT_EQ(skipped.size(), 1u);
}

} // namespace
} // namespace korven::cardsim
