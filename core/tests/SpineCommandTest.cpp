// korvenctl spine on the real libraries: the whole window-free start-up and
// exit, as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/tests/TempDir.h"

namespace korven {
namespace {

// Runs the command through the shell and collects its standard output until the pipe closes. If
// the pipe cannot be opened, status is left as the caller set it, so callers should start with a
// nonzero value.
std::string run(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

TEST(SpineCommandTest, CreatesEveryModuleGivesLogsAndReleasesThem) {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    // Must stop the test here, since building a std::string from a null pointer below is
    // undefined.
    ASSERT_NE(bin, nullptr);
    test::TempDir dir;
    // Mutex 0: other test programs may hold the name in the shared runtime folder.
    dir.write("KORVEN.ini", "[Window]\nMutex=0\n[Log]\nEnable=1\n");
    int status = -1;
    std::string out = run(std::string(bin) + "/korvenctl --json spine --program " + (dir.path() / "KORVEN").string(),
                          &status);
    // With exceptions switched off, bad JSON gives a discarded value, and the next check can print
    // the raw output.
    nlohmann::json report = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << out;
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(report["result"], "ok") << out;
    // Compared as a whole list, so the order counts, and the same order is expected for creation
    // and release.
    const std::vector<std::string> all = {"main port", "SMS", "phonebook", "groups", "memo", "router"};
    EXPECT_EQ(report["created"].get<std::vector<std::string>>(), all);
    EXPECT_EQ(report["released"].get<std::vector<std::string>>(), all);
    EXPECT_TRUE(report["pointersCleared"].get<bool>());
    std::string base = (dir.path() / "KORVEN").string();
    std::vector<std::string> logs;
    for (const auto& l : report["moduleLogs"]) logs.push_back(l["path"].get<std::string>());
    // Three of the six modules report a log, in this order.
    EXPECT_EQ(logs, (std::vector<std::string>{base + "_com.log", base + "_sms.log", base + "_pb.log"}));
    EXPECT_EQ(report["programLog"], base + ".log");
    // regex_match must cover the whole text, so a second line or a missing CRLF fails.
    std::string log = test::readAll(base + ".log");
    EXPECT_TRUE(std::regex_match(
        log, std::regex("\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\\] korvenctl spine: 6 modules created\r\n")))
        << log;
}

} // namespace
} // namespace korven
