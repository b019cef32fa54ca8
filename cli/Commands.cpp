// korvenctl's command table: every command and subcommand with its options,
// words, synopsis, examples and the function that runs it. Parsing, usage
// errors, help, completion and the manual page all come from these rows.
#include "cli/Commands.h"

#include <algorithm>

#include "cli/Handlers.h"
#include "resources/CliStringIds.h"
#include "resources/rows/VcardIds.h"
#include "resources/rows/archiveIds.h"
#include "resources/rows/cliArgsIds.h"
#include "resources/rows/copyIds.h"
#include "resources/rows/storeFilesIds.h"
#include "resources/rows/ussdIds.h"

namespace korven::cli {
namespace {

using namespace resources;
using K = ValueKind;

// These spellings are the ones findStorage() knows in cli/PhonebookStorages.h. A name added here
// without a row there would pass the choice check and then find no storage.
const std::vector<std::string_view> kCardStorages = {"me", "sm1", "sm2", "sm3", "sm4"};
// Adds pc, the computer's own entries, which live in a .msf file rather than on the card. Only
// phonebook export and import use this list; findStorage() has no row for pc and returns null for
// it.
const std::vector<std::string_view> kStoragesAndPc = {"me", "sm1", "sm2", "sm3", "sm4", "pc"};

OptionRow flag(std::string_view name) { return {.name = name, .kind = K::Flag}; }
// The rows pass true only where the command has nothing to work on without the value: --title for
// a memo, --name for a contact, --to and --text for a PDU.
OptionRow textOption(std::string_view name, bool required = false) {
    return {.name = name, .kind = K::Text, .required = required};
}
// The upper bound defaults to INT_MAX although the fields are long, so a handler can narrow a
// checked value to int without loss, as runSmsSearch does with --limit. Only --weekdays passes a
// base other than 10, with bounds 0 to 0x7F, that is 127 or seven bits.
OptionRow numberOption(std::string_view name, long min, long max = INT_MAX, int base = 10) {
    return {.name = name, .kind = K::Number, .min = min, .max = max, .base = base};
}
// A refusal of 0 leaves the row without a message of its own. The phonebook's list, add, delete
// and copy rows name kCliArgUnknownStorage instead, while the sms rows and the phonebook's export
// and import keep the 0.
OptionRow storageOption(std::string_view name, bool required, const std::vector<std::string_view>& choices,
                        unsigned refusal = 0) {
    return {.name = name, .kind = K::Choice, .choices = choices, .required = required, .refusal = refusal};
}
WordRow word(std::string_view name) { return {.name = name}; }
// Used where leaving the word out means something else: help without a COMMAND, smsc without a
// NUMBER, or ussd with --reply or --cancel in place of a CODE.
WordRow optionalWord(std::string_view name) { return {.name = name, .optional = true}; }
// The two booleans come last and in this order, optional then repeats, so a row that wants either
// must also spell out max. The INDEX of phonebook copy passes 1, 0xFFFF, true, true: any number of
// indexes from 1 to 65535, or none.
WordRow numberWord(std::string_view name, long min, long max = INT_MAX, bool optional = false, bool repeats = false) {
    return {.name = name, .optional = optional, .repeats = repeats, .kind = K::Number, .min = min, .max = max};
}

// A command either has subs, each with its own run function, or a run of its own; help has
// neither, as main answers it. The subcommand rows are positional: name, synopsis, about text,
// options, words, run. An empty {} must therefore stay where a subcommand has no options or no
// words, or the later values shift. The synopsis is written by hand beside the options, so a
// changed option needs both edited. A row cannot say that one of two things is needed: sms delete
// makes INDEX optional because --all can replace it, and archive export leaves the choice of form
// to runArchiveExport.
CommandTable makeTable() {
    // Rows used by several subcommands are built once here, so a change to one of them reaches
    // each command that lists it.
    const OptionRow device = textOption("--device");
    const OptionRow smsStorage = storageOption("--storage", false, kCardStorages);
    // Same name and choices as smsStorage, but with its own refusal text, so the two are not
    // interchangeable.
    const OptionRow pbStorage = storageOption("--storage", false, kCardStorages, kCliArgUnknownStorage);
    // A copy with only required changed: listing entries may leave the storage out, while adding
    // or deleting one must name it, so that no entry is written to or removed from a storage the
    // user did not choose.
    OptionRow pbStorageNeeded = pbStorage;
    pbStorageNeeded.required = true;
    // Indexes start at 1, so 0 is refused before a handler sees it. This row has no upper bound
    // beyond INT_MAX; group IDs and the indexes of phonebook copy stop at 0xFFFF in rows of their
    // own.
    const WordRow index = numberWord("INDEX", 1);
    // clang-format off
    CommandTable table = {
        {.name = "archive", .about = kArchiveCliAbout,
         .subs = {{"import", "FILE.msf...", kArchiveCliImport, {}, {{.name = "FILE.msf", .repeats = true}}, runArchiveImport},
          {"export", "--json|--csv", kArchiveCliExport, {flag("--csv")}, {}, runArchiveExport}},
         .examples = {"korvenctl archive import old.msf", "korvenctl archive export --csv > messages.csv"}},
        {.name = "backup", .about = 63040,
         .subs = {{"save", "[--partial] FILE.msf", 63041, {flag("--partial")}, {word("FILE.msf")}, runBackupSave},
          {"show", "FILE.msf", 63042, {}, {word("FILE.msf")}, runBackupShow}},
         .examples = {"korvenctl backup save card.msf", "korvenctl --json backup show card.msf"}},
        {.name = "clock", .about = 63043, .examples = {"korvenctl clock"}, .run = runClock},
        {.name = "groups", .about = 63044,
         .subs = {{"list", "", 63045, {}, {}, runGroupsList},
          {"add", "NAME", 63046, {}, {word("NAME")}, runGroupsAdd},
          {"rename", "ID NAME", 63047, {}, {numberWord("ID", 1, 0xFFFF), word("NAME")}, runGroupsRename},
          {"delete", "ID", 63048, {}, {numberWord("ID", 1, 0xFFFF)}, runGroupsDelete}},
         .examples = {"korvenctl groups list", "korvenctl groups rename 3 Family"}},
        // korvenctl's own: main answers it.
        {.name = "help", .synopsis = "[COMMAND [SUBCOMMAND]] | --completion bash | --man", .about = 63049,
         .examples = {"korvenctl help sms send", "korvenctl help --completion bash > korvenctl.bash"},
         .options = {{.name = "--completion", .kind = K::Choice, .choices = {"bash"}}, flag("--man")},
         .words = {optionalWord("COMMAND"), optionalWord("SUBCOMMAND")}},
        {.name = "memo", .about = 63050,
         .subs = {{"list", "", 63051, {}, {}, runMemoList},
          {"add", "--title T [--cycle N] [--alarm D] [--start D] [--end D] [--weekdays MASK]", 63052,
           {textOption("--title", true), numberOption("--cycle", 1, 6), textOption("--alarm"), textOption("--start"),
            textOption("--end"), numberOption("--weekdays", 0, 0x7F, 0)},
           {}, runMemoAdd},
          {"delete", "INDEX", 63053, {}, {index}, runMemoDelete},
          {"export", "DIR|FILE.ics [--from FILE.msf]", kVcardAboutMemoExport, {textOption("--from")},
           {word("DIR|FILE.ics")}, runMemoExport},
          {"import", "FILE.vcs|FILE.ics...", kVcardAboutMemoImport, {}, {{.name = "FILE", .repeats = true}}, runMemoImport},
          {"sync", "FILE.msf", kStrCliMemoSync, {}, {word("FILE.msf")}, runMemoSync}},
         .examples = {"korvenctl memo add --title Dentist --start \"2027-01-04 09:30\"", "korvenctl memo export memos/"}},
        {.name = "monitor", .synopsis = "[--exec-timeout SECONDS] [--exec CMD [ARG...]]", .about = 63056,
         .examples = {"korvenctl monitor", "korvenctl monitor --exec-timeout 10 --exec jq -r .text"},
         .options = {numberOption("--exec-timeout", 1, 24L * 3600), {.name = "--exec", .kind = K::Rest}},
         .run = runMonitor},
        {.name = "pdu", .about = 63057,
         .subs = {{"decode", "HEX [--tpdu-length L]", 63058, {numberOption("--tpdu-length", 0)}, {word("HEX")}, runPduDecode},
          {"encode", "--to NUMBER --text TEXT [--ucs2] [--hours H] [--report] [--concat REF/PARTS/SEQ]", 63059,
           {textOption("--to", true), textOption("--text", true), flag("--ucs2"), numberOption("--hours", 0),
            flag("--report"), textOption("--concat")},
           {}, runPduEncode}},
         .examples = {"korvenctl pdu encode --to +8613800000000 --text hello", "korvenctl --json pdu decode 0011000B91..."}},
        {.name = "phonebook", .about = 63060,
         .subs = {{"list", "[--storage me|sm1..sm4]", 63061, {pbStorage}, {}, runPhonebookList},
          {"add", "--storage S --name N [--mobile M] [--office O] [--home H] [--fax F] [--email E] [--group ID]", 63062,
           {pbStorageNeeded, textOption("--name", true), textOption("--mobile"), textOption("--office"),
            textOption("--home"), textOption("--fax"), textOption("--email"), numberOption("--group", 0)},
           {}, runPhonebookAdd},
          {"delete", "--storage S INDEX", 63063, {pbStorageNeeded}, {index}, runPhonebookDelete},
          {"copy", "--from S --to S [INDEX...]", kStrCliPhonebookCopy,
           {storageOption("--from", true, kCardStorages, kCliArgUnknownStorage),
            storageOption("--to", true, kCardStorages, kCliArgUnknownStorage)},
           {numberWord("INDEX", 1, 0xFFFF, true, true)}, runPhonebookCopy},
          {"export", "FILE.vcf [--storage me|sm1..sm4|pc] [--from FILE.msf]", kVcardAboutExport,
           {storageOption("--storage", false, kStoragesAndPc), textOption("--from")}, {word("FILE.vcf")},
           runPhonebookExport},
          {"import", "FILE.vcf --storage me|sm1..sm4|pc [--to FILE.msf]", kVcardAboutImport,
           {storageOption("--storage", true, kStoragesAndPc), textOption("--to")}, {word("FILE.vcf")},
           runPhonebookImport},
          {"duplicates", "[--msf FILE.msf]", kStoreAboutDuplicates, {textOption("--msf")}, {}, runPhonebookDuplicates}},
         .examples = {"korvenctl phonebook list --storage sm1", "korvenctl phonebook add --storage me --name Ann --mobile 13800000000",
          "korvenctl phonebook import contacts.vcf --storage sm1"}},
        {.name = "ports", .synopsis = "[--no-probe]", .about = 63064, .examples = {"korvenctl ports --no-probe"},
         .options = {flag("--no-probe")}, .run = runPorts},
        {.name = "sms", .about = 63065,
         .subs = {{"list", "[--storage me|sm1..sm4] [--strict] [--device PATH]", 63066,
           {smsStorage, flag("--strict"), device}, {}, runSmsList},
          {"read", "INDEX [--storage S] [--device PATH]", 63067, {smsStorage, device}, {index}, runSmsRead},
          {"send", "NUMBER TEXT [--hours H] [--report] [--device PATH]", 63068,
           {numberOption("--hours", 0), flag("--report"), device}, {word("NUMBER"), word("TEXT")}, runSmsSend},
          {"delete", "INDEX|--all [--storage S] [--device PATH]", 63069, {flag("--all"), smsStorage, device},
           {numberWord("INDEX", 1, INT_MAX, true)}, runSmsDelete},
          {"smsc", "[NUMBER] [--device PATH]", 63070, {device}, {optionalWord("NUMBER")}, runSmsSmsc},
          {"threads", "", kArchiveCliThreads, {}, {}, runSmsThreads},
          {"thread", "NUMBER", kArchiveCliThread, {}, {word("NUMBER")}, runSmsThread},
          {"search", "TEXT [--limit N]", kArchiveCliSearch, {numberOption("--limit", 1)},
           {{.name = "TEXT", .repeats = true}}, runSmsSearch}},
         .examples = {"korvenctl sms list --storage sm1", "korvenctl sms send +8613800000000 \"See you at 8\" --report"}},
        {.name = "spine", .synopsis = "[--program PATH]", .about = 63071, .examples = {"korvenctl --json spine"},
         .options = {textOption("--program")}, .run = runSpine},
        {.name = "status", .about = 63072, .examples = {"korvenctl --json status"}, .run = runStatus},
        {.name = "ussd", .synopsis = "CODE | --reply TEXT | --cancel [--timeout SECONDS]", .about = kUssdCliAbout,
         .examples = {"korvenctl ussd *100#", "korvenctl ussd --reply 1", "korvenctl --json ussd --cancel"},
         .options = {textOption("--reply"), flag("--cancel"),
                     {.name = "--timeout", .kind = K::Number, .min = 1, .max = 600, .refusal = kUssdCliBadTimeout}},
         .words = {optionalWord("CODE")}, .run = runUssd},
    };
    // clang-format on
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // The sort keeps the order promised in cli/Commands.h even if a new row is put in the wrong
    // place above. It covers the commands only: subcommands stay in the order they are written.
    return table;
}

}  // namespace

// Built on the first call and kept until exit, so callers may hold on to the reference and to rows
// inside it. The rows are made from kCardStorages and kStoragesAndPc, which are themselves filled
// during static initialisation; a static object in another file must not call this, as it could
// run before they exist.
const CommandTable& commandTable() {
    static const CommandTable table = makeTable();
    return table;
}

}  // namespace korven::cli
