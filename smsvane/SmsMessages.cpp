// The message operations: pending indications, list, read, send, delete
// and the unsolicited-line parsers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/CodePage.h"
#include "platform/Messages.h"
#include "platform/ProgramPaths.h"
#include "smsvane/AnsiText.h"
#include "smsvane/GsmAlphabet.h"
#include "smsvane/ReferenceFile.h"
#include "smsvane/ReplyParsers.h"
#include "smsvane/SmsInput.h"
#include "smsvane/SmsService.h"

#include "link/exchange/ArrivalFields.h"
#include "link/exchange/LineSplitter.h"
#include "link/exchange/ResultKinds.h"

namespace korven::sms {
namespace {

constexpr OctetTextDecoder ansiDecoder = ansiTextDecoder;

std::size_t textLength(const char16_t* text, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && text[n]) ++n;
    return n;
}

// How many "+CMGL:" entries a list reply holds.
int countEntries(std::string_view reply) {
    int n = 0;
    for (auto at = reply.find("+CMGL:"); at != std::string_view::npos; at = reply.find("+CMGL:", at + 6)) ++n;
    return n;
}

// The bytes of a poll without its "+CMTI:" lines: those were queued here
// and must not reach the dispatcher a second time.
std::string withoutIndications(std::string_view bytes) {
    std::string out;
    std::size_t kept = 0;  // bytes before this offset are copied or dropped
    for (std::size_t at = atlink::skipLineBreaks(bytes, 0); at < bytes.size(); at = atlink::skipLineBreaks(bytes, at)) {
        const atlink::TextLine line = atlink::lineAt(bytes, at);
        // The scanner takes an indication wherever it starts in a line.
        if (line.content.find("+CMTI:") != std::string_view::npos) {
            out.append(bytes.substr(kept, at - kept));
            kept = line.end;
        }
        at = line.end;
    }
    out.append(bytes.substr(kept));
    return atlink::skipLineBreaks(out, 0) == out.size() ? std::string() : out;
}

} // namespace

void SmsService::discardPending() {
    std::lock_guard guard(lock_);
    pending_.clear();
}

int SmsService::nextPending(int* index) {
    std::lock_guard guard(lock_);
    if (index) *index = 0;
    if (port_ && port_->isOpen()) {
        // Everything read here is scanned for indications; what else the
        // card said goes back to the port for its notification target.
        std::string seen;
        IndicationScanner indications;
        const auto take = [&](int timeoutMs) {
            int count = 0;
            if (!port_->read(reply_, static_cast<int>(kBufferSize), &count, timeoutMs) || count <= 0) return 0;
            seen.append(reply_, static_cast<std::size_t>(count));
            return count;
        };
        for (int i = 0; i < settings_.retryTimes && take(0) > 0; ++i) {
        }
        indications.update(seen.data(), seen.size(), [this](int i) { pending_.push_back(i); });
        for (int empty = 0; empty < settings_.retryTimes && seen.size() < kMaxPollBytes && port_->isOpen();) {
            if (take(settings_.getIncomingTimeout) == 0) {
                ++empty;
                continue;
            }
            if (indications.update(seen.data(), seen.size(), [this](int i) { pending_.push_back(i); })) break;
        }
        const std::string others = withoutIndications(seen);
        if (!others.empty() && port_->isOpen()) port_->handBack(others.data(), static_cast<int>(others.size()));
        std::memset(reply_, 0, sizeof reply_);
        replyLength_ = 0;
    }
    if (pending_.empty()) return 0;
    if (index) *index = pending_.front();
    pending_.pop_front();
    return 1;
}

namespace {

// True when a reply holds a line other than the command's echo and the
// final result.
bool holdsAnswerLines(std::string_view reply) {
    for (const std::string_view line : atlink::splitLines(reply))
        if (!line.starts_with("AT") && !atlink::finalResultOf(line)) return true;
    return false;
}

}  // namespace

int SmsService::listAll(int* count) {
    std::lock_guard guard(lock_);
    if (count) *count = 0;
    int total = 0, used = 0;
    if (!capacityLocked(&total, &used)) {
        fail(kSmsErrListAll, nullptr);
        return 0;
    }
    if (used <= 0) return 1;

    // The card's counts only bound the list: the reply buffer grows with
    // what arrives, and records are made for the entries that came.
    const int slots = std::min({total, used + 20, kMaxListSlots});
    const std::size_t bufferSize = static_cast<std::size_t>(std::max(slots, 1)) * kListBytesPerSlot;
    records_.reset();
    slots_ = 0;
    undecoded_.clear();
    if (!port_ || !port_->isOpen()) {
        log_.line("!! ReadAllSMS [port is closed] Failed !!\r\n");
        fail(kSmsErrListAll, "!! ReadAllSMS Failed !!\r\n");
        return 0;
    }
    const char* command = mode_ == 0 ? "AT+CMGL=4\r\n" : "AT+CMGL=\"ALL\"\r\n";
    progress(platform::kProgressStart, static_cast<long>(bufferSize));

    std::string reply;
    // Nothing is dispatched while the list is read: the port delivers what
    // came meanwhile once the exchange has let go of it.
    const Collected result =
        run(command, settings_.readAllTimeout, bufferSize,
            std::max(slots, 1) * (mode_ == 0 ? kPduEntryLines : kTextEntryLines) + kAnswerLines, false, reply,
            [this](std::size_t received) { progress(platform::kProgressStep, static_cast<long>(received)); });
    progress(platform::kProgressEnd, static_cast<long>(bufferSize));

    switch (result) {
    case Collected::Success: break;
    case Collected::Closed: log_.line("!! ReadAllSMS [port is closed] Failed !!\r\n"); break;
    case Collected::Failure: log_.line("!! ReadAllSMS [ERROR] Failed !!\r\n"); break;
    case Collected::NoAnswer: break;
    }
    if (result != Collected::Success) {
        fail(kSmsErrListAll, "!! ReadAllSMS Failed !!\r\n");
        return 0;
    }
    const int entries = std::min(countEntries(reply), slots);
    records_.reset(new (std::nothrow) SmsRecord[static_cast<std::size_t>(std::max(entries, 1))]());
    if (!records_) {
        log_.line("!! 2 ReadAllSMS Fail(memory no enough), used is: %d !!\r\n", used);
        fail(kSmsErrListAll, nullptr);
        return 0;
    }
    slots_ = entries;
    const ListContext context{storage_, ansiDecoder, &references_, &undecoded_};
    const int parsed = mode_ == 0 ? parseCmglPdu(reply, records_.get(), slots_, context)
                                  : parseCmglText(reply, records_.get(), slots_, context);
    // Lines that make no entry at all are not an empty list: the card said
    // something else, and showing "no messages" would hide it.
    if (parsed < 0 || (parsed == 0 && holdsAnswerLines(reply))) {
        fail(kSmsErrListAll, mode_ == 0 ? "!! ParseAllSMS_PDU Failed !!\r\n" : "!! ParseAllSMS_TXT Failed !!\r\n");
        return 0;
    }
    used_ = parsed;
    if (count) *count = parsed;
    return 1;
}

const SmsUndecoded* SmsService::undecodedAt(int i) {
    std::lock_guard guard(lock_);
    for (const UndecodedEntry& e : undecoded_)
        if (e.slot == i) {
            undecodedView_ = {e.pdu.c_str(), e.reason};
            return &undecodedView_;
        }
    return nullptr;
}

SmsRecord* SmsService::recordAt(int i) {
    std::lock_guard guard(lock_);
    // Out of range gives null rather than a record that is not there.
    if (!records_ || i < 0 || i >= slots_) return nullptr;
    return &records_[i];
}

int SmsService::readOne(int index, SmsRecord* out) {
    std::lock_guard guard(lock_);
    if (!atlink::isMessageIndex(index) || !out) {
        fail(kSmsErrReadOne, "!! ReadSMS Fail !!\r\n");
        return 0;
    }
    const int n = std::snprintf(command_, sizeof command_, "AT+CMGR=%d\r\n", index);
    // One message's reply is sized as one entry of a list: a part with 140
    // octets of text is longer than the command buffer.
    std::string reply;
    const Collected collected = run({command_, static_cast<std::size_t>(n)}, settings_.readOneTimeout,
                                    kListBytesPerSlot, kPduEntryLines + kAnswerLines, false, reply, nullptr);
    replyLength_ = std::min(reply.size(), kBufferSize);
    std::memcpy(reply_, reply.data(), replyLength_);
    reply_[replyLength_] = '\0';
    if (collected != Collected::Success) {
        fail(kSmsErrReadOne, "!! ReadSMS Fail !!\r\n");
        return 0;
    }
    *out = SmsRecord{};
    // The reply answers like one entry of a list, and is read by the list's
    // own parser: a message reads the same whichever way it is fetched.
    const std::size_t at = reply.find("+CMGR:");
    bool parsed = false;
    if (at != std::string::npos) {
        reply.replace(at, 6, "+CMGL: " + std::to_string(index) + ",");
        const ListContext context{storage_, ansiDecoder, &references_};
        parsed = (mode_ == 0 ? parseCmglPdu(reply, out, 1, context) : parseCmglText(reply, out, 1, context)) == 1;
    }
    if (!parsed) {
        *out = SmsRecord{};
        fail(kSmsErrReadOne, "!! ReadSMS Fail !!\r\n");
        return 0;
    }
    out->index = index;
    out->storage = storage_;
    return 1;
}

bool SmsService::sendPduLocked(SmsRecord& message) {
    EncodedSubmit pdu;
    encodeSubmit(message, pdu);
    int n = std::snprintf(command_, sizeof command_, "AT+CMGS=%d\r\n", pdu.tpduLength);
    if (!exchange(command_, static_cast<std::size_t>(n), settings_.readOneTimeout)) {
        fail(kSmsErrSend, "!! Begin Send SMS Fail(pdu set len) !!\r\n");
        return false;
    }
    std::memcpy(command_, pdu.hex, static_cast<std::size_t>(pdu.hexLength));
    command_[pdu.hexLength] = 0x1A;
    if (!exchange(command_, static_cast<std::size_t>(pdu.hexLength) + 1, settings_.sendTimeout)) {
        fail(kSmsErrSend, "!! Send sms fail !!\r\n");
        return false;
    }
    sentReference_ = parseCmgsReference(reply()).value_or(-1);
    // A single message carries no reference: only parts move the turn on.
    if (message.concatenated) {
        references_.markSent(pdu.reference);
        if (referenceFile_) saveReference(*referenceFile_, references_.cursor());
    }
    return true;
}

bool SmsService::sendTextLocked(SmsRecord& message, int length) {
    // Text mode puts the address inside the command's quotes: digits only.
    if (!isDestinationAddress(message.address, true)) {
        fail(kSmsErrSend, "!! Begin Send SMS Fail !!\r\n");
        return false;
    }
    int n = std::snprintf(command_, sizeof command_, "AT+CSMP=%d,%d,0,%d\r\n", reportRequest_ ? 51 : 19,
                          textModeValidityOctet(message.validity), message.ucs2 ? 2 : 0);
    if (!exchange(command_, static_cast<std::size_t>(n), settings_.readOneTimeout)) {
        fail(kSmsErrSend, "!! Set Send SMS Mode Fail !!\r\n");
        return false;
    }
    const std::string address = platform::toAnsi(message.address);
    n = std::snprintf(command_, sizeof command_, "AT+CMGS=\"%s\",%d\r\n", address.c_str(), length);
    if (!exchange(command_, static_cast<std::size_t>(n), settings_.readOneTimeout)) {
        fail(kSmsErrSend, "!! Begin Send SMS Fail !!\r\n");
        return false;
    }
    std::string body;
    if (message.ucs2) {
        constexpr char kHex[] = "0123456789ABCDEF";
        const int chars = message.length < 0 ? 0 : (message.length > 161 ? 161 : message.length);
        for (int i = 0; i < chars; ++i)
            for (int shift = 12; shift >= 0; shift -= 4) body += kHex[(message.text[i] >> shift) & 0x0F];
    } else {
        // Only GSM-alphabet text gets here (send() turns the rest into
        // UCS2), so no Ctrl-Z or Esc can end the body early.
        body = platform::toAnsi(std::u16string_view(message.text, textLength(message.text, 161)));
    }
    if (body.size() > kBufferSize - 1) body.resize(kBufferSize - 1);
    body += '\x1A';
    if (!exchange(body, settings_.sendTimeout)) {
        fail(kSmsErrSend, "!! Send sms fail !!\r\n");
        return false;
    }
    sentReference_ = parseCmgsReference(reply()).value_or(-1);
    return true;
}

int SmsService::send(SmsRecord* message, int length) {
    std::lock_guard guard(lock_);
    sentReference_ = -1;
    if (!message) {
        fail(kSmsErrSend, "!! Send sms fail !!\r\n");
        return 0;
    }
    SmsRecord work = *message;
    // A text the GSM alphabet cannot carry goes as UCS2 rather than as '?'.
    if (!work.ucs2) {
        const std::size_t chars = textLength(work.text, 161);
        if (gsmSeptetCount(work.text, chars) < 0) {
            work.ucs2 = 1;
            work.length = static_cast<std::int32_t>(chars);
        }
    }
    if (mode_ != 0) return sendTextLocked(work, length) ? 1 : 0;
    if (!isDestinationAddress(work.address, false)) {
        fail(kSmsErrSend, "!! Begin Send SMS Fail(pdu set len) !!\r\n");
        return 0;
    }
    return sendPduLocked(work) ? 1 : 0;
}

int SmsService::deleteOne(int index) {
    std::lock_guard guard(lock_);
    const int n = std::snprintf(command_, sizeof command_, "AT+CMGD=%d,0\r\n", index);
    if (exchange(command_, static_cast<std::size_t>(n), settings_.deleteOneTimeout)) return 1;
    fail(kSmsErrDeleteOne, "!! DeleteSMS Fail !!\r\n");
    return 0;
}

int SmsService::deleteAll() {
    std::lock_guard guard(lock_);
    if (exchange("AT+CMGD=1,4\r\n", settings_.deleteAllTimeout)) return 1;
    fail(kSmsErrDeleteAll, "!! DeleteAllSMS Fail !!\r\n");
    return 0;
}

int SmsService::sentReference() {
    std::lock_guard guard(lock_);
    return sentReference_;
}

int SmsService::parseDeliver(const char* text, SmsRecord* out) {
    std::lock_guard guard(lock_);
    if (!out) return 0;
    *out = SmsRecord{};
    if (!text) return 0;
    const std::string_view chunk(text);
    if (chunk.find("+CMT:") == std::string_view::npos) return 0;
    const ListContext context{storage_, ansiDecoder, &references_};
    if (mode_ != 0) {
        const auto record = parseCmtText(chunk, context);
        if (record) *out = *record;
        return record ? 1 : 0;
    }
    const auto line = parseCmtPdu(chunk);
    if (!line || !decodePdu(line->pdu.data(), line->pdu.size(), line->tpduLength, *out, ansiDecoder)) return 0;
    if (out->concatenated) references_.markSeen(out->reference);
    return 1;
}

int SmsService::parseStatusReport(const char* text, SmsRecord* out) {
    std::lock_guard guard(lock_);
    if (mode_ != 0) return 1;
    if (!out) return 0;
    *out = SmsRecord{};
    if (!text) return 0;
    const std::string_view chunk(text);
    if (chunk.find("+CDS:") == std::string_view::npos) return 0;
    const auto line = parseCdsPdu(chunk);
    return line && decodeStatusReport(line->pdu.data(), line->pdu.size(), *out) ? 1 : 0;
}

} // namespace korven::sms

extern "C" __attribute__((visibility("default"))) int CreateSMS(korven::ISms** out) {
    if (!out) return 0;
    *out = nullptr;
    try {
        auto sms = std::make_unique<korven::sms::SmsService>(
            korven::sms::readSmsSettings(korven::platform::timeoutIniPath()));
        if (const auto file = korven::sms::defaultReferenceFile()) sms->keepReferencesIn(*file);
        *out = sms.release();
    } catch (...) {
        *out = nullptr;
    }
    return *out ? 1 : 0;
}
