// The simulated cards' registry as one of discovery's port sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include "cardhost/RegistryPortSource.h"
#include "cardsim/Registry.h"
#include "cardsim/tests/RegistryFolder.h"
#include "link/PortEnumerator.h"

namespace korven::cardhost {
namespace {

using cardsim::registerSimulatedCard;
using cardsim::RegistryFolder;
using cardsim::unregisterSimulatedCard;

// Checks the order of the sources, that adding twice counts once, and how a registered card's path
// and label come out.
TEST_F(RegistryFolder, AddedRegistrySourceListsTheCardsAfterUdevOnce) {
    auto file = registerSimulatedCard({"/dev/pts/5", "QlxModem AT Port", static_cast<int>(::getpid()), ""});
    ASSERT_TRUE(file);
    addRegistryPortSource();
    addRegistryPortSource();  // the program and the test kit may both add it
    auto sources = link::systemPortSources();
    // That is udev and one registry source; a second one from the repeated call would make 3.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->beginLine(), u"udev begin.");
    EXPECT_EQ(sources[1]->watchedFolder(), runtime_ / "korven-cardsim");
    std::vector<link::PortCandidate> listed;
    // The report callback does nothing, so a skipped entry would show only as a missing candidate
    // in the count below.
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
    // The enumerator gets this source alone, so the ports of the machine running the test cannot
    // change the count.
    sources.push_back(std::make_unique<RegistryPortSource>());
    link::CPortEnumerator enumerator(std::move(sources), [](std::u16string_view path) {
        // Narrowing character by character keeps this path intact because "/dev/tty" is plain
        // ASCII.
        return link::probePortExclusive(std::string(path.begin(), path.end()));
    });
    // Starting at -1 makes a later 0 show that EnumPort wrote the count.
    int count = -1;
    enumerator.EnumPort(nullptr, &count, 1);
    EXPECT_EQ(count, 0);
    // The lookup by name is checked as well as the count, as a second way to reach the entry.
    EXPECT_EQ(enumerator.findByFriendlyName(u"QlxModem", 0), 0);
    unregisterSimulatedCard(*file);
}

}  // namespace
}  // namespace korven::cardhost
