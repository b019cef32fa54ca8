#pragma once
// Routes each chunk the card sends on its own (message 1226) to every
// receiver whose result it holds: the status model's hints and
// notification, the ringing, the SMS library's line parsers and the
// information window's automatic message load.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dispatch/ArrivalListener.h"
#include "dispatch/ChunkAssembler.h"
#include "dispatch/DispatchFrame.h"
#include "dispatch/Ringing.h"

namespace korven {
class ISms;
namespace status { class StatusModel; }
} // namespace korven

namespace korven::dispatch {

// An unfinished result longer than this is handed on as it is: one whose
// end never comes must not hold back what follows it.
inline constexpr std::size_t kLongestHeldResult = std::size_t{16} * 1024;

// Which receivers a chunk reaches, in the order they run.
struct Routes {
    bool signalQuality = false;
    bool operatorReply = false;
    bool registration = false;
    bool startRinging = false;
    bool newMessageIndex = false;
    bool deliveredMessage = false;
    bool statusReport = false;
    bool stopRinging = false;
    bool statusNotification = false;
};
// Pure: the receivers of one result (its first line and any body), by the
// kind its first line starts with.
Routes routesFor(std::string_view result);

// "AutoTest"/"AutoLoadSMS" of KORVEN.ini, default 1, read when a message arrives.
std::function<int()> autoLoadSmsSetting(std::filesystem::path iniFile);

class UnsolicitedDispatcher {
public:
    // model and sms may be null (absent receivers are skipped).
    UnsolicitedDispatcher(IDispatchFrame& frame, status::StatusModel* model, ISms* sms,
                          std::function<int()> autoLoadSms);

    void setSms(ISms* sms) { m_sms = sms; }
    void setStatusModel(status::StatusModel* model) { m_model = model; }
    // Told of every message and call besides the receivers above; may be null.
    void setArrivalListener(IArrivalListener* listener) { m_arrivals = listener; }
    // Texts by string id in the selected language; unset, the built-in ones.
    void setTextLookup(std::function<std::u16string(unsigned id)> lookup) { m_text = std::move(lookup); }

    // Message 1226: the received bytes, valid during the call. An
    // unfinished framed line waits for the rest of it.
    void onPortData(const char* bytes, std::size_t count);
    // One complete text, however long; each result in it goes to its
    // receivers in the order it came.
    void dispatch(std::string_view text);

    Ringing& ringing() { return m_ringing; }
    // How many texts went to the receivers, and the last of them.
    unsigned long dispatchedCount() const { return m_dispatched; }
    std::string_view lastDispatched() const { return m_last; }

private:
    void route(std::string_view result);
    void onNewMessageIndex(std::string_view line);
    void onDeliveredMessage(const char* text);
    void onRinging(std::string_view line);
    void onStatusReport(const char* text);

    IDispatchFrame& m_frame;
    status::StatusModel* m_model;
    ISms* m_sms;
    IArrivalListener* m_arrivals = nullptr;
    std::function<int()> m_autoLoadSms;
    std::function<std::u16string(unsigned id)> m_text;
    std::u16string localText(unsigned id, const char16_t* builtin) const;
    Ringing m_ringing;
    ChunkAssembler m_assembler{kLongestHeldResult};
    std::string m_last;
    unsigned long m_dispatched = 0;
};

} // namespace korven::dispatch
