#pragma once
// Names for korvenctl's argument and result texts (rows in cliArgs.inc).

namespace korven::resources {

enum CliArgsStringId : unsigned {
    kCliArgNumberRange = 64800,  // %s option or word, %s lowest, %s highest
    kCliArgNumberAtLeast = 64801,  // %s option or word, %s lowest
    kCliArgOneOf = 64802,  // %s option, %s the values
    kCliArgNeeded = 64803,  // %s option
    kCliArgMissingWord = 64804,  // %s word
    kCliArgUnexpected = 64805,  // %s word
    kCliArgUnknownStorage = 64806,  // %s value
    kCliArgBadNumber = 64807,
    kCliArgBadServiceCentre = 64808,
    kCliArgTooManyParts = 64809,
    kCliArgBadConcat = 64810,
    kCliArgBadDestination = 64811,
    kCliArgBadDate = 64812,  // %s option
    kCliArgSameStorage = 64813,
    kCliArgMsfIsComputer = 64814,
    kCliArgPcNeedsFrom = 64815,
    kCliArgToGoesWithPc = 64816,
    kCliPduNotDecoded = 64817,
    kCliPduTooManyCharacters = 64818,  // %s needed, %s room
    kCliPduTooManySeptets = 64819,  // %s needed, %s room
};

}  // namespace korven::resources
