#pragma once
// The handshake's reading of the card's reply, as pure functions over the
// reply buffer so every rule is tested with captured bytes.
#include <string_view>

namespace korven::link {

enum class MmiScan {
    Incomplete,  // no final answer yet: read on
    MmiReady,    // "MMI\r\nOK\r\n": ready, parse the version
    Ok,          // "OK\r\n" alone: ready, no version parse
    Error,       // "ERROR" or "Error"
};

// Searches the whole buffer in the handshake's order.
MmiScan scanMmiReply(std::string_view buffer);

struct MmiVersion {
    int version = 1;   // 1, 2, or 101 (version 1 with SIM mask 1)
    int simMask = 0;   // bit k: SIM slot k + 1 present
    int simCount = 1;  // set bits among the low four, at least 1
};

enum class MmiVersionParse {
    NoVersion,  // no "ver": ready, keep the previous values
    Parsed,
    Invalid,    // a version other than 1 or 2, or a mask outside 0..15
};

// "ver2,05" -> version 2, mask 5, count 2; "ver1:01" -> 101, 0, 1. The
// character between the digit and the mask is skipped, whatever it is.
MmiVersionParse parseMmiVersion(std::string_view buffer, MmiVersion& out);

int simCountOfMask(int simMask);

// Slot 1 is there when the card reports no mask; slots 1..4 when their bit
// is set; any other slot never.
bool isSimSlotAvailable(int simMask, int slot);

} // namespace korven::link
