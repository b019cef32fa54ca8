#pragma once
// Unsolicited result lines that the card slips into a command's reply. They
// belong to the notification target, not to the command: the dispatcher of
// the program only sees what is delivered to it.
#include <string>
#include <string_view>

namespace korven::cablet {

struct SeparatedReply {
    std::string reply;        // the command's own bytes, in order
    std::string unsolicited;  // the unsolicited lines with their framing, in order
};

// Takes out of reply every line that starts with an unsolicited result
// prefix, unless it is the answer of the command itself (a "+CSQ:" line is
// the reply of AT+CSQ). "+CMT:" and "+CDS:" take their PDU line with them.
SeparatedReply separateUnsolicited(std::string_view reply, std::string_view command);

} // namespace korven::cablet
