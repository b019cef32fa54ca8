// The discovery registry: entries are parsed strictly and only trusted when
// they are the user's own regular files of a live card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cardsim/Registry.h"
#include "cardsim/RegistryPortSource.h"
#include "link/PortEnumerator.h"

namespace korven::cardsim {
namespace {

TEST(Registry, ParsesOnlyCompleteEntries) {
    struct Row {
        const char* name;
        const char* text;
        bool valid;
    };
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
    SimulatedCardEntry entry{"/dev/pts/9", "QlxModem \"quoted\"", 42, "/run/c.sock"};
    auto back = parseRegistryEntry(formatRegistryEntry(entry));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->device, entry.device);
    EXPECT_EQ(back->friendlyName, entry.friendlyName);
    EXPECT_EQ(back->pid, 42);
    EXPECT_EQ(back->control, entry.control);
}

class RegistryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korven-registry-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        runtime_ = pattern;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        std::filesystem::remove_all(runtime_);
    }
    std::filesystem::path runtime_;
    std::string old_;
};

TEST_F(RegistryFolder, ReaderSkipsLinksJunkAndDeadCards) {
    SimulatedCardEntry live{"/dev/pts/5", "QlxModem AT Port", static_cast<int>(::getpid()), ""};
    auto file = registerSimulatedCard(live);
    ASSERT_TRUE(file);
    auto folder = runtime_ / "korven-cardsim";
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::ofstream(folder / "junk.json") << "not json";
    std::ofstream(runtime_ / "outside.json") << formatRegistryEntry({"/dev/pts/6", "QlxModem Planted", 1, ""});
    std::filesystem::create_symlink(runtime_ / "outside.json", folder / "link.json");
    // pid 0x7ffffff0 is far above any pid_max, so this card is gone.
    std::ofstream(folder / "dead.json") << formatRegistryEntry({"/dev/pts/7", "QlxModem Dead", 0x7ffffff0, ""});

    std::vector<std::string> skipped;
    auto cards = readSimulatedCards(&skipped);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].device, "/dev/pts/5");
    EXPECT_EQ(skipped.size(), 3u);

    unregisterSimulatedCard(*file);
    EXPECT_TRUE(readSimulatedCards().empty());
}

TEST_F(RegistryFolder, AFolderOpenToOthersIsNotTrusted) {
    auto folder = runtime_ / "korven-cardsim";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    std::string why;
    EXPECT_FALSE(registerSimulatedCard({"/dev/pts/5", "QlxModem", static_cast<int>(::getpid()), ""}, &why));
    EXPECT_NE(why.find("open to group or others"), std::string::npos) << why;
    std::vector<std::string> skipped;
    EXPECT_TRUE(readSimulatedCards(&skipped).empty());
    EXPECT_EQ(skipped.size(), 1u);
}

TEST_F(RegistryFolder, AddedRegistrySourceListsTheCardsAfterUdevOnce) {
    auto file = registerSimulatedCard({"/dev/pts/5", "QlxModem AT Port", static_cast<int>(::getpid()), ""});
    ASSERT_TRUE(file);
    addRegistryPortSource();
    addRegistryPortSource();  // the program and the test kit may both add it
    auto sources = link::systemPortSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->beginLine(), u"udev begin.");
    EXPECT_EQ(sources[1]->watchedFolder(), runtime_ / "korven-cardsim");
    std::vector<link::PortCandidate> listed;
    sources[1]->enumerate([&](const link::PortCandidate& c) { listed.push_back(c); }, [](std::u16string_view) {});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].portName, u"/dev/pts/5");
    EXPECT_EQ(listed[0].friendlyName, u"QlxModem AT Port (pts/5)");
    EXPECT_EQ(simCardFriendlyName("", "/dev/pts/4"), u"(pts/4)");
    unregisterSimulatedCard(*file);
}

TEST_F(RegistryFolder, AnEntryNamingOurOwnTerminalIsNeverListed) {
    // A registry entry (planted or stale) pointing at the user's terminal.
    auto file = registerSimulatedCard({"/dev/tty", "QlxModem AT Port", static_cast<int>(::getpid()), ""});
    ASSERT_TRUE(file);
    std::vector<std::unique_ptr<link::PortSource>> sources;
    sources.push_back(std::make_unique<RegistryPortSource>());
    link::CPortEnumerator enumerator(std::move(sources), [](std::u16string_view path) {
        return link::probePortExclusive(std::string(path.begin(), path.end()));
    });
    int count = -1;
    enumerator.EnumPort(nullptr, &count, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(enumerator.findByFriendlyName(u"QlxModem", 0), 0);
    unregisterSimulatedCard(*file);
}

} // namespace
} // namespace korven::cardsim
