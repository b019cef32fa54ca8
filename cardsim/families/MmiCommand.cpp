/*
 * Splits one extension command line into its operation digit and unpacked arguments; the parse
 * field tells the caller whether to pass the line on (NotOurs), answer an error (Malformed) or
 * carry it out (Ok).
 */
#include "cardsim/families/MmiCommand.h"

#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {

MmiCommand parseMmiCommand(std::string_view line, std::string_view prefix, char lastOp, std::size_t maxArgs) {
    MmiCommand command;
    std::string_view rest = line;
    if (!wire::consumePrefix(rest, prefix)) return command;
    if (rest.empty() || rest.front() < '0' || rest.front() > lastOp) return command;
    command.op = rest.front();
    rest.remove_prefix(1);
    auto unpacked = wire::unpackZeroRuns(rest, maxArgs);
    if (!unpacked) {
        command.parse = MmiCommand::Parse::Malformed;
        return command;
    }
    command.args = std::move(*unpacked);
    command.parse = MmiCommand::Parse::Ok;
    return command;
}

} // namespace korven::cardsim
