#include "notify/ArrivalWatch.h"

#include "platform/Profile.h"
#include "contracts/ISms.h"

namespace korven::notify {

std::function<bool()> notifySetting(std::filesystem::path iniFile) {
    return [ini = std::move(iniFile)] { return platform::profileInt(ini, "Setting", "Notify", 1) != 0; };
}

int libraryStorage(std::string_view cardStorage) { return cardStorage == "SM" ? 1 : 0; }

ArrivalWatch::ArrivalWatch(ISms* sms, std::function<bool()> enabled, NoticeTexts texts)
    : m_sms(sms), m_enabled(std::move(enabled)), m_texts(std::move(texts)), m_partsWait(kPartsWaitMs) {}

bool ArrivalWatch::noticesWanted() const { return m_notifier && m_enabled && m_enabled(); }

void ArrivalWatch::later(std::function<void()> work) {
    if (m_later) m_later(std::move(work));
    else work();
}

void ArrivalWatch::onStoredMessage(const dispatch::StoredMessageRef& ref) {
    if (!m_sms || (!noticesWanted() && !m_sink && !m_recordSink)) return;
    later([this, ref] { readStored(ref); });
}

void ArrivalWatch::readStored(const dispatch::StoredMessageRef& ref) {
    SmsRecord record{};
    const bool read = work::onThisThread(m_runner, [&] {
        return m_sms->selectStorage(libraryStorage(ref.storage)) && m_sms->readOne(ref.index, &record);
    });
    // A card with several SIMs says "SM" for each: the message may be on
    // one that is not the library's active SIM now.
    const bool found = (read && record.address[0]) || readOnAnotherSim(ref, record);
    if (found && m_recordSink) m_recordSink(record, libraryStorage(ref.storage));
    ArrivedMessage message = arrivedMessage(found ? record : SmsRecord{}, ref.storage, ref.index);
    message.read = found;
    arrived(message);
}

bool ArrivalWatch::readOnAnotherSim(const dispatch::StoredMessageRef& ref, SmsRecord& record) {
    if (ref.storage != "SM" || !m_simSlots) return false;
    for (const int slot : m_simSlots()) {
        SmsRecord candidate{};
        const bool read = work::onThisThread(m_runner, [&] {
            return m_sms->selectActiveSim(slot) && m_sms->selectStorage(1) && m_sms->readOne(ref.index, &candidate);
        });
        // Only a message that had not been read yet is the one that came.
        if (read && candidate.status == 0 && candidate.address[0]) {
            record = candidate;
            return true;
        }
    }
    return false;
}

void ArrivalWatch::onDeliveredMessage(const SmsRecord& record) {
    if (m_recordSink) m_recordSink(record, -1);
    arrived(arrivedMessage(record, {}, 0));
}

void ArrivalWatch::arrived(const ArrivedMessage& message) {
    if (m_sink) m_sink(message);
    if (!noticesWanted()) return;
    // One notice per message: a long one's parts wait for the last.
    const auto now = MessageParts::Clock::now();
    for (const ArrivedMessage& late : m_parts.overdue(now, m_partsWait)) announce(late);
    const std::optional<ArrivedMessage> whole = m_parts.add(message, now);
    if (whole) {
        announce(*whole);
    } else if (m_after) {
        m_after(int(m_partsWait.count()), [this] { announceOverdue(); });
    }
}

void ArrivalWatch::announceOverdue() {
    for (const ArrivedMessage& late : m_parts.overdue(MessageParts::Clock::now(), m_partsWait)) announce(late);
}

void ArrivalWatch::announce(const ArrivedMessage& message) {
    m_notifier->show(messageNotice(message, m_names, m_texts));
    if (m_checkWaiting) return;  // one check after a burst of arrivals
    m_checkWaiting = true;
    later([this] {
        m_checkWaiting = false;
        checkStorage();
    });
}

void ArrivalWatch::checkStorage() {
    if (!m_sms || !noticesWanted()) return;
    int total = 0;
    int used = 0;
    if (!work::onThisThread(m_runner, [&] { return m_sms->capacity(&total, &used) != 0; })) return;
    if (!m_storage.update(used, total)) return;
    const Notice notice = storageNotice(used, total, m_texts);
    if (m_statusText) m_statusText(notice.title);
    m_notifier->show(notice);
}

void ArrivalWatch::onIncomingCall(std::string_view number) {
    if (!noticesWanted()) return;
    // RING repeats every few seconds; the call is shown once, and again
    // only when its number arrives after a RING showed it without one.
    if (m_callShown && (number.empty() || *m_callShown == number)) return;
    m_callShown = std::string(number);
    m_notifier->show(callNotice(std::u16string(number.begin(), number.end()), m_names, m_texts));
}

void ArrivalWatch::onCallEnded() { m_callShown.reset(); }

std::u16string ArrivalWatch::senderLabel(std::u16string_view address) {
    if (!m_enabled || !m_enabled()) return {};
    return notify::senderLabel(address, m_names);
}

}  // namespace korven::notify
