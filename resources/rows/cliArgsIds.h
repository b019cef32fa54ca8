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
    kCliCardNotConnected = 64830,
    kCliNoCardTime = 64831,
    kCliCardNotReady = 64832,
    kCliFileEndsInRecord = 64833,
    kCliGroupsNotRead = 64834,
    kCliGroupsFull = 64835,
    kCliGroupNameTooLong = 64836,
    kCliGroupRefused = 64837,
    kCliGroupNameRefused = 64838,
    kCliGroupDeleteRefused = 64839,
    kCliNoGroup = 64840,
    kCliMemosNotRead = 64841,
    kCliMemoTitleTooLong = 64842,
    kCliMemosFull = 64843,
    kCliMemoRefused = 64844,
    kCliMemoDeleteRefused = 64845,
    kCliNoMemo = 64846,
    kCliStorageNotRead = 64847,
    kCliStorageFull = 64848,
    kCliDeleteRefused = 64849,
    kCliNoEntryAt = 64850,
    kCliPhonebookNotRead = 64851,
    kCliCardMemosNotRead = 64852,
    kCliBackupNotWritten = 64853,
    kCliBackupIncomplete = 64854,
    kCliCardPhonebookUnread = 64855,
    kCliCardMemosUnread = 64856,
    kCliNoSmsObject = 64857,
    kCliNoPortObject = 64858,
    kCliDevicePathTooLong = 64859,
    kCliCannotOpen = 64820,
    kCliOperationFailed = 64821,
    kCliPartsSent = 64822,
};

}  // namespace korven::resources
