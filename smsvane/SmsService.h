#pragma once
// The library's one object: the locked command exchange over the card's
// main port and every operation of ISms built on it.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/ISms.h"
#include "smsvane/PduCodec.h"
#include "smsvane/ReplyParsers.h"
#include "smsvane/ReplyScanner.h"
#include "smsvane/SmsLog.h"
#include "smsvane/SmsSettings.h"

namespace korven::sms {

class SmsService final : public ISms {
public:
    explicit SmsService(const SmsSettings& settings);
    ~SmsService();
    // Keeps the next long-message reference in file across runs; without
    // it the references start from 0 with each object.
    void keepReferencesIn(std::filesystem::path file);

    void setLogFile(const char16_t* path) override;
    void closeLog() override;
    void setProgressWindow(platform::MessageTarget* window) override;
    void setProgressThread(platform::MessageTarget* thread) override;
    void setPort(IPort* port) override;
    IPort* port() override;
    int checkConnection() override;
    int disableEcho() override;
    int networkStatus() override;
    const char16_t* queryServiceCentre() override;
    int setServiceCentre(const char16_t* number) override;
    int setMode(int mode) override;
    int registerIncoming() override;
    int selectStorage(int storage) override;
    int selectStorages(int readStorage, int writeStorage) override;
    int capacity(int* total, int* used) override;
    const char* capacityText() override;
    void discardPending() override;
    int nextPending(int* index) override;
    int listAll(int* count) override;
    SmsRecord* recordAt(int i) override;
    int readOne(int index, SmsRecord* out) override;
    int send(SmsRecord* message, int length) override;
    int deleteOne(int index) override;
    int deleteAll() override;
    void setStatusReportRequest(int flag) override;
    int lastError() override;
    void release() override;
    int nextFreeReference() override;
    int selectActiveSim(int sim) override;
    int parseDeliver(const char* text, SmsRecord* out) override;
    int parseStatusReport(const char* text, SmsRecord* out) override;
    int holdLongMessageLink(const char* value) override;
    void destroy() override;
    const SmsUndecoded* undecodedAt(int i) override;
    int sentReference() override;

private:
    static constexpr std::size_t kBufferSize = 380;
    // However many messages the card claims, a list never holds more.
    static constexpr int kMaxListSlots = 1000;
    static constexpr std::size_t kListBytesPerSlot = 696;
    // Lines of a list entry: its header and its PDU, or its header and a
    // text that may hold a line break of its own.
    static constexpr int kPduEntryLines = 2;
    static constexpr int kTextEntryLines = 3;
    // The echo, the final result and a line of one answer, with a margin:
    // what a reply of no list may hold.
    static constexpr int kAnswerLines = 8;
    // A poll for indications reads no more than this.
    static constexpr std::size_t kMaxPollBytes = 64 * 1024;
    enum class Collected { Success, Failure, Closed, NoAnswer };

    // One command and its reply into reply_; true on ">" or "OK".
    bool exchange(const char* command, std::size_t length, int timeoutMs, bool promptEnds = true);
    bool exchange(const std::string& command, int timeoutMs) {
        return exchange(command.data(), command.size(), timeoutMs);
    }
    // One command through the card link's exchange: the card's unsolicited
    // lines go back to the port, new-message indications are queued, and
    // the reply (at most maxReply bytes) lands in reply.
    Collected run(std::string_view command, int timeoutMs, std::size_t maxReply, int maxLines, bool promptEnds,
                  std::string& reply, const std::function<void(std::size_t)>& afterData);
    std::string_view reply() const { return {reply_, replyLength_}; }
    void fail(int code, const char* logLine);
    void progress(unsigned step, long value);
    int capacityLocked(int* total, int* used);
    bool sendPduLocked(SmsRecord& message);
    bool sendTextLocked(SmsRecord& message, int length);

    std::recursive_mutex lock_;
    SmsSettings settings_;
    SmsLog log_;
    IPort* port_ = nullptr;
    platform::MessageTarget* progressWindow_ = nullptr;
    platform::MessageTarget* progressThread_ = nullptr;
    int mode_ = 0;
    int storage_ = 5;
    int used_ = 0;
    int reportRequest_ = 0;
    int sentReference_ = -1;
    int lastError_ = 0;
    char command_[kBufferSize + 1] = {};
    char reply_[kBufferSize + 1] = {};
    std::size_t replyLength_ = 0;
    std::unique_ptr<SmsRecord[]> records_;
    int slots_ = 0;
    // The last list's entries whose PDU gave no message, by record slot.
    std::vector<UndecodedEntry> undecoded_;
    SmsUndecoded undecodedView_{};
    std::deque<int> pending_;
    ReferenceTable references_;
    std::optional<std::filesystem::path> referenceFile_;
    std::u16string serviceCentre_;
    std::string capacityText_;
};

} // namespace korven::sms
