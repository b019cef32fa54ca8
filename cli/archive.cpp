// korvenctl's commands over the message archive, without a card:
//   archive import FILE.msf...     archive export --json|--csv
//   sms threads   sms thread NUMBER   sms search TEXT [--limit N]
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "archive/MessagesSeen.h"
#include "cli/Handlers.h"
#include "cli/ArchiveUse.h"
#include "cli/CardSession.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "resources/rows/archiveIds.h"
#include "resources/rows/messagesIds.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"

namespace korven::cli {
namespace {

using archive::ArchivedMessage;
using archive::Direction;

std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

// Returns the exit code so that callers can report and leave in one statement. The plain form goes
// to stderr, which keeps a redirected export free of error text, and passes through visibleText;
// the JSON form carries the text unaltered.
int archiveFailed(const archive::ArchiveStatus& status, bool json) {
    const std::string why = archiveFaultText(status);
    if (json) printJson(nlohmann::json{{"ok", false}, {"error", why}});
    else std::fprintf(stderr, "korvenctl: %s\n", visibleText(why).c_str());
    return kExitFailed;
}

// These words are output for scripts and stay the same in every language. A state outside the four
// known values becomes "unknown" instead of failing the whole listing.
const char* stateName(std::uint16_t state) {
    switch (state) {
    case kMessageReceivedRead: return "read";
    case kMessageReceivedUnread: return "unread";
    case kMessageStoredSent: return "sent";
    case kMessageStoredUnsent: return "unsent";
    }
    return "unknown";
}

const char* deliveryName(Delivery d) {
    switch (d) {
    case Delivery::None: return "none";
    case Delivery::Pending: return "pending";
    case Delivery::Delivered: return "delivered";
    case Delivery::Failed: return "failed";
    }
    return "none";
}

// The translated counterpart of deliveryName, for people. None gives an empty string, which
// printMessage takes as a sign to add no brackets at all.
std::string deliveryText(Delivery d) {
    switch (d) {
    case Delivery::None: return {};
    case Delivery::Pending: return text(resources::kStrDeliveryPending);
    case Delivery::Delivered: return text(resources::kStrDeliveryDone);
    case Delivery::Failed: return text(resources::kStrDeliveryFailed);
    }
    return {};
}

const char* directionName(Direction d) { return d == Direction::Outgoing ? "sent" : "received"; }

// ordered_json keeps the keys in the order they are set here, where the plain json type would sort
// them. "parts" counts the parts held and "part_count" those the message should have, so a reader
// can tell 2 of 3 from a whole message.
nlohmann::ordered_json messageJson(const ArchivedMessage& m) {
    nlohmann::ordered_json j;
    j["id"] = m.id;
    j["direction"] = directionName(m.direction);
    j["state"] = stateName(m.state);
    j["number"] = utf8(m.number);
    j["timestamp"] = utf8(m.timestamp());
    j["text"] = utf8(m.text());
    j["parts"] = m.parts.size();
    j["part_count"] = m.partCount;
    j["complete"] = m.complete();
    j["delivery"] = deliveryName(m.delivery());
    return j;
}

// One line of a conversation or a search: "<" received, ">" sent.
void printMessage(const ArchivedMessage& m, bool withNumber) {
    std::string line = utf8(m.timestamp()) + " " + (m.direction == Direction::Outgoing ? ">" : "<") + " ";
    if (withNumber) line += utf8(m.number) + "  ";
    line += utf8(m.text());
    // An incomplete message is marked with what is held and what is expected: two parts out of
    // three add " [2/3]" after the text.
    if (!m.complete()) line += " [" + std::to_string(m.parts.size()) + "/" + std::to_string(m.partCount) + "]";
    if (const std::string d = deliveryText(m.delivery()); !d.empty()) line += "  (" + d + ")";
    std::printf("%s\n", visibleText(line).c_str());
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes doubled.
std::string csvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string out = "\"";
    for (char c : value) {
        // A quote inside the field is written twice: the value a "b", c becomes "a ""b"", c" with
        // its outer quotes.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Files are taken in the order given. One that cannot be read is reported and skipped, and the
// rest still go in, but the exit code is then 1. A failure of the archive itself ends the run,
// since the next file would need the same archive.
int importBackups(const std::vector<std::string>& files, bool json) {
    archive::Archive* a = userArchive();
    if (!a) return archiveFailed(archiveOpenStatus(), json);
    nlohmann::ordered_json report = nlohmann::ordered_json::array();
    bool allRead = true;
    for (const std::string& file : files) {
        // A new store for each file, so that messages of one backup are not counted or stored
        // again with the next.
        store::CInfoStore backup;
        const store::FileResult read = store::readMessageStore(&backup, file);
        if (!read.ok) {
            allRead = false;
            const std::string why = textWith(resources::kArchiveNoSuchFile, {file});
            if (json) report.push_back({{"file", file}, {"ok", false}, {"error", why}});
            else std::fprintf(stderr, "korvenctl archive: %s\n", visibleText(why).c_str());
            continue;
        }
        const std::vector<ArchivedMessage> messages = archive::seenInStore(backup);
        const archive::StoreOutcome stored = a->store(messages);
        if (!stored.status.ok()) {
            // What earlier files brought stays; this file added nothing.
            if (json) {
                // The JSON form prints one document for the whole run, so the files already
                // imported are reported along with the one that failed. In the plain form their
                // lines are already out.
                report.push_back({{"file", file}, {"ok", false}, {"error", archiveFaultText(stored.status)}});
                printJson(nlohmann::ordered_json{{"ok", false}, {"files", report}});
                return kExitFailed;
            }
            return archiveFailed(stored.status, false);
        }
        if (json)
            report.push_back({{"file", file},
                              {"ok", true},
                              {"messages", messages.size()},
                              {"added", stored.added},
                              {"completed", stored.completed},
                              {"known", stored.known}});
        else
            std::printf("%s\n",
                        visibleText(textWith(resources::kArchiveImported,
                                             {file, std::to_string(messages.size()), std::to_string(stored.added)}))
                            .c_str());
    }
    if (json) printJson(nlohmann::ordered_json{{"ok", allRead}, {"files", report}});
    return allRead ? kExitDone : kExitFailed;
}

// Messages are written as forEach hands them over, so the archive is never gathered in a list
// here. csv false means JSON: runArchiveExport has already refused any other combination.
int exportAll(bool csv, bool json) {
    archive::Archive* a = userArchive();
    if (!a) return archiveFailed(archiveOpenStatus(), json);
    archive::ArchiveStatus status;
    if (csv) {
        // The columns must match the order of the format below. Only number, timestamp and text go
        // through csvField; the others are numbers or fixed words without commas or quotes.
        // Nothing passes through visibleText, because this is data and not a display.
        std::printf("id,direction,state,number,timestamp,text,parts,part_count,delivery\r\n");
        status = a->forEach([](const ArchivedMessage& m) {
            std::printf("%lld,%s,%s,%s,%s,%s,%zu,%d,%s\r\n", static_cast<long long>(m.id), directionName(m.direction),
                        stateName(m.state), csvField(utf8(m.number)).c_str(), csvField(utf8(m.timestamp())).c_str(),
                        csvField(utf8(m.text())).c_str(), m.parts.size(), m.partCount, deliveryName(m.delivery()));
            return true;
        });
    } else {
        // One message a line would not be JSON; the array is written as it goes.
        bool first = true;
        // The separator is written before each message and not after it, so no comma trails the
        // last one. An empty archive gives an opening and a closing bracket with a line break
        // between, which is still a valid array.
        std::fputs("[", stdout);
        status = a->forEach([&first](const ArchivedMessage& m) {
            std::fputs(first ? "\n" : ",\n", stdout);
            first = false;
            std::fputs(messageJson(m).dump().c_str(), stdout);
            return true;
        });
        // Written even when forEach failed, so the array is closed around whatever came out
        // before. The failure is then told on stderr, hence the false below: a second JSON object
        // here would spoil the first.
        std::fputs("\n]\n", stdout);
    }
    return status.ok() ? kExitDone : archiveFailed(status, false);
}


int threads(bool json) {
    archive::Archive* a = userArchive();
    if (!a) return archiveFailed(archiveOpenStatus(), json);
    std::vector<archive::Conversation> all;
    if (archive::ArchiveStatus s = a->conversations(all); !s.ok()) return archiveFailed(s, json);
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const archive::Conversation& c : all)
            list.push_back({{"number", utf8(c.number)},
                            {"messages", c.messages},
                            {"unread", c.unread},
                            {"last_timestamp", utf8(c.lastTimestamp)},
                            {"last_direction", directionName(c.lastDirection)},
                            {"last_text", utf8(c.lastText)}});
        printJson(list);
        return kExitDone;
    }
    // An empty archive is no failure: the plain form says so in a sentence, the JSON form prints
    // an empty array, and both exit with 0.
    if (all.empty()) std::printf("%s\n", text(resources::kArchiveNoMessages).c_str());
    for (const archive::Conversation& c : all) {
        std::string line = utf8(c.number) + "  " + std::to_string(c.messages);
        if (c.unread) line += " (" + std::to_string(c.unread) + " unread)";
        line +=
            "  " + utf8(c.lastTimestamp) + (c.lastDirection == Direction::Outgoing ? " > " : " < ") + utf8(c.lastText);
        std::printf("%s\n", visibleText(line).c_str());
    }
    return kExitDone;
}

// Shared by a thread and a search. A thread has a single number, the one asked for, so its lines
// leave it out; search results can come from several and show it.
int printMessages(const std::vector<ArchivedMessage>& found, bool json, bool withNumber) {
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ArchivedMessage& m : found) list.push_back(messageJson(m));
        printJson(list);
        return kExitDone;
    }
    if (found.empty()) std::printf("%s\n", text(resources::kArchiveNoMessages).c_str());
    for (const ArchivedMessage& m : found) printMessage(m, withNumber);
    return kExitDone;
}

}  // namespace

int runArchiveImport(const Invocation& inv) { return importBackups(inv.args, inv.json); }

int runArchiveExport(const Invocation& inv) {
    const bool csv = inv.has("--csv");
    // Equal means both forms were asked for or neither; exactly one of them must be set.
    if (csv == inv.json) return usageError(inv, text(resources::kArchiveExportForm));
    return exportAll(csv, inv.json);
}

int runSmsThreads(const Invocation& inv) { return threads(inv.json); }

int runSmsThread(const Invocation& inv) {
    // args[0] exists because the table row makes NUMBER a required word. The bytes come straight
    // from the command line, so they are checked before the conversion to UTF-16.
    if (!isValidUtf8(inv.args[0])) return usageError(inv, textWith(resources::kCliNotUtf8, {"NUMBER"}));
    archive::Archive* a = userArchive();
    if (!a) return archiveFailed(archiveOpenStatus(), inv.json);
    std::vector<ArchivedMessage> found;
    const archive::ArchiveStatus s = a->conversation(platform::fromUtf8(inv.args[0]), found);
    if (!s.ok()) return archiveFailed(s, inv.json);
    return printMessages(found, inv.json, false);
}

int runSmsSearch(const Invocation& inv) {
    std::string joined;
    // Unquoted words become one phrase: see you at 8 arrives as four words and is searched as "see
    // you at 8", with single spaces whatever was typed between them.
    for (const std::string& w : inv.args) joined += (joined.empty() ? "" : " ") + w;
    if (!isValidUtf8(joined)) return usageError(inv, textWith(resources::kCliNotUtf8, {"TEXT"}));
    archive::Archive* a = userArchive();
    if (!a) return archiveFailed(archiveOpenStatus(), inv.json);
    std::vector<ArchivedMessage> found;
    // The row's minimum for --limit is 1, so 0 can only mean that the option was not given. Its
    // maximum of INT_MAX keeps the cast from losing anything.
    const archive::ArchiveStatus s =
        a->search(platform::fromUtf8(joined), found, static_cast<int>(inv.number("--limit", 0)));
    if (!s.ok()) return archiveFailed(s, inv.json);
    return printMessages(found, inv.json, true);
}

}  // namespace korven::cli
