/*
 * Judges a card reply as plain text and draws the MMI version and SIM mask out of it, keeping no
 * state between calls. One step decides whether the buffer holds a final answer, another reads the
 * version digit and the mask behind it. That mask in turn gives the SIM count and the slots.
 */
#include "link/MmiReply.h"

namespace korven::link {

MmiScan scanMmiReply(std::string_view buffer) {
    // Has to come before the plain OK test: a ready answer contains OK\r\n too and would be
    // reported as Ok, with no version parse.
    if (buffer.find("MMI\r\nOK\r\n") != std::string_view::npos) return MmiScan::MmiReady;
    if (buffer.find("OK\r\n") != std::string_view::npos) return MmiScan::Ok;
    if (buffer.find("ERROR") != std::string_view::npos || buffer.find("Error") != std::string_view::npos)
        return MmiScan::Error;
    return MmiScan::Incomplete;
}

int simCountOfMask(int simMask) {
    // Mask 0 counts as one SIM; mask 5 (binary 101) gives 2.
    if (simMask == 0) return 1;
    int count = 0;
    for (int bit = 0; bit < 4; ++bit) count += (simMask >> bit) & 1;
    return count;
}

namespace {

// The two mask characters read as a decimal number the way atoi reads
// them: blanks, a sign, then digits; anything else ends the number.
int twoCharNumber(std::string_view buffer, std::size_t at) {
    // Places past the end of the buffer stay 0 and end the number, so a missing mask reads as 0.
    char text[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 2 && at + i < buffer.size(); ++i) text[i] = buffer[at + i];
    std::size_t i = 0;
    while (i < 2 && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < 2 && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int value = 0;
    for (; i < 2 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace

MmiVersionParse parseMmiVersion(std::string_view buffer, MmiVersion& out) {
    const std::size_t ver = buffer.find("ver");
    if (ver == std::string_view::npos) return MmiVersionParse::NoVersion;
    const std::size_t p = ver + 3;
    const char digit = p < buffer.size() ? buffer[p] : '\0';
    if (digit != '1' && digit != '2') return MmiVersionParse::Invalid;
    const int mask = twoCharNumber(buffer, p + 2);
    if (mask < 0 || mask > 15) return MmiVersionParse::Invalid;

    MmiVersion parsed;
    parsed.version = digit - '0';
    parsed.simMask = mask;
    if (parsed.version == 1 && parsed.simMask == 1) {
        parsed.version = 101;
        parsed.simMask = 0;
    }
    parsed.simCount = simCountOfMask(parsed.simMask);
    // Reached only on success, so out keeps its previous values after NoVersion or Invalid.
    out = parsed;
    return MmiVersionParse::Parsed;
}

bool isSimSlotAvailable(int simMask, int slot) {
    if (slot == 1 && simMask == 0) return true;
    if (slot < 1 || slot > 4) return false;
    // Mask 5 gives slots 1 and 3.
    return (simMask >> (slot - 1)) & 1;
}

} // namespace korven::link
