// The pure parts of the port component: reply framing, unsolicited lines
// inside a reply, and the masking of secrets in the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "components/cablet/PortLog.h"
#include "components/cablet/ReplyFraming.h"
#include "components/cablet/SecretMask.h"
#include "components/cablet/UnsolicitedLines.h"

namespace korven::cablet {
namespace {

struct FramingRow {
    // gtest builds the test name from this through the lambda at the end of the table, so it must
    // be unique there and hold only letters, digits or underscores.
    const char* name;
    // Each element stands for one read from the port, so where the strings are cut is part of the
    // case.
    std::vector<std::string> chunks;
    // Empty when the reply must still be open after the last chunk.
    std::optional<FinalResult> result;
    std::string reply;   // bytes up to and including the final result
    std::string behind;  // bytes after it in the same chunk
    bool lfMayFollow = false;
};

class Framing : public ::testing::TestWithParam<FramingRow> {};

// Plays the caller's part: it feeds chunks until the framer reports a result and sorts the bytes
// into the reply and what lies behind it.
TEST_P(Framing, FindsTheEndOfTheReply) {
    const auto& row = GetParam();
    ReplyFramer framer;
    std::string reply, behind;
    for (const auto& chunk : row.chunks) {
        // Once a result is known the framer gets no more input, and later chunks count as behind
        // it as a whole.
        if (framer.result()) {
            behind += chunk;
            continue;
        }
        auto end = framer.feed(chunk);
        // The offset from feed counts within the chunk just fed, not from the start of the reply.
        // In SplitInsideTheResult the third chunk "K\r\n" ends the reply at 3; in
        // BytesBehindTheResultStayOut the end is 6, leaving 14 bytes for behind. Without an end
        // the whole chunk belongs to the reply.
        reply += chunk.substr(0, end.value_or(chunk.size()));
        if (end) behind += chunk.substr(*end);
    }
    EXPECT_EQ(framer.result(), row.result);
    EXPECT_EQ(reply, row.reply);
    EXPECT_EQ(behind, row.behind);
    // True only for the row cut after "OK\r": the result is reported without waiting for the LF,
    // so the next read may begin with it.
    EXPECT_EQ(framer.lfMayFollow(), row.lfMayFollow);
}

// A result has to fill its line: the quoted OK after +CMGR and the line OKAY leave the reply open.
// The prompt "> " is the exception that counts without a line end.
INSTANTIATE_TEST_SUITE_P(
    Replies, Framing,
    ::testing::Values(
        FramingRow{"Ok", {"\r\nOK\r\n"}, FinalResult::Ok, "\r\nOK\r\n", ""},
        FramingRow{"EchoThenOk", {"AT\r\r\nOK\r\n"}, FinalResult::Ok, "AT\r\r\nOK\r\n", ""},
        FramingRow{"InfoThenOk", {"\r\n+CSQ: 20,99\r\n\r\nOK\r\n"}, FinalResult::Ok, "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", ""},
        FramingRow{"SplitInsideTheResult", {"\r\nMM", "I\r\nO", "K\r\n"}, FinalResult::Ok, "\r\nMMI\r\nOK\r\n", ""},
        FramingRow{"Error", {"\r\nERROR\r\n"}, FinalResult::Error, "\r\nERROR\r\n", ""},
        FramingRow{"CmeError", {"\r\n+CME ERROR: 10\r\n"}, FinalResult::CmeError, "\r\n+CME ERROR: 10\r\n", ""},
        FramingRow{"CmsError", {"\r\n+CMS ERROR: 500\r\n"}, FinalResult::CmsError, "\r\n+CMS ERROR: 500\r\n", ""},
        FramingRow{"Prompt", {"AT+CMGS=23\r\r\n> "}, FinalResult::Prompt, "AT+CMGS=23\r\r\n> ", ""},
        FramingRow{"BytesBehindTheResultStayOut", {"\r\nOK\r\n\r\n+CSQ: 5,99\r\n"}, FinalResult::Ok, "\r\nOK\r\n",
                   "\r\n+CSQ: 5,99\r\n"},
        FramingRow{"CrAtTheEndOfAChunk", {"\r\nOK\r"}, FinalResult::Ok, "\r\nOK\r", "", true},
        FramingRow{"OkInsideALineIsNotFinal", {"\r\n+CMGR: \"OK\"\r\nOKAY\r\n"}, std::nullopt,
                   "\r\n+CMGR: \"OK\"\r\nOKAY\r\n", ""},
        FramingRow{"NoCarrierDoesNotEndAReply", {"\r\nNO CARRIER\r\n"}, std::nullopt, "\r\nNO CARRIER\r\n", ""},
        FramingRow{"NothingYet", {"\r\nver2,05\r\nMMI\r\n"}, std::nullopt, "\r\nver2,05\r\nMMI\r\n", ""}),
    [](const auto& info) { return info.param.name; });

// The command decides what is unsolicited: +CSQ is taken out of the reply to AT+CGMI but stays in
// the reply to AT+CSQ. A line leaves together with its own CR LF framing, so
// "AT\r\r\nRING\r\n\r\nOK\r\n" splits into "AT\r\r\nOK\r\n" and "\r\nRING\r\n". +CMT also takes
// the PDU line after it.
TEST(UnsolicitedLines, LeaveTheReplyAndKeepTheirOrder) {
    struct Row {
        const char* name;
        const char* reply;
        const char* command;
        const char* expectedReply;
        const char* expectedUnsolicited;
    };
    const Row rows[] = {
        {"csqDuringAnotherCommand", "\r\n+CSQ: 20,99\r\n\r\nQlx\r\n\r\nOK\r\n", "AT+CGMI\r\n", "\r\nQlx\r\n\r\nOK\r\n",
         "\r\n+CSQ: 20,99\r\n"},
        {"csqIsTheAnswerOfAtCsq", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", "AT+CSQ\r\n", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", ""},
        {"echoKept", "AT\r\r\nRING\r\n\r\nOK\r\n", "AT\r\n", "AT\r\r\nOK\r\n", "\r\nRING\r\n"},
        {"cmtTakesItsPdu", "\r\n+CMT: ,23\r\n0791AB\r\n\r\nOK\r\n", "AT\r\n", "\r\nOK\r\n", "\r\n+CMT: ,23\r\n0791AB\r\n"},
        {"twoInARow", "\r\n+CREG: 1\r\n\r\n^MODE: 5\r\n\r\nOK\r\n", "AT+CPBS?\r\n", "\r\nOK\r\n",
         "\r\n+CREG: 1\r\n\r\n^MODE: 5\r\n"},
        {"sindAnswerOfSind", "\r\n+SIND: 0\r\n\r\nOK\r\n", "AT+SIND?\r\n", "\r\n+SIND: 0\r\n\r\nOK\r\n", ""},
        {"cmtiIsNotCmt", "\r\n+CMTI: \"SM\",3\r\n\r\nOK\r\n", "AT\r\n", "\r\nOK\r\n", "\r\n+CMTI: \"SM\",3\r\n"},
        {"infoLinesUntouched", "\r\n+CPBR: 1,\"10086\"\r\n\r\nOK\r\n", "AT+CPBR=1\r\n",
         "\r\n+CPBR: 1,\"10086\"\r\n\r\nOK\r\n", ""},
    };
    for (const auto& row : rows) {
        auto got = separateUnsolicited(row.reply, row.command);
        EXPECT_EQ(got.reply, row.expectedReply) << row.name;
        EXPECT_EQ(got.unsolicited, row.expectedUnsolicited) << row.name;
    }
}

// The mask replaces everything from the equals sign to the CR or the next semicolon, so the
// harmless "SC" goes too and +CSQ later in the same line survives. Command names match in either
// case; queries, answers and an empty value stay as they are.
TEST(SecretMask, HidesPinsPuksAndPasswords) {
    struct Row {
        const char* text;
        const char* masked;
    };
    const Row rows[] = {
        {"AT+CPIN=\"1234\"\r\n", "AT+CPIN=***\r\n"},
        {"at+cpin=12345678,\"0000\"\r", "at+cpin=***\r"},
        {"AT+CLCK=\"SC\",1,\"1234\"\r\n", "AT+CLCK=***\r\n"},
        {"AT+CPWD=\"SC\",\"1111\",\"2222\"\r\n", "AT+CPWD=***\r\n"},
        {"AT+CMEE=1;+CPIN=4321;+CSQ\r", "AT+CMEE=1;+CPIN=***;+CSQ\r"},
        {"AT+CPIN?\r\n\r\n+CPIN: READY\r\n", "AT+CPIN?\r\n\r\n+CPIN: READY\r\n"},
        {"AT+CPIN=\r", "AT+CPIN=\r"},
        {"AT+CPBR=1,10\r", "AT+CPBR=1,10\r"},
    };
    for (const auto& row : rows) EXPECT_EQ(maskSecrets(row.text), row.masked) << row.text;
}

TEST(PortLog, MasksASecretSplitAcrossReads) {
    char path[] = "/tmp/korven-portlog-XXXXXX";
    int fd = ::mkstemp(path);
    // mkstemp has created the file, so open is tried here on an existing regular file.
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // The inner scope destroys the log before the file is read, which also brings out the
        // unfinished last line.
        PortLog log;
        ASSERT_TRUE(log.open(path));
        log.sent("AT+CPIN=\"314159\"\r\n");
        // None of these three reads holds both the command name and the whole value, so masking
        // read by read would let the digits through.
        log.received("AT+CP");
        log.received("IN=\"314");
        log.received("159\"\r\r\nOK\r\n");
        log.received("AT+CLCK=\"SC\",1,\"2718");  // unfinished when the log closes
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path);
    // (secrets long enough not to turn up in a time stamp)
    for (const char* secret : {"314159", "\"2718"})
        EXPECT_EQ(text.str().find(secret), std::string::npos) << secret << "\n" << text.str();
    // The doubled backslash is meant: the log shows a CR as the two characters backslash and r.
    // Sent data is marked >>, received data <<.
    EXPECT_NE(text.str().find(">> AT+CPIN=***\\r"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<< AT+CPIN=***\\r"), std::string::npos) << text.str();
    // No \r is expected here because the line end never arrived.
    EXPECT_NE(text.str().find("<< AT+CLCK=***"), std::string::npos) << text.str();
}

TEST(PortLog, APlantedSymbolicLinkIsNotWrittenThrough) {
    char folder[] = "/tmp/korven-portlog-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // mkdtemp fills in the template in place, so the path can be taken from folder only after that
    // call.
    const std::filesystem::path dir = folder;
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before the log is tried.
    std::ofstream(dir / "victim") << "precious";
    std::filesystem::create_symlink(dir / "victim", dir / "port.log");
    {
        PortLog log;
        // open must fail on the link itself, and the event after it must be harmless on a log that
        // did not open.
        EXPECT_FALSE(log.open((dir / "port.log").string()));
        log.event("line");
    }
    std::ifstream in(dir / "victim");
    std::stringstream text;
    text << in.rdbuf();
    // The text is already in memory, so the folder goes before the check and a failed check leaves
    // nothing behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(text.str(), "precious");
}

} // namespace
} // namespace korven::cablet
