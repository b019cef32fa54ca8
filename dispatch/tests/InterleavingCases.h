#pragma once
// The unsolicited results of the interleaving tables, and what the
// dispatcher's assembler makes of the port's deliveries: the table over a
// test port and the table against the simulated card share them.
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/ChunkAssembler.h"
#include "dispatch/ResultLines.h"
#include "dispatch/UnsolicitedDispatcher.h"

namespace korven::dispatch::test {

// The example delivery of the dreamfabric.com/sms PDU tutorial.
inline const std::string kDeliverPdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
// A status report written by hand after 23.040 9.2.2.3 (SMS-STATUS-REPORT,
// reference 0x0D, recipient +46708251358): only its shape matters here.
inline const std::string kReportPdu = "07916407058099F906D00B916407281553F80000000000000000000000000000000000";

struct Result {
    const char* name;
    std::string text;  // as the card sends it, framed
    std::size_t split = 0;  // where a header ends and its body begins; 0: one line
};

inline const std::vector<Result> kResults = {
    {"cmt", "\r\n+CMT: ,27\r\n" + kDeliverPdu + "\r\n", 13},
    {"cdsPdu", "\r\n+CDS: 25\r\n" + kReportPdu + "\r\n", 12},
    {"cdsText", "\r\n+CDS: 6,13,\"+46708251358\",145,\"24/01/02,10:00:00+32\",\"24/01/02,10:00:05+32\",0\r\n"},
    {"cmti", "\r\n+CMTI: \"SM\",3\r\n"},
    {"ring", "\r\nRING\r\n"},
    {"clip", "\r\n+CLIP: \"13800138000\",129,,,,0\r\n"},
    {"csq", "\r\n+CSQ: 20,99\r\n"},
    {"creg", "\r\n+CREG: 5,\"00C3\",\"0010\",2\r\n"},
    {"cusd", "\r\n+CUSD: 1,\"Menu\r\n1 RING tones\r\nOK\",15\r\n"},
};

// What the dispatcher's assembler hands on from the port's deliveries, as
// whole results without their framing.
inline std::vector<std::string> delivered(const std::vector<std::string>& deliveries) {
    ChunkAssembler assembler(kLongestHeldResult);
    std::vector<std::string> results;
    for (const std::string& bytes : deliveries)
        if (auto text = assembler.feed(bytes))
            for (std::string_view r : splitResults(*text)) results.emplace_back(r);
    return results;
}

inline std::string unframed(std::string text) {
    text.erase(0, text.find_first_not_of("\r\n"));
    return text;
}

}  // namespace korven::dispatch::test
