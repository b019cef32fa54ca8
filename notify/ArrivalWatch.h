#pragma once
// Listens to what the dispatcher recognises arriving and turns it into
// notices: a stored message is read by its index through the SMS library, a
// delivered one is taken as decoded, a call is shown once (again when its
// number becomes known). After each message, and when asked after a
// connect, it checks the card's message storage and warns once when it is
// nearly full. A message sink (korvenctl monitor --exec) gets every new
// message whether notices are on or not.
#include "platform/work/CardRunner.h"
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/ArrivalListener.h"
#include "notify/ArrivedMessage.h"
#include "notify/MessageParts.h"
#include "notify/NoticeText.h"
#include "notify/Notifier.h"
#include "notify/StorageWarning.h"

namespace korven {
class ISms;
}

namespace korven::notify {

// "Notify" of section "Setting" in KORVEN.ini, default 1, read when something arrives.
std::function<bool()> notifySetting(std::filesystem::path iniFile);

// The SMS library's storage number for the card's storage name: "SM" the
// active SIM (1), anything else the card memory (0).
int libraryStorage(std::string_view cardStorage);

// How long a long message's first part waits for the rest before it is
// announced with the parts there are.
inline constexpr int kPartsWaitMs = 30000;

class ArrivalWatch final : public dispatch::IArrivalListener {
public:
    // Where its card calls run (with the port held); null: at once.
    void setCardRunner(work::CardRunner* runner) { m_runner = runner; }
    // Runs the card work an arrival brings (reading the message, checking
    // the storage) a little later rather than inside the delivery: the
    // card is often still sending the next result. Unset: at once.
    void setLater(std::function<void(std::function<void()>)> later) { m_later = std::move(later); }
    // Runs work after ms (the wait for a long message's missing parts).
    // Unset: parts still missing are announced only when the next message
    // comes in after the wait.
    void setAfter(std::function<void(int ms, std::function<void()>)> after) { m_after = std::move(after); }
    // The SIM slots a message stored on "SM" may be on, when the card has
    // several and one is chosen with the SMS library's active SIM; empty
    // (or unset) for a card with one.
    void setPartsWait(std::chrono::milliseconds wait) { m_partsWait = wait; }
    void setSimSlots(std::function<std::vector<int>()> present) { m_simSlots = std::move(present); }
    // enabled: whether notices (and the box's sender) are wanted now.
    ArrivalWatch(ISms* sms, std::function<bool()> enabled, NoticeTexts texts);

    void setSms(ISms* sms) { m_sms = sms; }
    // Null: no notices, only the sink.
    void setNotifier(INotifier* notifier) { m_notifier = notifier; }
    void setNameLookup(NameLookup names) { m_names = std::move(names); }
    // The status bar's message pane, for the storage warning.
    void setStatusText(std::function<void(std::u16string_view)> show) { m_statusText = std::move(show); }
    void setMessageSink(std::function<void(const ArrivedMessage&)> sink) { m_sink = std::move(sink); }
    // Every message read or delivered as the library decoded it, with the
    // library's storage number (-1 delivered directly): the archive keeps them.
    void setRecordSink(std::function<void(const SmsRecord&, int storage)> sink) { m_recordSink = std::move(sink); }

    // Queries the storage's use and warns when it became nearly full.
    void checkStorage();

    // dispatch::IArrivalListener
    void onStoredMessage(const dispatch::StoredMessageRef& ref) override;
    void onDeliveredMessage(const SmsRecord& record) override;
    void onIncomingCall(std::string_view number) override;
    void onCallEnded() override;
    std::u16string senderLabel(std::u16string_view address) override;

private:
    bool noticesWanted() const;
    void later(std::function<void()> work);
    void readStored(const dispatch::StoredMessageRef& ref);
    void arrived(const ArrivedMessage& message);
    void announce(const ArrivedMessage& message);
    void announceOverdue();
    // The stored message at ref on whichever SIM holds it as newly arrived.
    bool readOnAnotherSim(const dispatch::StoredMessageRef& ref, SmsRecord& record);

    ISms* m_sms;
    std::function<bool()> m_enabled;
    NoticeTexts m_texts;
    INotifier* m_notifier = nullptr;
    NameLookup m_names;
    std::function<void(std::u16string_view)> m_statusText;
    std::function<void(const ArrivedMessage&)> m_sink;
    std::function<void(const SmsRecord&, int)> m_recordSink;
    StorageWarning m_storage;
    // The caller the ringing call was shown with ("" before its number came).
    std::optional<std::string> m_callShown;
    work::CardRunner* m_runner = nullptr;
    std::function<void(std::function<void()>)> m_later;
    bool m_checkWaiting = false;
    std::function<void(int, std::function<void()>)> m_after;
    std::function<std::vector<int>()> m_simSlots;
    MessageParts m_parts;
    std::chrono::milliseconds m_partsWait;
};

}  // namespace korven::notify
