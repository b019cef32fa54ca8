// cpack -G DEB, then the packages unpacked with dpkg-deb -x as a user's
// system would hold them: their dependencies come from the binaries, the
// desktop finds its entry, icons and metainfo, and the unpacked korvenctl
// drives the unpacked korven-cardsim.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/ProgramRun.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "platform/tests/TempDir.h"

namespace korven::packaging {
namespace {

namespace fs = std::filesystem;
using cardsim::testkit::runProgram;
using cardsim::testkit::SimulatedCard;

// Width and height from a PNG file's header chunk.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // PNG stores these numbers with the high byte first, so 00 00 01 00 is 256. Each byte is
    // widened before the shift, as a promoted int could overflow when shifted by 24.
    auto be32 = [&header](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]);
    };
    // Offset 16 follows the 8-byte signature and the chunk's 4-byte length and 4-byte type; the
    // height comes after the 4-byte width.
    return {be32(16), be32(20)};
}

// Asks for a single control field, for which dpkg-deb prints the bare value and a newline; that is
// why amd64 is compared with its line end below.
std::string field(const fs::path& deb, const char* name) {
    return runProgram("/usr/bin/dpkg-deb", {"-f", deb.string(), name}).out;
}

// Builds and unpacks both packages once for the suite; the tests share the result through static
// members, since gtest makes a new fixture object for each test. The set-up asserts nothing, so
// each test first checks built_.exitCode.
class Packages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = new korven::test::TempDir;
        cardsim::testkit::RunOptions slow;
        slow.timeoutSeconds = 280;
        built_ =
            runProgram(KORVEN_CPACK_COMMAND,
                       {"-G", "DEB", "--config", KORVEN_CPACK_CONFIG, "-B", (work_->path() / "out").string()}, slow);
        // Both go into one root, which puts korvenctl and korven-cardsim in the same usr/bin as on
        // an installed system.
        for (const char* name : {"korven", "korven-cardsim"})
            runProgram("/usr/bin/dpkg-deb", {"-x", deb(name).string(), root().string()});
    }
    static void TearDownTestSuite() { delete work_; }

    // Must agree with the file names cpack produces under -B. KORVEN_VERSION has to be a string
    // literal here, because it is joined with its neighbours at compile time.
    static fs::path deb(const std::string& name) {
        return work_->path() / "out" / (name + "_" KORVEN_VERSION "_amd64.deb");
    }
    static fs::path root() { return work_->path() / "root"; }

    static korven::test::TempDir* work_;
    static cardsim::testkit::ProgramRun built_;
};
korven::test::TempDir* Packages::work_ = nullptr;
cardsim::testkit::ProgramRun Packages::built_;

TEST_F(Packages, AreBuiltWithTheirDependenciesFromTheBinaries) {
    ASSERT_EQ(built_.exitCode, 0) << built_.out << built_.err;
    ASSERT_TRUE(fs::exists(deb("korven"))) << built_.out;
    ASSERT_TRUE(fs::exists(deb("korven-cardsim"))) << built_.out;
    const std::string depends = field(deb("korven"), "Depends");
    // Looked for as substrings, so version bounds do not matter and libicu also matches a package
    // name that ends in the library's version number.
    for (const char* library : {"libc6", "libstdc++6", "libqt6widgets6", "libudev1", "libicu"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_EQ(field(deb("korven"), "Architecture"), "amd64\n");
    EXPECT_NE(field(deb("korven-cardsim"), "Depends").find("korven (= " KORVEN_VERSION ")"), std::string::npos);
}

TEST_F(Packages, HoldWhatTheDesktopAndTheShellRead) {
    ASSERT_EQ(built_.exitCode, 0) << built_.out << built_.err;
    const fs::path usr = root() / "usr";
    for (const char* file :
         {"bin/korven", "bin/korvenctl", "bin/korven-cardsim", "lib/korven/libLexaqua.so", "lib/korven/libLexterra.so",
          "lib/korven/libkorven_platform.so", "share/applications/korven.desktop",
          "share/icons/hicolor/scalable/apps/korven.svg", "share/metainfo/org.korven.korven.metainfo.xml",
          "share/bash-completion/completions/korvenctl", "share/man/man1/korvenctl.1.gz",
          "lib/systemd/user/korven-monitor.service", "share/doc/korven/copyright", "share/doc/korven/changelog.gz",
          "share/doc/korven-cardsim/copyright"})
        EXPECT_TRUE(fs::exists(usr / file)) << file;
    // Compares the pixels, not just the path: the file under 48x48 must really be 48 by 48.
    for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr / "share/icons/hicolor" / folder / "apps/korven.png";
        ASSERT_TRUE(fs::exists(icon)) << icon;
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }
    std::ifstream metainfo(usr / "share/metainfo/org.korven.korven.metainfo.xml");
    const std::string text((std::istreambuf_iterator<char>(metainfo)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<release version=\"" KORVEN_VERSION "\""), std::string::npos) << text;
}

TEST_F(Packages, UnpackedKorvenctlDrivesTheUnpackedCard) {
    ASSERT_EQ(built_.exitCode, 0) << built_.out << built_.err;
    const fs::path bin = root() / "usr/bin";
    const std::string korvenctl = (bin / "korvenctl").string();
    // The language libraries come from the package's own folder.
    const auto russian = runProgram(korvenctl, {"--lang", "ru", "help"});
    EXPECT_EQ(russian.exitCode, 0) << russian.err;
    EXPECT_NE(russian.out.find("Команды:"), std::string::npos) << russian.out;

    const char* testBin = std::getenv("KORVEN_TEST_BIN");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string before = testBin ? testBin : "";
    // The variable names the unpacked folder just while the card is constructed, so this line has
    // to come before the card's declaration.
    setenv("KORVEN_TEST_BIN", bin.c_str(), 1);
    SimulatedCard card;
    setenv("KORVEN_TEST_BIN", before.c_str(), 1);
    ASSERT_TRUE(card.started()) << card.error();
    // Points korvenctl at the card's own runtime folder instead of the user's.
    const cardsim::testkit::RunOptions env{{"XDG_RUNTIME_DIR=" + card.runtimeFolder().string()}};
    const auto status = runProgram(korvenctl, {"--json", "status"}, env);
    ASSERT_EQ(status.exitCode, 0) << status.out << status.err;
    EXPECT_EQ(nlohmann::json::parse(status.out)["device"], card.devicePath());
    const auto list = runProgram(korvenctl, {"--json", "phonebook", "list"}, env);
    EXPECT_EQ(list.exitCode, 0) << list.out << list.err;
    // Without exceptions a parse error gives a discarded value, which is no array, so the check
    // fails and prints the output.
    EXPECT_TRUE(nlohmann::json::parse(list.out, nullptr, false).is_array()) << list.out;
}

}  // namespace
}  // namespace korven::packaging
