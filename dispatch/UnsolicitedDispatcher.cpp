/*
 * Joins the bytes the port delivers into complete texts, cuts each text into results and hands
 * each result to the receivers its first line selects. onPortData feeds the assembler, dispatch
 * splits the text, routesFor sets the flags and route runs the handlers in a fixed order. One
 * result may set two flags: "+SIND: 6" stops the ringing and also goes to the status model. The
 * model, the SMS parser and the arrival listener are not owned here, and a null one is skipped.
 */
#include "dispatch/UnsolicitedDispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dispatch/ArrivalLines.h"
#include "dispatch/ResultLines.h"
#include "link/exchange/FieldReader.h"
#include "link/exchange/LineSplitter.h"
#include "link/exchange/ResultKinds.h"
#include "platform/Profile.h"
#include "contracts/ISms.h"
#include "status/StatusModel.h"
#include "status/StatusParsers.h"

namespace korven::dispatch {
namespace {

// "+SIND: 6": the call has ended.
bool callEndIndicator(std::string_view line) {
    // The whole number is compared, so "+SIND: 60" reads as 60 and does not end a call.
    atlink::FieldReader fields(line);
    return fields.number() == 6;
}

// A record's text up to its zero, never past its field.
std::u16string_view recordText(const char16_t* text, std::size_t capacity) {
    // The capacity bounds the scan because a completely filled field holds no zero.
    std::size_t length = 0;
    while (length < capacity && text[length]) ++length;
    return {text, length};
}

} // namespace

Routes routesFor(std::string_view result) {
    Routes r;
    const std::string_view line = atlink::firstLine(result);
    const atlink::ResultKind* kind = atlink::unsolicitedOf(line);
    // The card's serial number comes as a bare line of 15 digits.
    r.statusNotification = status::serialNumberLine(result).has_value();
    if (!kind) return r;
    using atlink::Unsolicited;
    switch (kind->kind) {
    case Unsolicited::SignalQuality: r.signalQuality = true; break;
    // A network list ("+COPS: (2,...),(...)") is not the operator reply.
    case Unsolicited::Operator: r.operatorReply = !line.starts_with("+COPS: ("); break;
    case Unsolicited::Registration: r.registration = true; break;
    case Unsolicited::Ring:
    case Unsolicited::CallerId: r.startRinging = true; break;
    case Unsolicited::NewMessageIndex: r.newMessageIndex = true; break;
    case Unsolicited::DeliveredMessage: r.deliveredMessage = true; break;
    case Unsolicited::StatusReport: r.statusReport = true; break;
    case Unsolicited::CallEnded: r.stopRinging = true; break;
    case Unsolicited::Indicator:
        r.stopRinging = callEndIndicator(line);
        r.statusNotification = true;
        break;
    case Unsolicited::SystemInfo:
    case Unsolicited::RadioMode: r.statusNotification = true; break;
    // A USSD answer is the network's text ("1 RING tones"), read by the USSD
    // dialog from the port itself; none of it is a result of its own.
    case Unsolicited::Ussd: break;
    }
    return r;
}

std::function<int()> autoLoadSmsSetting(std::filesystem::path iniFile) {
    // The lookup runs at each call of the returned function, not once here.
    return [ini = std::move(iniFile)] { return platform::profileInt(ini, "AutoTest", "AutoLoadSMS", 1); };
}

UnsolicitedDispatcher::UnsolicitedDispatcher(IDispatchFrame& frame, status::StatusModel* model, ISms* sms,
                                             std::function<int()> autoLoadSms)
    : m_frame(frame), m_model(model), m_sms(sms), m_autoLoadSms(std::move(autoLoadSms)), m_ringing(frame) {}

void UnsolicitedDispatcher::onPortData(const char* bytes, std::size_t count) {
    if (!bytes) return;
    // feed() gives no text while a result is still unfinished; its bytes wait in the assembler for
    // a later delivery.
    if (auto text = m_assembler.feed(std::string_view(bytes, count))) dispatch(*text);
}

void UnsolicitedDispatcher::dispatch(std::string_view received) {
    // Receivers read zero-terminated text: a zero byte from the line ends it.
    // Kept apart from m_last: a message box may let another delivery in.
    const std::string text(received.substr(0, received.find('\0')));
    m_last = text;
    ++m_dispatched;
    // The results are views into text, so text must stay alive and unchanged until the last one is
    // routed.
    for (const std::string_view result : splitResults(text)) route(result);
}

void UnsolicitedDispatcher::route(std::string_view result) {
    // Every receiver takes the result as zero-terminated text.
    const std::string owned(result);
    const char* text = owned.c_str();
    const std::string_view chunk(owned);
    const Routes routes = routesFor(chunk);
    // The hint points into owned, so a receiver must copy what it wants to keep after this call;
    // the count leaves out the final zero.
    const status::HintText hint{static_cast<std::int32_t>(chunk.size()), text};

    if (routes.signalQuality) m_frame.updateAllViews(status::HintSignalQuality, hint);
    if (routes.operatorReply) m_frame.updateAllViews(status::HintOperator, hint);
    if (routes.registration) m_frame.updateAllViews(status::HintRegistration, hint);
    if (routes.startRinging) onRinging(chunk);
    if (routes.newMessageIndex) onNewMessageIndex(chunk);
    if (routes.deliveredMessage && m_sms) onDeliveredMessage(text);
    if (routes.statusReport && m_sms) onStatusReport(text);
    if (routes.stopRinging) {
        // stop() does nothing while idle, but the listener hears of the call's end each time, even
        // on a repeated "NO CARRIER".
        m_ringing.stop();
        if (m_arrivals) m_arrivals->onCallEnded();
    }
    if (routes.statusNotification && m_model) m_model->onStatusNotification(chunk);
}

// String ids of the texts the dispatcher shows.
constexpr unsigned kIdNewMessage = 62005;
constexpr unsigned kIdSentTo = 62006;
constexpr unsigned kIdNotSentTo = 62007;

std::u16string UnsolicitedDispatcher::localText(unsigned id, const char16_t* builtin) const {
    // An unset lookup and a lookup that finds nothing both give an empty text, and both fall back
    // to the built-in one.
    std::u16string t = m_text ? m_text(id) : std::u16string();
    return t.empty() ? std::u16string(builtin) : t;
}

void UnsolicitedDispatcher::onRinging(std::string_view line) {
    // Repeated rings do not restart the blinking, yet the listener is told of each one. A bare
    // "RING" gives it an empty number; a "+CLIP:" line can supply the number.
    m_ringing.start();
    if (m_arrivals) m_arrivals->onIncomingCall(callerNumber(line));
}

void UnsolicitedDispatcher::onNewMessageIndex(std::string_view line) {
    m_frame.setPaneText(status::PaneMessage, localText(kIdNewMessage, u"收到新短信"), status::kDefaultColour);
    if (m_arrivals) {
        // A line without a usable index is not reported to the listener, though the pane already
        // shows the notice.
        if (const auto ref = storedMessageRef(line)) m_arrivals->onStoredMessage(*ref);
    }
    // Only exactly 1 turns loading on: with 0 or 2 the method ends here and the notice stays in
    // the pane.
    if (!m_autoLoadSms || m_autoLoadSms() != 1) return;
    if (!m_frame.infoWindowExists() || m_frame.infoWindowHidden()) m_frame.sendCommand(kCmdInfoSync);
    // Asked again: the command above may just have opened the window.
    if (m_frame.infoWindowExists()) m_frame.sendInfoWindowCommand(kCmdLoadMessages);
    m_frame.setPaneText(status::PaneMessage, u" ", status::kDefaultColour);
}

void UnsolicitedDispatcher::onDeliveredMessage(const char* text) {
    // Zeroed first, so a parser that fills in nothing leaves an empty body and no box is shown.
    SmsRecord record{};
    m_sms->parseDeliver(text, &record);
    const std::u16string_view body = recordText(record.text, std::size(record.text));
    // Told before the check for an empty body, so the listener also gets messages without text.
    if (m_arrivals) m_arrivals->onDeliveredMessage(record);
    if (body.empty()) return;
    const std::u16string sender =
        m_arrivals ? m_arrivals->senderLabel(recordText(record.address, std::size(record.address))) : std::u16string();
    // With the body 你好 and no sender label the box reads "收到新短信: 你好"; a label X makes it "收到新短信 -
    // X: 你好".
    m_frame.messageBox(localText(kIdNewMessage, u"收到新短信") + (sender.empty() ? u"" : u" - " + sender) + u": " +
                       std::u16string(body));
}

void UnsolicitedDispatcher::onStatusReport(const char* text) {
    SmsRecord record{};
    m_sms->parseStatusReport(text, &record);
    // For a report the text field holds the status code: "00" means delivered, another code such
    // as "45" not delivered, and an empty one ends the handling with neither frame call nor box.
    const std::u16string_view status = recordText(record.text, std::size(record.text));
    if (status.empty()) return;
    m_frame.statusReportArrived(record);
    const std::u16string_view address = recordText(record.address, std::size(record.address));
    m_frame.messageBox((status == u"00" ? localText(kIdSentTo, u"已发送至：") : localText(kIdNotSentTo, u"未发送至：")) +
                       std::u16string(address));
}

} // namespace korven::dispatch
