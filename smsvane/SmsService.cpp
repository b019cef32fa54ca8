// The command exchange and the configuration operations.
#include "smsvane/SmsService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/exchange/CardExchange.h"
#include "platform/CodePage.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "smsvane/ReferenceFile.h"
#include "smsvane/ReplyParsers.h"
#include "smsvane/SmsInput.h"

namespace korven::sms {

SmsService::SmsService(const SmsSettings& settings) : settings_(settings) {}
SmsService::~SmsService() = default;

void SmsService::setLogFile(const char16_t* path) {
    std::lock_guard guard(lock_);
    log_.open(path);
}

void SmsService::closeLog() {
    std::lock_guard guard(lock_);
    log_.close();
}

void SmsService::setProgressWindow(platform::MessageTarget* window) {
    std::lock_guard guard(lock_);
    progressWindow_ = window;
}

void SmsService::setProgressThread(platform::MessageTarget* thread) {
    std::lock_guard guard(lock_);
    progressThread_ = thread;
}

void SmsService::setPort(IPort* port) {
    std::lock_guard guard(lock_);
    port_ = port;
}

IPort* SmsService::port() {
    std::lock_guard guard(lock_);
    return port_;
}

// Keeps the code for lastError(), where a later failure replaces it. A null logLine sets the code
// alone, for callers whose cause is already in the log.
void SmsService::fail(int code, const char* logLine) {
    lastError_ = code;
    if (logLine) log_.line("%s", logLine);
}

void SmsService::progress(unsigned step, long value) {
    // The window wins when both targets are set; with neither, progress is dropped.
    platform::MessageTarget* target = progressWindow_ ? progressWindow_ : progressThread_;
    if (target) target->post(platform::kMsgProgress, step, value);
}

// Sends one command over the card link and folds the link's outcomes into the four Collected
// values. It needs lock_ held, since it appends to pending_, and a port that is not null:
// exchange() tests port_ before coming here. Indications that arrive amid the reply are queued for
// nextPending().
SmsService::Collected SmsService::run(std::string_view command, int timeoutMs, std::size_t maxReply, int maxLines,
                                      bool promptEnds, std::string& reply,
                                      const std::function<void(std::size_t)>& afterData) {
    atlink::ExchangeBudget budget;
    budget.readWaitMs = timeoutMs;
    budget.silentReads = settings_.retryTimes;
    budget.overallMs = atlink::overallForReply(timeoutMs, maxReply);
    budget.maxReply = maxReply;
    budget.maxLines = maxLines;
    budget.promptEnds = promptEnds;
    std::string seen;  // every byte of the reply, indications included
    IndicationScanner indications;
    const auto onData = [&](std::size_t replyBytes, std::string_view chunk) {
        // The scanner's offset counts from the start of the reply, and an indication may be split
        // over two chunks, so it is given all bytes so far rather than the chunk.
        seen.append(chunk);
        indications.update(seen.data(), seen.size(), [this](int index) { pending_.push_back(index); });
        if (afterData) afterData(replyBytes);
    };
    atlink::ExchangeResult result = atlink::exchange(*port_, command, budget, onData);
    reply = std::move(result.reply);
    // A prompt is a success, so that a send can go on to its body. Overflow is reported as no
    // answer, a case for which listAll() logs no cause of its own.
    switch (result.status) {
    case atlink::ExchangeStatus::Ok:
    case atlink::ExchangeStatus::Prompt: return Collected::Success;
    case atlink::ExchangeStatus::Error:
    case atlink::ExchangeStatus::Mismatch: return Collected::Failure;
    case atlink::ExchangeStatus::Closed: return Collected::Closed;
    case atlink::ExchangeStatus::NoAnswer:
    case atlink::ExchangeStatus::Overflow: return Collected::NoAnswer;
    }
    return Collected::Failure;
}

// Runs a command and leaves its reply in reply_, cut to kBufferSize, where reply() and
// capacityText() read it. The next exchange wipes it, so a caller must parse one reply before
// sending another command.
bool SmsService::exchange(const char* command, std::size_t length, int timeoutMs, bool promptEnds) {
    // An exchange that sends nothing must not leave the last reply readable
    // as its own (capacityText reads the reply whatever the outcome).
    std::memset(reply_, 0, sizeof reply_);
    replyLength_ = 0;
    if (!port_ || !port_->isOpen() || length == 0) return false;
    std::string reply;
    const Collected result = run({command, length}, timeoutMs, kBufferSize, kAnswerLines, promptEnds, reply, nullptr);
    replyLength_ = std::min(reply.size(), kBufferSize);
    std::memcpy(reply_, reply.data(), replyLength_);
    return result == Collected::Success;
}

int SmsService::checkConnection() {
    std::lock_guard guard(lock_);
    if (exchange("AT\r\n", settings_.readOneTimeout)) return 1;
    fail(kSmsErrCheckConnection, "!! CheckConnection Fail !!\r\n");
    return 0;
}

int SmsService::disableEcho() {
    std::lock_guard guard(lock_);
    if (exchange("ATE0\r\n", settings_.getIncomingTimeout)) return 1;
    fail(kSmsErrDisableEcho, "!! DisableEcho Fail !!\r\n");
    return 0;
}

// Switches registration reports off, then asks for the state: "+CREG: 0,1" returns 1. A failed
// query returns 4, which is also the standard's value for an unknown state, so the return value
// alone does not tell the two apart.
int SmsService::networkStatus() {
    std::lock_guard guard(lock_);
    if (exchange("AT+CREG=0\r\n", settings_.readOneTimeout) && exchange("AT+CREG?\r\n", settings_.readOneTimeout))
        if (const auto status = parseCregRead(reply())) return *status;
    fail(kSmsErrNetworkStatus, "!! QueryNetStatus Fail !!\r\n");
    return 4;
}

// AT+CRES first restores the card's saved settings, so the number read is the saved one, not an
// unsaved change. The pointer returned is into serviceCentre_ and holds until the next successful
// query. A reply without a quoted number gives null but sets no error code.
const char16_t* SmsService::queryServiceCentre() {
    std::lock_guard guard(lock_);
    if (!exchange("AT+CRES\r\n", settings_.readOneTimeout) || !exchange("AT+CSCA?\r\n", settings_.readOneTimeout)) {
        fail(kSmsErrQueryServiceCentre, "!! QueryServiceCenter Fail !!\r\n");
        return nullptr;
    }
    const auto number = parseCscaRead(reply());
    if (!number) return nullptr;
    serviceCentre_ = platform::fromAnsi(*number);
    return serviceCentre_.c_str();
}

int SmsService::setServiceCentre(const char16_t* number) {
    std::lock_guard guard(lock_);
    // The number goes inside the command's quotes: only what a number is.
    if (!isServiceCentreNumber(number)) {
        fail(kSmsErrSetServiceCentre, "!! SetServiceCenter Fail !!\r\n");
        return 0;
    }
    const std::string command = "AT+CSCA=\"" + platform::toAnsi(number) + "\"\r\n";
    if (!exchange(command, settings_.readOneTimeout)) {
        fail(kSmsErrSetServiceCentre, "!! SetServiceCenter Fail !!\r\n");
        return 0;
    }
    // Saving matters because queryServiceCentre() restores the saved settings before it reads; an
    // unsaved number would be lost there.
    if (!exchange("AT+CSAS\r\n", settings_.readOneTimeout)) {
        fail(kSmsErrSetServiceCentre, "!! SaveServiceCenter Fail !!\r\n");
        fail(kSmsErrSetServiceCentre, "!! SetServiceCenter Fail !!\r\n");
        return 0;
    }
    return 1;
}

int SmsService::setMode(int mode) {
    std::lock_guard guard(lock_);
    char line[64];
    // Formatted up front because the range check and the failed command log the same line.
    std::snprintf(line, sizeof line, "!! SetSMSMode %d Fail !!\r\n", mode);
    if (mode != 0 && mode != 1) {
        fail(kSmsErrSetMode, line);
        return 0;
    }
    const int n = std::snprintf(command_, sizeof command_, "AT+CMGF=%d\r\n", mode);
    if (!exchange(command_, static_cast<std::size_t>(n), 200)) {
        fail(kSmsErrSetMode, line);
        return 0;
    }
    // Changed after the card has accepted the mode: listing, reading and sending choose their
    // commands and parsers by mode_, so it has to match what the card really uses.
    mode_ = mode;
    return 1;
}

// Has the card announce stored messages as "+CMTI:" lines, which run() and nextPending() queue.
// Status reports then arrive as "+CDS:" text, the form parseStatusReport() takes.
int SmsService::registerIncoming() {
    std::lock_guard guard(lock_);
    if (exchange("AT+CNMI=3,3,0,1\r\n", 200)) return 1;
    fail(kSmsErrRegisterIncoming, "!! RegisterIncomingSMS Fail !!\r\n");
    return 0;
}

int SmsService::selectStorage(int storage) {
    std::lock_guard guard(lock_);
    if (storage < 0 || storage > 4) {
        fail(kSmsErrSelectStorage, "!! SelectStorePlace Fail !!\r\n");
        return 0;
    }
    // The storage already in use needs no command, so this succeeds even with the port closed.
    if (storage == storage_) return 1;
    // Storages 1 to 4 all send this command; they differ in the number kept in storage_, which
    // readOne() puts into its record.
    const char* command = "AT+CPMS=\"SM\",\"SM\"\r\n";
    if (storage == 0) {
        // Cards without "ME" offer their memory as "BM".
        const bool bm = !exchange("AT+CPMS=?\r\n", settings_.readOneTimeout) ||
                        findBytes(reply_, replyLength_, "BM") != kNotFound;
        command = bm ? "AT+CPMS=\"BM\",\"BM\"\r\n" : "AT+CPMS=\"ME\",\"ME\"\r\n";
    }
    if (!exchange(command, std::strlen(command), settings_.readOneTimeout)) {
        fail(kSmsErrSelectStorage, "!! SelectStorePlace Fail !!\r\n");
        return 0;
    }
    storage_ = storage;
    return 1;
}

int SmsService::selectStorages(int readStorage, int writeStorage) {
    std::lock_guard guard(lock_);
    // A number outside 0 to 4 gives null, which skips the command and ends in the failure below.
    const auto name = [](int s) -> const char* { return s == 0 ? "BM" : (s >= 1 && s <= 4 ? "SM" : nullptr); };
    const char* r = name(readStorage);
    const char* w = name(writeStorage);
    if (r && w) {
        const int n = std::snprintf(command_, sizeof command_, "AT+CPMS=\"%s\",\"%s\"\r\n", r, w);
        if (exchange(command_, static_cast<std::size_t>(n), settings_.readOneTimeout)) return 1;
    }
    fail(kSmsErrSelectStorage, "!! SelectStorePlace Fail !!\r\n");
    return 0;
}

// Runs with lock_ already held, for capacity() and listAll(). Both results are zeroed first, so a
// failure leaves 0 and 0; either pointer may be null. A reply with "SM",3,50 gives used 3 and
// total 50.
int SmsService::capacityLocked(int* total, int* used) {
    if (total) *total = 0;
    if (used) *used = 0;
    const auto parsed = exchange("AT+CPMS?\r\n", settings_.readOneTimeout) ? parseCpmsRead(reply()) : std::nullopt;
    if (!parsed) {
        fail(kSmsErrCapacity, "!! QueryCapacity Fail !!\r\n");
        return 0;
    }
    used_ = parsed->used;
    if (total) *total = parsed->total;
    if (used) *used = parsed->used;
    return 1;
}

int SmsService::capacity(int* total, int* used) {
    std::lock_guard guard(lock_);
    return capacityLocked(total, used);
}

const char* SmsService::capacityText() {
    std::lock_guard guard(lock_);
    // The outcome is ignored on purpose: a reply that holds "+CPMS:" is returned even if the
    // exchange failed.
    exchange("AT+CPMS?\r\n", settings_.readOneTimeout);
    if (findBytes(reply_, replyLength_, "+CPMS:") == kNotFound) return nullptr;
    // Copied because the next exchange wipes reply_; the returned pointer holds until a later call
    // replaces the copy.
    capacityText_.assign(reply_, replyLength_);
    return capacityText_.c_str();
}

void SmsService::setStatusReportRequest(int flag) {
    std::lock_guard guard(lock_);
    reportRequest_ = flag;
}

int SmsService::lastError() {
    std::lock_guard guard(lock_);
    return lastError_;
}

void SmsService::release() { destroy(); }

// The object must come from new, as CreateSMS makes it, and must not be touched afterwards. lock_
// is not taken, since a guard would unlock a mutex already destroyed.
void SmsService::destroy() { delete this; }

void SmsService::keepReferencesIn(std::filesystem::path file) {
    std::lock_guard guard(lock_);
    referenceFile_ = std::move(file);
}

int SmsService::nextFreeReference() {
    std::lock_guard guard(lock_);
    // Another run may have sent long messages since.
    if (referenceFile_)
        if (const auto stored = loadReference(*referenceFile_)) references_.setCursor(*stored);
    return references_.nextFree();
}

int SmsService::selectActiveSim(int sim) {
    std::lock_guard guard(lock_);
    if (sim >= 1 && sim <= 4) {
        // Callers count SIMs from 1 and the command from 0: sim 2 sends AT+SSYS=1. Other values
        // send nothing and fail.
        const int n = std::snprintf(command_, sizeof command_, "AT+SSYS=%d\r\n", sim - 1);
        if (exchange(command_, static_cast<std::size_t>(n), settings_.readOneTimeout)) return 1;
    }
    fail(kSmsErrSelectActiveSim, "!!Set Active SIM Fail !!\r\n");
    return 0;
}

int SmsService::holdLongMessageLink(const char* value) {
    // Sets no error code. Takes the lock all the same: the exchange uses
    // the object's buffers.
    std::lock_guard guard(lock_);
    // The value is pasted into the command unquoted, so anything but 1 to 3 digits stops here,
    // before a line end in it could start a second command.
    if (!isLinkValue(value)) return 0;
    const int n = std::snprintf(command_, sizeof command_, "AT+CMMS=%s\r\n", value);
    return exchange(command_, static_cast<std::size_t>(n), 200) ? 1 : 0;
}

} // namespace korven::sms
