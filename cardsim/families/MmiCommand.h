#pragma once
// The card's extension commands are "AT##MMI<family><op><args>", with args
// zero-run packed for every handshake version but 1.
#include <cstddef>
#include <string>
#include <string_view>

namespace korven::cardsim {

struct MmiCommand {
    enum class Parse { NotOurs, Malformed, Ok };
    Parse parse = Parse::NotOurs;
    char op = 0;
    std::string args;  // unpacked
};

// prefix: "AT##MMI6"; the operation is one digit from '0' to lastOp. A line
// whose arguments do not unpack within maxArgs bytes is Malformed.
MmiCommand parseMmiCommand(std::string_view line, std::string_view prefix, char lastOp, std::size_t maxArgs);

} // namespace korven::cardsim
