/*
 * Ties the handshake, the port enumerator and the connect logic to one application object, whose
 * device state they share. Connecting and port removal both go through the connect logic, and the
 * outcome is read back from the connected flag in that state. Preparing the services refreshes the
 * handshake's facts first and asks for the clock and the limits only if the flag is still set
 * afterwards. A lost card is noticed either by the device watcher or by polling for a hang-up, and
 * both end in the same callback.
 */
#include "app/core/CardConnection.h"

#include <ctime>

#include "app/core/AppCore.h"
#include "components/IMemo.h"
#include "components/IPhonebook.h"
#include "grouplex/IGroups.h"
#include "link/DeviceWatcher.h"
#include "link/ResumeWatcher.h"

namespace korven {

std::optional<std::chrono::seconds> clockOffsetOf(const CardClock& card, std::time_t computerNow) {
    // Without this check a year of 100 would become 1900 + 100 = 2000 and pass as a real date.
    if (card.year2 < 0 || card.year2 > 99) return std::nullopt;
    std::tm tm{};
    tm.tm_year = (card.year2 < 80 ? 2000 + card.year2 : 1900 + card.year2) - 1900;
    tm.tm_mon = card.month - 1;
    tm.tm_mday = card.day;
    tm.tm_hour = card.hour;
    tm.tm_min = card.minute;
    tm.tm_sec = card.second;
    tm.tm_isdst = -1;
    // mktime rewrites its argument, so the requested fields are kept for comparison: month 13 of
    // 2026 comes back as January 2027 and is refused. The time of day is held to plain ranges
    // instead, as mktime may shift an hour that daylight saving skips.
    const std::tm asked = tm;
    const std::time_t cardTime = std::mktime(&tm);
    // mktime carries 31 February into March: such a clock is not a clock.
    if (cardTime == static_cast<std::time_t>(-1) || tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon ||
        tm.tm_year != asked.tm_year || card.hour < 0 || card.hour > 23 || card.minute < 0 || card.minute > 59 ||
        card.second < 0 || card.second > 59)
        return std::nullopt;
    // Positive when the card is behind: card 11:59:00 and computer 12:00:00 give 60.
    return std::chrono::seconds(computerNow - cardTime);
}

// The connect logic holds this by raw pointer, so log_ is declared before logic_ and is destroyed
// after it.
struct CardConnection::LogAdapter final : link::LogSink {
    explicit LogAdapter(CLogWriter& writer) : writer(writer) {}
    void logLine(std::u16string_view text) override { writer.WriteText(3, text); }
    CLogWriter& writer;
};

struct CardConnection::Watchers {
    std::unique_ptr<link::DeviceWatcher> devices;
    std::unique_ptr<link::ResumeWatcher> resume;
    std::function<void()> lost;
};

CardConnection::CardConnection(AppCore& core)
    : core_(core), log_(std::make_unique<LogAdapter>(core.log())),
      handshake_(std::make_unique<link::CMmiHandshake>()), enumerator_(std::make_unique<link::CPortEnumerator>()),
      logic_(std::make_unique<link::CConnectLogic>(core.appLink(), *handshake_, *enumerator_, log_.get())) {
    core_.setClosePorts([this] { logic_->ClosePorts(); });
}

CardConnection::~CardConnection() {
    // The watchers' callbacks use logic_ and the application object, so they go while both still
    // exist.
    watchers_.reset();
    // The application object may outlive us: its exit must not call back.
    core_.setClosePorts({});
}

bool CardConnection::connect() {
    logic_->Connect();
    return core_.device().connected != 0;
}

ServicesPrepared CardConnection::prepareServices() {
    ServicesPrepared done;
    link::DeviceState& state = core_.device();
    handshake_->setPort(core_.mainPort());
    handshake_->reinitialise();
    state.simMask = handshake_->simMask();
    state.simCount = handshake_->simCount();
    state.mmiVersion = handshake_->mmiVersion();
    if (IPhonebook* pb = core_.phonebook()) pb->setOption(kOptionMmiVersion, &state.mmiVersion);
    if (IGroups* groups = core_.groups()) groups->setOption(kGroupOptionMmiVersion, &state.mmiVersion);
    if (IMemo* memo = core_.memo()) memo->setOption(1, &state.mmiVersion);
    // The mask, count and version are copied even without a connection. The early return leaves
    // the stored clock offset and limits as they were.
    done.connected = state.connected != 0;
    if (!done.connected) return done;

    if (core_.settings().calendarEnable != 0) {
        // Cleared first, so that a missing memo object, a null clock or an impossible date leaves
        // 0 and not the offset of an earlier reading.
        core_.clockOffset = std::chrono::seconds(0);
        if (IMemo* memo = core_.memo()) {
            if (const int* c = memo->cardClock()) {
                const CardClock clock{c[0], c[1], c[2], c[3], c[4], c[5]};
                if (auto offset = clockOffsetOf(clock, std::time(nullptr))) {
                    core_.clockOffset = *offset;
                    done.clockRead = true;
                }
            }
        }
    }
    if (IPhonebook* pb = core_.phonebook()) {
        int limits[3] = {0, 0, 0};
        if (pb->limits(0, limits)) {
            core_.phonebookLimits = {limits[0], limits[1], limits[2]};
            done.limitsRead = true;
        }
    }
    return done;
}

void CardConnection::watchDevices(platform::EventLoop& loop, std::function<void()> lost) {
    watchers_ = std::make_unique<Watchers>();
    watchers_->lost = std::move(lost);
    watchers_->devices = std::make_unique<link::DeviceWatcher>(
        loop, [this](const std::u16string&) { logic_->onPortArrival(); },
        [this](const std::u16string& path) {
            const bool was = core_.device().connected != 0;
            logic_->onPortRemoval(path);
            // Comparing the flag before and after keeps lost from running when an unrelated port
            // goes or when nothing was connected.
            if (was && !core_.device().connected && watchers_->lost) watchers_->lost();
        });
    watchers_->devices->start();
    watchers_->resume = std::make_unique<link::ResumeWatcher>(loop, [this] { logic_->onResume(); });
    watchers_->resume->start();
}

bool CardConnection::noticeHangUp() {
    IPort* port = core_.mainPort();
    if (!core_.device().connected || !port || port->isOpen()) return false;
    logic_->onPortRemoval(link::portAttrName(core_.portAttrMain()));
    // If the flag survives the removal, nothing was lost: no callback runs and the caller gets
    // false.
    if (core_.device().connected) return false;
    // watchers_ is null until watchDevices has run; the caller then learns of the loss from the
    // result alone.
    if (watchers_ && watchers_->lost) watchers_->lost();
    return true;
}

} // namespace korven
