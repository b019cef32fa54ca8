// The chunked scanners give exactly what a search of the whole reply after
// every chunk gives, wherever the reply is split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smsvane/ReplyScanner.h"

using namespace korven::sms;

namespace {

// The plain rule: after each chunk search the whole reply so far.
struct Result {
    ReplyOutcome outcome = ReplyOutcome::Pending;
    std::size_t endedAtChunk = 0;
    std::vector<int> indications;
    bool operator==(const Result&) const = default;
};

ReplyOutcome wholeReply(const std::string& reply, bool promptEnds) {
    if (promptEnds && reply.find('>') != std::string::npos) return ReplyOutcome::Success;
    if (reply.find("OK\r\n") != std::string::npos) return ReplyOutcome::Success;
    if (reply.find("ERROR") != std::string::npos || reply.find("Error") != std::string::npos) return ReplyOutcome::Failure;
    return ReplyOutcome::Pending;
}

std::vector<int> wholeIndications(const std::string& reply) {
    std::vector<int> out;
    for (std::size_t at = reply.find("+CMTI:"); at != std::string::npos; at = reply.find("+CMTI:", at + 1)) {
        const std::size_t end = reply.find("\r\n", at);
        if (end == std::string::npos) break;
        const std::size_t comma = reply.find(',', at);
        if (comma == std::string::npos || comma > end) continue;
        const std::string digits = reply.substr(comma + 1, end - comma - 1);
        if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0]))) out.push_back(std::stoi(digits));
    }
    return out;
}

Result byOracle(const std::vector<std::string>& chunks, bool promptEnds) {
    Result r;
    std::string reply;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        reply += chunks[i];
        r.outcome = wholeReply(reply, promptEnds);
        if (r.outcome != ReplyOutcome::Pending) {
            r.endedAtChunk = i;
            break;
        }
    }
    r.indications = wholeIndications(reply);
    return r;
}

Result byScanner(const std::vector<std::string>& chunks, bool promptEnds) {
    Result r;
    FinalResultScanner finals(promptEnds);
    IndicationScanner indications;
    std::string reply;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        reply += chunks[i];
        indications.update(reply.data(), reply.size(), [&](int index) { r.indications.push_back(index); });
        r.outcome = finals.update(reply.data(), reply.size());
        if (r.outcome != ReplyOutcome::Pending) {
            r.endedAtChunk = i;
            break;
        }
    }
    return r;
}

const char* const kReplies[] = {
    "\r\nOK\r\n",
    "\r\n> ",
    "\r\n+CMS ERROR: 500\r\n",
    "\r\n+CMGL: 1,1,,14\r\n0011000591\r\n\r\nOK\r\n",
    "\r\n+CMTI: \"SM\",7\r\n\r\nOK\r\n",
    "\r\n+CMTI: \"SM\",12\r\n+CMTI: \"ME\",3\r\n\r\nError\r\n",
    "\r\nOK\r\r\n+CMTI: \"SM\"\r\n+CMTI: \"SM\",5\r\nERROR",
    "OK\rOK\r\nERROR",
    "ERRO\r\nERR OR\r\nOK\r",
};

TEST(ChunkedScan, SameAsWholeReplySearchAtEverySplit) {
    for (const std::string reply : kReplies) {
        for (bool promptEnds : {true, false}) {
            // Byte by byte.
            std::vector<std::string> bytes;
            for (char c : reply) bytes.emplace_back(1, c);
            EXPECT_EQ(byScanner(bytes, promptEnds), byOracle(bytes, promptEnds)) << reply;
            // Every split into three chunks (two cut points), which covers
            // every single split too.
            for (std::size_t i = 0; i <= reply.size(); ++i) {
                for (std::size_t j = i; j <= reply.size(); ++j) {
                    const std::vector<std::string> chunks = {reply.substr(0, i), reply.substr(i, j - i), reply.substr(j)};
                    ASSERT_EQ(byScanner(chunks, promptEnds), byOracle(chunks, promptEnds))
                        << "reply " << testing::PrintToString(reply) << " cut at " << i << "," << j;
                }
            }
        }
    }
}

TEST(ChunkedScan, ZeroBytesDoNotEndTheSearch) {
    const std::string reply("\r\n\0\0OK\r\n", 8);
    FinalResultScanner finals;
    EXPECT_EQ(finals.update(reply.data(), reply.size()), ReplyOutcome::Success);
}

TEST(ChunkedScan, IncompleteIndicationIsReportedAndFinishedLater) {
    IndicationScanner s;
    std::vector<int> seen;
    std::string reply = "\r\n+CMTI: \"SM\",1";
    EXPECT_FALSE(s.update(reply.data(), reply.size(), [&](int i) { seen.push_back(i); }));
    reply += "4\r\n";
    EXPECT_TRUE(s.update(reply.data(), reply.size(), [&](int i) { seen.push_back(i); }));
    EXPECT_TRUE(s.update(reply.data(), reply.size(), [&](int i) { seen.push_back(i); }));
    EXPECT_EQ(seen, std::vector<int>{14});
}

} // namespace
