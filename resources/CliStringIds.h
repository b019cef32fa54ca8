#pragma once
// Names for korvenctl's string-table ids (texts in CliStringRows.inc).

namespace korven::resources {

enum CliStringId : unsigned {
    kCliUsage = 63000,
    kCliCommands = 63001,
    kCliSubcommands = 63002,
    kCliExamples = 63003,
    kCliGlobalOptions = 63004,
    kCliExitStatus = 63005,
    kCliUnknownCommand = 63006,    // %s command
    kCliUnknownSubcommand = 63007, // %s subcommand
    kCliSeeHelp = 63008,           // %s "korvenctl COMMAND"
    kCliOptionJson = 63009,
    kCliOptionProgress = 63010,
    kCliOptionLang = 63011,
    kCliOptionHelp = 63012,
    kCliOptionVersion = 63013,
    kCliBadLang = 63014,
    kCliTimeLeft = 63015,          // %s m:ss
    kCliNotUtf8 = 63016,           // %s what
    kCliStorages = 63017,
    kCliNeedsValue = 63018,        // %s option
    kCliUnknownOption = 63019,     // %s option
    kCliNumberNotDialable = 63020, // %s number
    kCliNumberTooLong = 63021,     // %s digits, %s storage, %s limit
    kCliCardGone = 63022,
    kCliCardRefusedEntry = 63023,
    kCliTextTooLong = 63024,       // %s what, %s storage, %s limit
    kCliTheName = 63025,
    kCliFieldTooLong = 63026,
    kCliLanguageSetting = 63027,
    kCliExport = 63028,
    kCliImport = 63029,
    kCliAboutFirst = 63040,        // command and subcommand lines 63040..63072
    kCliAboutTool = 63073,
};

} // namespace korven::resources
