// What korvenctl loads: the libraries every command needs at start, ICU
// only once a text needs Unicode rules, libsystemd only for a resume watch.
#include <gtest/gtest.h>

#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::korvenctlPath;
using cardsim::testkit::runProgram;

// The dynamic loader's own account of the files it opened.
std::string loaded(const std::vector<std::string>& args) {
    const auto run = runProgram(korvenctlPath(), args, {{"LD_DEBUG=files", "XDG_RUNTIME_DIR=/nonexistent", "TZ=UTC"}});
    return run.err + run.out;
}

TEST(LoadedLibraries, IcuAndSystemdOnlyWhenAskedFor) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"help"}, {"pdu", "encode", "--to", "123", "--text", "hi"}, {"sms", "read", "x"}}) {
        const std::string log = loaded(args);
        EXPECT_NE(log.find("file=libkorven_platform.so"), std::string::npos) << args[0] << log;
        EXPECT_EQ(log.find("file=libicu"), std::string::npos) << args[0] << log;
        EXPECT_EQ(log.find("file=libsystemd"), std::string::npos) << args[0] << log;
    }
    // A calendar time in a named zone needs ICU: it is opened then, and works.
    korven::test::TempDir dir;
    const auto ics = dir.write("outlook.ics",  // as Outlook 2016 exports an appointment
                               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                               "DTSTART;TZID=\"China Standard Time\":20250110T093000\r\nSUMMARY:Review\r\n"
                               "END:VEVENT\r\nEND:VCALENDAR\r\n");
    const std::string log = loaded({"--lang", "en", "memo", "import", ics.string()});
    EXPECT_NE(log.find("file=libicui18n.so"), std::string::npos) << log;
    EXPECT_NE(log.find("2025-01-10 01:30 .. 2025-01-10 01:30  Review"), std::string::npos) << log;
    EXPECT_EQ(log.find("file=libsystemd"), std::string::npos) << log;
}

}  // namespace
}  // namespace korven::cli
