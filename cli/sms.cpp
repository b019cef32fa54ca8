// korvenctl sms: the SMS library against the card, for scripts.
//   sms list|read|send|delete|smsc, their words in cli/Commands.cpp.
// The card is found and connected as the program does it (KORVEN.ini beside
// korvenctl, discovery, handshake), or opened directly with --device PATH.
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "archive/MessagesSeen.h"
#include "cli/ArchiveUse.h"
#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/PhonebookStorages.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressTarget.h"
#include "cli/console/VisibleText.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "resources/rows/archiveIds.h"
#include "resources/rows/cliArgsIds.h"
#include "resources/rows/messagesIds.h"
#include "contracts/ISms.h"
#include "smsvane/LongMessage.h"
#include "smsvane/SmsInput.h"

namespace korven::cli {
namespace {

std::string utf8(const char16_t* s) { return platform::toUtf8(s ? std::u16string_view(s) : std::u16string_view()); }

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
            error = text(resources::kCliNoSmsObject);
            return nullptr;
        }
        return card_.core().sms();
    }

    // Opens a tty directly: no discovery, no handshake beyond echo off.
    ISms* open(const std::string& device, std::string& error) {
        if (!CreatePort(&direct_.port, 1) || !CreateSMS(&direct_.sms)) {
            error = text(resources::kCliNoPortObject);
            return nullptr;
        }
        PortAttr attr{};
        const std::u16string name = platform::fromUtf8(device);
        if (name.size() >= std::size(attr.ComName)) {
            error = text(resources::kCliDevicePathTooLong);
            return nullptr;
        }
        name.copy(attr.ComName, name.size());
        attr.BaudRate = 115200;
        if (!direct_.port->open(&attr)) {
            error = textWith(resources::kCliCannotOpen, {device});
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
std::string listLabel(const StorageName& storage) {
    constexpr unsigned kMessages = 61447;
    return text(kMessages) + " " + text(storage.title);
}

int failed(ISms* sms, const char* what, bool json) {
    endProgressBeforeResult();
    if (json)
        printJson(nlohmann::ordered_json({{"ok", false}, {"error", what}, {"code", sms->lastError()}}));
    else
        std::fprintf(stderr, "korvenctl sms: %s\n",
                     textWith(resources::kCliOperationFailed, {what, std::to_string(sms->lastError())}).c_str());
    return 1;
}

// The SMS library numbers its storages as the SIM slots, 0 the card memory;
// a SIM is made active first.
bool selectStorage(ISms* sms, const StorageName& storage) {
    if (storage.simSlot == 0) return sms->selectStorage(0) != 0;
    return sms->selectActiveSim(storage.simSlot) && sms->selectStorage(storage.simSlot);
}

// The card for one command: found and connected, or the tty of --device;
// nullptr after saying why not.
ISms* openCard(const Invocation& inv, SmsSession& session) {
    std::string error;
    const std::string* device = inv.value("--device");
    ISms* sms = device ? session.open(*device, error) : session.connect(error);
    if (sms && !sms->setMode(0)) {
        failed(sms, "set PDU mode", inv.json);
        return nullptr;
    }
    if (!sms) {
        if (inv.json) printJson(nlohmann::ordered_json({{"ok", false}, {"error", error}}));
        else std::fprintf(stderr, "korvenctl sms: %s\n", error.c_str());
    }
    return sms;
}

// --storage, one of the table's choices; the card memory when not given.
const StorageName& storageOf(const Invocation& inv) {
    const std::string* name = inv.value("--storage");
    const StorageName* storage = name ? findStorage(*name) : nullptr;
    return storage ? *storage : kStorages[0];
}

int indexOf(const Invocation& inv) { return static_cast<int>(std::strtol(inv.args[0].c_str(), nullptr, 10)); }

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

}  // namespace

int runSmsList(const Invocation& inv) {
    SmsSession session;
    ISms* sms = openCard(inv, session);
    if (!sms) return 1;
    const bool json = inv.json;
    const StorageName& storage = storageOf(inv);
    if (!selectStorage(sms, storage)) return failed(sms, "select storage", json);
    int count = 0;
    ProgressTarget progress(progressLine(), ProgressUnit::Bytes);
    progress.setLabel(listLabel(storage));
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
    const archive::SeenOnCard seen = archive::seenInList(decoded, storage.simSlot);
    const bool archived = archiveSeen(seen.messages, seen.reports);
    if (json) printJson(all);
    else if (count == 0) std::printf("no messages\n");
    // The others are listed; the ones that did not decode are a warning,
    // a failure only when asked to be strict.
    if (undecoded > 0)
        std::fprintf(stderr, "korvenctl sms: %s\n",
                     textWith(resources::kUndecodedWarning, {std::to_string(undecoded)}).c_str());
    return (undecoded > 0 && inv.has("--strict")) || !archived ? 1 : 0;
}

int runSmsRead(const Invocation& inv) {
    SmsSession session;
    ISms* sms = openCard(inv, session);
    if (!sms) return 1;
    if (!selectStorage(sms, storageOf(inv))) return failed(sms, "select storage", inv.json);
    SmsRecord r{};
    if (!sms->readOne(indexOf(inv), &r)) return failed(sms, "read", inv.json);
    if (inv.json) printJson(recordJson(r));
    else printRecord(r);
    const archive::SeenOnCard seen = archive::seenInList(std::span(&r, 1), storageOf(inv).simSlot);
    return archiveSeen(seen.messages, seen.reports) ? 0 : 1;
}

int runSmsDelete(const Invocation& inv) {
    const bool all = inv.has("--all");
    if (all && !inv.args.empty()) return usageError(inv, textWith(resources::kCliArgUnexpected, {inv.args[0]}));
    if (!all && inv.args.empty()) return usageError(inv, textWith(resources::kCliArgMissingWord, {"INDEX"}));
    SmsSession session;
    ISms* sms = openCard(inv, session);
    if (!sms) return 1;
    if (!selectStorage(sms, storageOf(inv))) return failed(sms, "select storage", inv.json);
    const int index = all ? 0 : indexOf(inv);
    // Kept before it goes: a disk too full to keep it leaves the card as it was.
    if (!archiveBeforeDelete(sms, all, index, storageOf(inv).simSlot)) {
        endProgressBeforeResult();
        if (inv.json) printJson(nlohmann::ordered_json({{"ok", false}, {"error", text(resources::kArchiveNotDeleted)}}));
        else std::fprintf(stderr, "korvenctl sms: %s\n", text(resources::kArchiveNotDeleted).c_str());
        return 1;
    }
    if (!(all ? sms->deleteAll() : sms->deleteOne(index))) return failed(sms, "delete", inv.json);
    if (inv.json) printJson(nlohmann::ordered_json({{"ok", true}}));
    return 0;
}

int runSmsSend(const Invocation& inv) {
    const std::string& number = inv.args[0];
    const std::string& body = inv.args[1];
    if (!isValidUtf8(body)) return usageError(inv, textWith(resources::kCliNotUtf8, {"TEXT"}));
    if (!sms::isDestinationAddress(platform::fromUtf8(number).c_str(), false))
        return usageError(inv, text(resources::kCliArgBadNumber));
    const sms::SplitMessage split = sms::splitMessage(platform::fromUtf8(body));
    if (split.parts.size() > 255) return usageError(inv, text(resources::kCliArgTooManyParts));
    SmsSession session;
    ISms* sms = openCard(inv, session);
    if (!sms) return 1;
    const bool json = inv.json;
    const int reference = sms->nextFreeReference();
    auto records = sms::partRecords(split, platform::fromUtf8(number), reference,
                                    static_cast<int>(inv.number("--hours", 0)), inv.has("--report"));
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
        sent == 0 || archiveSeen(std::vector{archive::sentMessage(platform::fromUtf8(number), sentParts, cardReferences,
                                                                  reference, inv.has("--report"),
                                                                  archive::timestampNow())});
    if (sent != static_cast<int>(records.size())) {
        if (!json)
            std::fprintf(
                stderr, "korvenctl sms: %s\n",
                textWith(resources::kCliPartsSent, {std::to_string(sent), std::to_string(records.size())}).c_str());
        return failed(sms, "send", json);
    }
    if (json)
        printJson(nlohmann::ordered_json(
            {{"ok", true}, {"parts", sent}, {"ucs2", split.ucs2}, {"reference", records.size() > 1 ? reference : -1}}));
    else std::printf("sent %d part%s\n", sent, sent == 1 ? "" : "s");
    return archived ? 0 : 1;
}

int runSmsSmsc(const Invocation& inv) {
    if (!inv.args.empty() && !sms::isServiceCentreNumber(platform::fromUtf8(inv.args[0]).c_str()))
        return usageError(inv, text(resources::kCliArgBadServiceCentre));
    SmsSession session;
    ISms* sms = openCard(inv, session);
    if (!sms) return 1;
    const bool json = inv.json;
    if (!inv.args.empty()) {
        if (!sms->setServiceCentre(platform::fromUtf8(inv.args[0]).c_str()))
            return failed(sms, "set service centre", json);
        if (json) printJson(nlohmann::ordered_json({{"ok", true}}));
        return 0;
    }
    const char16_t* centre = sms->queryServiceCentre();
    if (!centre) return failed(sms, "query service centre", json);
    if (json) printJson(nlohmann::ordered_json({{"smsc", utf8(centre)}}));
    else std::printf("%s\n", shown(centre).c_str());
    return 0;
}

} // namespace korven::cli
