#pragma once
// What a broken or hostile card sends instead of a proper reply: pure
// functions from the reply the card would send to the bytes it sends.
#include <cstddef>
#include <string>
#include <string_view>

namespace korven::cardsim {

// 512 bytes of noise, CR and LF among them, that hold no final result
// ("OK", "ERROR", "+CME ERROR", "+CMS ERROR") and no prompt ("> ").
std::string garbageReply();

// One line of 1 MiB without CR or LF.
inline constexpr std::size_t kLongLineBytes = std::size_t{1} << 20;
std::string longLineReply();

// The reply with a NUL after every byte.
std::string withNuls(std::string_view reply);

// The first half of the reply: cut before its final result.
std::string truncatedReply(std::string_view reply);

// Every decimal field of an information line (a number right after ':' or
// ',', blanks allowed) becomes 2147483647; hex payloads, quoted text and
// the final result keep their bytes.
std::string withAbsurdCounts(std::string_view reply);

// Unsolicited results before the reply and after each of its lines, as a
// card busy with the network sends them.
std::string withUnsolicitedStorm(std::string_view reply);

// The reply with bytes put in after its first `afterLines` lines (each
// with its own line end; a blank line in front of the next stays there): a
// card's own result arriving while it answers. Past the reply's last line
// the bytes come behind it.
std::string withBytesInside(std::string_view reply, std::size_t afterLines, std::string_view bytes);

// What a reply that never ends repeats: the reply without its final result
// line, or a filler line when that leaves nothing.
std::string endlessPattern(std::string_view reply);

}  // namespace korven::cardsim
