// The reply framer on any bytes, whole and cut into pieces: where the reply
// ends, what it holds and which lines are unsolicited must not depend on
// how the port's reads split the bytes.
//   byte 0: how the bytes are cut; byte 1: the command and its options;
//   rest: what the card sends
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "link/exchange/ReplyFramer.h"

namespace {

constexpr const char* kCommands[] = {
    "AT\r\n",        "AT+CMGL=4\r\n", "AT+CMGS=23\r\n", "AT+CSQ\r\n", "AT+CUSD=1,\"*100#\",15\r\n",
    "AT##MMI81\r\n", "AT+CPMS=?\r\n", "AT+CMGR=1\r\n"};

struct Framed {
    std::string reply;
    std::string unsolicited;
    std::string behind;
    // Bytes of a line (and the line ends before it) the framer holds until
    // that line ends: neither reply nor unsolicited yet.
    std::size_t held = 0;
    bool ended = false;
};

Framed frame(const std::vector<std::string>& pieces, std::string_view command, korven::atlink::FramerOptions options) {
    korven::atlink::ReplyFramer framer(command, options);
    Framed out;
    for (const std::string& piece : pieces) {
        if (const auto end = framer.feed(piece)) out.behind += piece.substr(*end);
    }
    out.reply = framer.reply();
    out.held = framer.size() - framer.reply().size();
    out.unsolicited = framer.takeUnsolicited();
    out.ended = framer.result().has_value();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view command = kCommands[data[1] % std::size(kCommands)];
    const korven::atlink::FramerOptions options{
        (data[1] & 0x10) != 0, (data[1] & 0x20) == 0,
        (data[1] & 0x40) != 0 ? korven::atlink::Body::PduLine : korven::atlink::Body::None};
    const Framed whole = frame({std::string(bytes)}, command, options);
    const Framed cut = frame(korven::fuzz::chunked(bytes, data[0]), command, options);
    korven::fuzz::require(whole.held == cut.held, "the bytes held back are the same wherever the reads split");
    korven::fuzz::require(whole.ended == cut.ended, "the reply ends wherever the reads split");
    korven::fuzz::require(whole.reply == cut.reply, "the reply is the same wherever the reads split");
    korven::fuzz::require(whole.unsolicited == cut.unsolicited,
                          "unsolicited lines are the same wherever the reads split");
    korven::fuzz::require(
        whole.reply.size() + whole.unsolicited.size() + whole.behind.size() + whole.held == bytes.size(),
        "no byte is lost or made up");
    return 0;
}
