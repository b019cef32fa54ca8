// korvenctl sms: the SMS library against the card, for scripts.
//   sms list [--storage me|sm1|sm2|sm3|sm4]
//   sms read INDEX [--storage S]
//   sms send NUMBER TEXT [--hours H] [--report]
//   sms delete INDEX|--all [--storage S]
//   sms smsc [NUMBER]
// The card is found and connected as the program does it (KORVEN.ini beside
// korvenctl, discovery, handshake), or opened directly with --device PATH.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "archive/MessagesSeen.h"
#include "cli/ArchiveCommands.h"
#include "cli/ArchiveUse.h"
#include "cli/CardSession.h"
#include "cli/Command.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressTarget.h"
#include "cli/console/VisibleText.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "resources/rows/archiveIds.h"
#include "resources/rows/messagesIds.h"
#include "contracts/ISms.h"
#include "smsvane/LongMessage.h"
#include "smsvane/SmsInput.h"

namespace korven::cli {
namespace {

std::string utf8(const char16_t* s) { return platform::toUtf8(s ? std::u16string_view(s) : std::u16string_view()); }

bool toInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int usage(const std::string& why) {
    std::fprintf(stderr,
                 "korvenctl sms: %s\n"
                 "usage: korvenctl sms list [--storage me|sm1|sm2|sm3|sm4]\n"
                 "       korvenctl sms read INDEX [--storage S]\n"
                 "       korvenctl sms send NUMBER TEXT [--hours H] [--report]\n"
                 "       korvenctl sms delete INDEX|--all [--storage S]\n"
                 "       korvenctl sms smsc [NUMBER]\n"
                 "       korvenctl sms threads | thread NUMBER | search TEXT [--limit N]\n"
                 "options: --json, --device PATH (open this tty instead of finding the card)\n",
                 why.c_str());
    return 2;
}

// The card's SMS object for one command: found and connected as the program
// does it, or a tty opened directly.
class SmsSession {
public:
    SmsSession() = default;
    ~SmsSession() {
        if (direct_.sms) direct_.sms->release();
        if (direct_.port) {
            direct_.port->close();
            direct_.port->release();
        }
    }
    SmsSession(const SmsSession&) = delete;
    SmsSession& operator=(const SmsSession&) = delete;

    // Finds and connects the card as the program does.
    ISms* connect(std::string& error) {
        if (!card_.connect(false)) {
            error = card_.error();
            return nullptr;
        }
        if (!card_.core().sms()) {
            error = "no SMS object";
            return nullptr;
        }
        return card_.core().sms();
    }

    // Opens a tty directly: no discovery, no handshake beyond echo off.
    ISms* open(const std::string& device, std::string& error) {
        if (!CreatePort(&direct_.port, 1) || !CreateSMS(&direct_.sms)) {
            error = "cannot create the port or SMS object";
            return nullptr;
        }
        PortAttr attr{};
        const std::u16string name = platform::fromUtf8(device);
        if (name.size() >= std::size(attr.ComName)) {
            error = "device path too long";
            return nullptr;
        }
        name.copy(attr.ComName, name.size());
        attr.BaudRate = 115200;
        if (!direct_.port->open(&attr)) {
            error = "cannot open " + device;
            return nullptr;
        }
        direct_.sms->setPort(direct_.port);
        direct_.sms->disableEcho();
        return direct_.sms;
    }

private:
    CardSession card_;  // its event loop serves the direct path too
    struct {
        IPort* port = nullptr;
        ISms* sms = nullptr;
    } direct_;
};

const char* statusName(int status) {
    switch (status) {
    case 0: return "unread";
    case 1: return "read";
    case 2: return "unsent";
    case 3: return "sent";
    }
    return "unknown";
}

nlohmann::ordered_json recordJson(const SmsRecord& r) {
    nlohmann::ordered_json j;
    j["index"] = r.index;
    j["status"] = statusName(r.status);
    j["address"] = utf8(r.address);
    j["timestamp"] = utf8(r.timestamp);
    j["text"] = utf8(r.text);
    j["ucs2"] = r.ucs2 != 0;
    j["status_report"] = r.statusReport != 0;
    if (r.concatenated)
        j["concat"] = {{"ref", r.reference}, {"parts", r.parts}, {"seq", r.sequence}};
    else
        j["concat"] = nullptr;
    return j;
}

unsigned undecodedReasonId(int reason) {
    switch (reason) {
    case kSmsUndecodedLengths: return resources::kUndecodedLengths;
    case kSmsUndecodedReservedType: return resources::kUndecodedReservedType;
    case kSmsUndecodedCompressed: return resources::kUndecodedCompressed;
    case kSmsUndecodedBadBody: return resources::kUndecodedBadBody;
    default: return resources::kUndecodedCutShort;
    }
}

// An entry whose PDU gave no message: a row of its own, the PDU kept.
nlohmann::ordered_json undecodedJson(const SmsRecord& r, const SmsUndecoded& u) {
    nlohmann::ordered_json j;
    j["index"] = r.index;
    j["status"] = statusName(r.status);
    j["undecodable"] = true;
    j["pdu"] = u.pdu;
    j["reason"] = text(undecodedReasonId(u.reason));
    return j;
}

// Card data shown on a terminal: control characters visible, never obeyed.
std::string shown(const char16_t* s) { return visibleText(utf8(s)); }

void printUndecoded(const SmsRecord& r, const SmsUndecoded& u) {
    std::printf("#%d %-6s %s: %s  PDU %s\n", r.index, statusName(r.status), text(resources::kUndecodedLabel).c_str(),
                text(undecodedReasonId(u.reason)).c_str(), visibleText(u.pdu).c_str());
}

void printRecord(const SmsRecord& r) {
    std::printf("#%d %-6s %-21s %-17s", r.index, statusName(r.status), shown(r.address).c_str(), shown(r.timestamp).c_str());
    if (r.concatenated) std::printf(" [%d/%d ref %d]", r.sequence, r.parts, r.reference);
    if (r.statusReport && !r.address[0]) std::printf(" status report %s\n", shown(r.text).c_str());
    else std::printf(" %s\n", shown(r.text).c_str());
}

// "Messages SIM1": what the progress line shows while a storage is listed.
std::string listLabel(const std::string& storage) {
    constexpr unsigned kMessages = 61447, kCardMemory = 61642, kSims[] = {61448, 61449, 61995, 61997};
    const unsigned where = storage == "me" ? kCardMemory : kSims[storage[2] - '1'];
    return text(kMessages) + " " + text(where);
}

int failed(ISms* sms, const char* what, bool json) {
    endProgressBeforeResult();
    if (json)
        printJson(nlohmann::ordered_json({{"ok", false}, {"error", what}, {"code", sms->lastError()}}));
    else
        std::fprintf(stderr, "korvenctl sms: %s failed (error code %d)\n", what, sms->lastError());
    return 1;
}

// "me" -> card memory, "smN" -> SIM N made active first.
bool selectStorage(ISms* sms, const std::string& name) {
    if (name == "me") return sms->selectStorage(0) != 0;
    const int sim = name.size() == 3 && name.compare(0, 2, "sm") == 0 ? name[2] - '0' : 0;
    return sim >= 1 && sim <= 4 && sms->selectActiveSim(sim) && sms->selectStorage(sim);
}

// The SMS library's storage number of "me" or "smN".
int storageNumber(const std::string& name) { return name == "me" ? 0 : name[2] - '0'; }

// The message at index, or with all every message of the storage, stored
// in the archive; false when the archive could not keep them.
bool archiveBeforeDelete(ISms* sms, bool all, int index, int storage) {
    if (archiveOff()) return true;
    std::vector<SmsRecord> records;
    if (all) {
        int count = 0;
        if (!sms->listAll(&count)) return false;
        for (int i = 0; i < count; ++i)
            if (!sms->undecodedAt(i)) records.push_back(*sms->recordAt(i));
    } else {
        SmsRecord r{};
        // An index the card does not have is for the delete to refuse.
        if (!sms->readOne(index, &r)) return true;
        records.push_back(r);
    }
    const archive::SeenOnCard seen = archive::seenInList(records, storage);
    return archiveSeen(seen.messages, seen.reports);
}

struct Options {
    std::string storage = "me";
    std::string device;
    int hours = 0;
    bool report = false;
    bool all = false;
    bool strict = false;  // an entry that does not decode fails the list
    std::vector<std::string> words;  // positional, after the subcommand
};

std::optional<Options> parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--storage" && hasValue) {
            o.storage = args[++i];
            if (o.storage != "me" && o.storage != "sm1" && o.storage != "sm2" && o.storage != "sm3" && o.storage != "sm4")
                return error = "--storage takes me, sm1, sm2, sm3 or sm4", std::nullopt;
        } else if (a == "--device" && hasValue) {
            o.device = args[++i];
        } else if (a == "--hours" && hasValue) {
            if (!toInt(args[++i], o.hours) || o.hours < 0) return error = "--hours needs a number >= 0", std::nullopt;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return error = "unknown option " + a, std::nullopt;
        } else {
            o.words.push_back(a);
        }
    }
    return o;
}

int runSms(const Invocation& inv) {
    if (inv.args.empty()) return usage("list, read, send, delete or smsc?");
    const std::string& sub = inv.args[0];
    if (isArchiveSmsSubcommand(sub)) return runArchiveSms(inv);
    std::string error;
    const auto parsed = parse(inv.args, error);
    if (!parsed) return usage(error);
    const Options& o = *parsed;
    const bool json = inv.json;

    // Check the arguments before touching the card.
    int index = 0;
    const std::size_t positional = o.words.size();
    if (sub == "list") {
        if (positional) return usage("list takes no arguments");
    } else if (sub == "read" || (sub == "delete" && !o.all)) {
        if (positional != 1 || !toInt(o.words[0], index) || index < 1) return usage(sub + " needs an INDEX >= 1");
    } else if (sub == "delete") {
        if (positional) return usage("delete --all takes no INDEX");
    } else if (sub == "send") {
        if (positional != 2) return usage("send needs NUMBER and TEXT");
        if (!isValidUtf8(o.words[1])) return usage(textWith(resources::kCliNotUtf8, {"TEXT"}));
        if (!sms::isDestinationAddress(platform::fromUtf8(o.words[0]).c_str(), false))
            return usage("NUMBER takes an optional '+' and 1..20 digits");
    } else if (sub == "smsc") {
        if (positional > 1) return usage("smsc takes at most one NUMBER");
        if (positional && !sms::isServiceCentreNumber(platform::fromUtf8(o.words[0]).c_str()))
            return usage("the service centre is an optional '+' and digits, 40 characters at most");
    } else {
        return usage("unknown subcommand '" + sub + "'");
    }

    SmsSession session;
    ISms* sms = o.device.empty() ? session.connect(error) : session.open(o.device, error);
    if (!sms) {
        if (json) printJson(nlohmann::ordered_json({{"ok", false}, {"error", error}}));
        else std::fprintf(stderr, "korvenctl sms: %s\n", error.c_str());
        return 1;
    }
    if (!sms->setMode(0)) return failed(sms, "set PDU mode", json);

    if (sub == "list") {
        if (!selectStorage(sms, o.storage)) return failed(sms, "select storage", json);
        int count = 0;
        ProgressTarget progress(progressLine(), ProgressUnit::Bytes);
        progress.setLabel(listLabel(o.storage));
        sms->setProgressWindow(&progress);
        const int listed = sms->listAll(&count);
        sms->setProgressWindow(nullptr);
        endProgressBeforeResult();
        if (!listed) return failed(sms, "list", json);
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        int undecoded = 0;
        std::vector<SmsRecord> decoded;
        for (int i = 0; i < count; ++i) {
            const SmsRecord& r = *sms->recordAt(i);
            if (const SmsUndecoded* u = sms->undecodedAt(i)) {
                ++undecoded;
                if (json) all.push_back(undecodedJson(r, *u));
                else printUndecoded(r, *u);
                continue;
            }
            decoded.push_back(r);
            if (json) all.push_back(recordJson(r));
            else printRecord(r);
        }
        const archive::SeenOnCard seen = archive::seenInList(decoded, storageNumber(o.storage));
        const bool archived = archiveSeen(seen.messages, seen.reports);
        if (json) printJson(all);
        else if (count == 0) std::printf("no messages\n");
        // The others are listed; the ones that did not decode are a warning,
        // a failure only when asked to be strict.
        if (undecoded > 0)
            std::fprintf(stderr, "korvenctl sms: %s\n",
                         textWith(resources::kUndecodedWarning, {std::to_string(undecoded)}).c_str());
        return (undecoded > 0 && o.strict) || !archived ? 1 : 0;
    }
    if (sub == "read") {
        if (!selectStorage(sms, o.storage)) return failed(sms, "select storage", json);
        SmsRecord r{};
        if (!sms->readOne(index, &r)) return failed(sms, "read", json);
        if (json) printJson(recordJson(r));
        else printRecord(r);
        const archive::SeenOnCard seen = archive::seenInList(std::span(&r, 1), storageNumber(o.storage));
        return archiveSeen(seen.messages, seen.reports) ? 0 : 1;
    }
    if (sub == "delete") {
        if (!selectStorage(sms, o.storage)) return failed(sms, "select storage", json);
        // Kept before it goes: a disk too full to keep it leaves the card as it was.
        if (!archiveBeforeDelete(sms, o.all, index, storageNumber(o.storage))) {
            endProgressBeforeResult();
            if (json)
                printJson(nlohmann::ordered_json({{"ok", false}, {"error", text(resources::kArchiveNotDeleted)}}));
            else std::fprintf(stderr, "korvenctl sms: %s\n", text(resources::kArchiveNotDeleted).c_str());
            return 1;
        }
        if (!(o.all ? sms->deleteAll() : sms->deleteOne(index))) return failed(sms, "delete", json);
        if (json) printJson(nlohmann::ordered_json({{"ok", true}}));
        return 0;
    }
    if (sub == "send") {
        const sms::SplitMessage split = sms::splitMessage(platform::fromUtf8(o.words[1]));
        if (split.parts.size() > 255) return usage("the text needs more than 255 parts");
        const int reference = sms->nextFreeReference();
        auto records = sms::partRecords(split, platform::fromUtf8(o.words[0]), reference, o.hours, o.report);
        int sent = 0;
        std::vector<int> cardReferences;
        for (auto& r : records) {
            if (!sms->send(&r, 0)) break;
            ++sent;
            cardReferences.push_back(sms->sentReference());
        }
        // What went out is kept, also when a later part failed.
        const std::vector<std::u16string> sentParts(split.parts.begin(), split.parts.begin() + sent);
        const bool archived =
            sent == 0 ||
            archiveSeen(std::vector{archive::sentMessage(platform::fromUtf8(o.words[0]), sentParts, cardReferences,
                                                         reference, o.report, archive::timestampNow())});
        if (sent != static_cast<int>(records.size())) {
            if (!json) std::fprintf(stderr, "korvenctl sms: %d of %zu parts sent\n", sent, records.size());
            return failed(sms, "send", json);
        }
        if (json)
            printJson(nlohmann::ordered_json({{"ok", true}, {"parts", sent}, {"ucs2", split.ucs2},
                                                        {"reference", records.size() > 1 ? reference : -1}}));
        else
            std::printf("sent %d part%s\n", sent, sent == 1 ? "" : "s");
        return archived ? 0 : 1;
    }
    // smsc
    if (positional) {
        if (!sms->setServiceCentre(platform::fromUtf8(o.words[0]).c_str())) return failed(sms, "set service centre", json);
        if (json) printJson(nlohmann::ordered_json({{"ok", true}}));
        return 0;
    }
    const char16_t* centre = sms->queryServiceCentre();
    if (!centre) return failed(sms, "query service centre", json);
    if (json) printJson(nlohmann::ordered_json({{"smsc", utf8(centre)}}));
    else std::printf("%s\n", shown(centre).c_str());
    return 0;
}

const bool registered = registerCommand({"sms", runSms});

} // namespace
} // namespace korven::cli
