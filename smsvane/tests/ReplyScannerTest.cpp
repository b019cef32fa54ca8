// The chunked indication scanner finds exactly what a search of the whole
// reply finds, wherever the reply is split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smsvane/ReplyScanner.h"

using namespace korven::sms;

namespace {

// The plain rule: search the whole reply.
std::vector<int> wholeIndications(const std::string& reply) {
    std::vector<int> out;
    // The search moves on by one character after each hit, so an indication without a usable index
    // does not hide a later one.
    for (std::size_t at = reply.find("+CMTI:"); at != std::string::npos; at = reply.find("+CMTI:", at + 1)) {
        const std::size_t end = reply.find("\r\n", at);
        // With no line end after this hit there is none after a later hit either, so the search
        // can stop.
        if (end == std::string::npos) break;
        const std::size_t comma = reply.find(',', at);
        // The comma must lie on the same line. In the sample where a bare "SM" line precedes
        // "SM",5 the first hit would otherwise borrow the second's comma and 5 would be found
        // twice.
        if (comma == std::string::npos || comma > end) continue;
        const std::string digits = reply.substr(comma + 1, end - comma - 1);
        // std::stoi throws when it finds no digits, so the first character is checked before the
        // call.
        if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0]))) out.push_back(std::stoi(digits));
    }
    return out;
}

std::vector<int> byScanner(const std::vector<std::string>& chunks) {
    std::vector<int> found;
    IndicationScanner indications;
    std::string reply;
    for (const auto& chunk : chunks) {
        reply += chunk;
        // The scanner gets the whole reply so far, not just the new chunk, and one scanner must
        // serve all the calls because it remembers what it has reported.
        indications.update(reply.data(), reply.size(), [&](int index) { found.push_back(index); });
    }
    return found;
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
        const std::vector<int> expected = wholeIndications(reply);
        std::vector<std::string> bytes;
        for (char c : reply) bytes.emplace_back(1, c);
        EXPECT_EQ(byScanner(bytes), expected) << reply;
        // Every split into three chunks (two cut points), which covers
        // every single split too.
        for (std::size_t i = 0; i <= reply.size(); ++i) {
            // Starting j at i lets the middle chunk be empty, so an update without new bytes is
            // covered as well.
            for (std::size_t j = i; j <= reply.size(); ++j) {
                const std::vector<std::string> chunks = {reply.substr(0, i), reply.substr(i, j - i), reply.substr(j)};
                ASSERT_EQ(byScanner(chunks), expected)
                    << "reply " << testing::PrintToString(reply) << " cut at " << i << "," << j;
            }
        }
    }
}

TEST(ChunkedScan, IncompleteIndicationIsReportedAndFinishedLater) {
    IndicationScanner s;
    std::vector<int> seen;
    std::string reply = "\r\n+CMTI: \"SM\",1";
    // The index could still grow, here from 1 to 14, so nothing is reported before the line end
    // arrives.
    EXPECT_FALSE(s.update(reply.data(), reply.size(), [&](int i) { seen.push_back(i); }));
    reply += "4\r\n";
    EXPECT_TRUE(s.update(reply.data(), reply.size(), [&](int i) { seen.push_back(i); }));
    // Scanning the same bytes again must not report 14 a second time.
    EXPECT_TRUE(s.update(reply.data(), reply.size(), [&](int i) { seen.push_back(i); }));
    EXPECT_EQ(seen, std::vector<int>{14});
}

} // namespace
