// cmake --install into a fresh prefix, then korvenctl run from there against
// the simulated card: it must find its libraries, its language libraries and
// nothing of the build tree.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/SimulatedCard.h"
#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::runProgram;
using cardsim::testkit::SimulatedCard;

TEST(Install, KorvenctlRunsFromThePrefixAgainstTheCard) {
    korven::test::TempDir prefix;
    const auto install = runProgram(KORVEN_CMAKE_COMMAND, {"--install", KORVEN_BUILD_DIR, "--prefix",
                                                           prefix.path().string(), "--component", "korvenctl"});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const auto& p = prefix.path();
    for (const char* file :
         {"bin/korvenctl", "lib/korven/libSmsvane.so", "lib/korven/libkorven_platform.so", "lib/korven/libLexaqua.so",
          "lib/korven/libLexterra.so", "share/bash-completion/completions/korvenctl", "share/man/man1/korvenctl.1.gz"})
        EXPECT_TRUE(std::filesystem::exists(p / file)) << file;

    // Its run path names the prefix's own folder, never the build tree.
    const auto dynamic = runProgram("/usr/bin/readelf", {"-d", (p / "bin/korvenctl").string()});
    EXPECT_NE(dynamic.out.find("[$ORIGIN/../lib/korven]"), std::string::npos) << dynamic.out;
    EXPECT_EQ(dynamic.out.find(KORVEN_BUILD_DIR), std::string::npos) << dynamic.out;

    const std::string korvenctl = (p / "bin/korvenctl").string();
    const auto russian = runProgram(korvenctl, {"--lang", "ru", "help"});
    EXPECT_EQ(russian.exitCode, 0) << russian.err;
    EXPECT_NE(russian.out.find("Команды:"), std::string::npos) << russian.out;

    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    const cardsim::testkit::RunOptions env{{"XDG_RUNTIME_DIR=" + card.runtimeFolder().string()}};
    const auto status = runProgram(korvenctl, {"--json", "status"}, env);
    ASSERT_EQ(status.exitCode, 0) << status.out << status.err;
    EXPECT_EQ(nlohmann::json::parse(status.out)["device"], card.devicePath());
    const auto list = runProgram(korvenctl, {"--json", "phonebook", "list"}, env);
    EXPECT_EQ(list.exitCode, 0) << list.out << list.err;
    EXPECT_TRUE(nlohmann::json::parse(list.out, nullptr, false).is_array()) << list.out;
}

} // namespace
} // namespace korven::cli
