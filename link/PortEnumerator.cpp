/*
 * Rebuilds the list of usable ports by running each source in turn and putting the candidates it
 * reports through one merge. The merge finds a number, shapes the texts, drops a number already
 * listed, probes the device if asked, and then lists it or, when it is busy, remembers who holds
 * it. The searches read the result of the last run. The path numbering outlives the runs, while
 * both lists are emptied at the start of each, so pointers into them last only until the next.
 */
#include "link/PortEnumerator.h"

#include <algorithm>
#include <cerrno>

#include "link/PortInfoRules.h"
#include "link/PortProbe.h"
#include "link/Text16.h"
#include "platform/CodePage.h"

namespace korven::link {
namespace {

std::u16string orBlank(std::u16string_view text) { return text.empty() ? std::u16string(u" ") : std::u16string(text); }

std::u16string comName(int number) { return u"COM" + u16(number); }

} // namespace

// The probe shares ownership of the holder scan, so the scan that EnumPort forgets is the same one
// the probe asks.
CPortEnumerator::CPortEnumerator() : holders_(std::make_shared<PortHolderScan>()), systemSources_(true) {
    probe_ = [holders = holders_](std::u16string_view path) {
        return probePortExclusive(platform::toUtf8(path), *holders);
    };
}

CPortEnumerator::CPortEnumerator(std::vector<std::unique_ptr<PortSource>> sources, Probe probe)
    : sources_(std::move(sources)), probe_(std::move(probe)) {}

void CPortEnumerator::log(std::u16string_view text) {
    if (log_) log_->logLine(text);
}

int CPortEnumerator::EnumPort(const PortInfo** first, int* count, int probe) {
    // Kept in a member because insertPortInfo is reached through a callback that carries only the
    // candidate.
    probeFlag_ = probe;
    log(u"EnumPort begin.");
    ports_.clear();
    heldPorts_.clear();
    // One look through /proc for this discovery's ports, taken at the first that needs it.
    if (holders_) holders_->forget();
    // The system's sources as they are now: a program adds its own at start.
    if (systemSources_) sources_ = systemPortSources();
    for (auto& source : sources_) {
        log(source->beginLine());
        source->enumerate([this](const PortCandidate& candidate) { insertPortInfo(candidate); },
                          [this](std::u16string_view line) { log(line); });
        log(source->endLine());
    }
    // Points into ports_, so it is good only until the next EnumPort or insertPortInfo changes the
    // vector.
    if (first) *first = ports_.empty() ? nullptr : ports_.data();
    if (count) *count = static_cast<int>(ports_.size());
    log(u"EnumPort end, total num " + u16(static_cast<long long>(ports_.size())) + u".");
    return 0;
}

// Tries the port name as COMn, then the path numbering, then a serial port's friendly name. COM7
// gives 7 and (COM5) gives 5, while 0 means no number was found.
int CPortEnumerator::numberOf(const PortCandidate& c) {
    int number = comNumber(c.portName);
    // Device paths have no number of their own; the numbering gives them one.
    if (number == 0 && !c.portName.empty() && c.portName.front() == u'/')
        number = numbering_.numberFor(platform::toUtf8(c.portName));
    if (number == 0 && !c.friendlyName.empty() && c.portType == kPortSerial) number = parenComNumber(c.friendlyName);
    return number;
}

void CPortEnumerator::insertPortInfo(const PortCandidate& c) {
    log(u"InsertPortInfo: [PortName]: " + orBlank(c.portName) + u" [FriendlyName]: " + orBlank(c.friendlyName) +
        u" [PortType]: " + (c.portType == kPortSerial ? u"Port" : u"Modem"));

    // A cut path would name another device: refuse it instead.
    if (c.portName.size() >= kPortInfoTextUnits) {
        log(u"InsertPortInfo: port name too long.");
        log(u"InsertPortInfo: [PortName]: " + c.portName + u" not added");
        return;
    }
    const int number = numberOf(c);
    // 0 is what findByFriendlyName returns for no match, so no entry may carry it.
    if (number == 0) {
        log(u"InsertPortInfo: port num is zero.");
        return;
    }

    PortInfo info{};
    info.number = number;
    info.PortType = c.portType;
    const std::u16string portName = c.portName.empty() ? comName(number) : c.portName;
    std::u16string friendly;
    if (c.friendlyName.empty())
        friendly = comName(number);
    else if (c.portType == kPortModem)
        friendly = decorateModemName(c.friendlyName, portName);
    else
        friendly = c.friendlyName;
    // Each field keeps at most 63 units and a terminating zero. A longer friendly name or
    // description is cut here; the port name's length was checked above.
    setPortInfoText(info.PortName, portName);
    setPortInfoText(info.FriendlyName, friendly);
    setPortInfoText(info.Description, c.description);

    bool added = false;
    // Duplicates go by number, and the check comes before the probe so a listed port is not opened
    // a second time.
    if (byNumber(number)) {
        log(u"Port [" + comName(number) + u"] is already exist.");
    } else if (const ProbeResult probed = probeFlag_ ? probe_(portName) : ProbeResult(); probed.error != 0) {
        log(u"open port [" + comName(number) + u"] failed, ErrorCode:0x" + u16hex(static_cast<unsigned>(probed.error)));
        const std::u16string why = platform::fromUtf8(probed.why);
        if (!why.empty()) log(why);
        // Busy: another program has it, named when we could see which.
        if (probed.error == EBUSY && !why.empty()) heldPorts_.push_back({portName, friendly, why});
    } else {
        ports_.push_back(info);
        added = true;
    }
    log(u"InsertPortInfo: [PortName]: " + portName + (added ? u" added" : u" not added"));
}

int CPortEnumerator::findByFriendlyName(const char16_t* text, int exact) const {
    if (!text) return 0;
    const std::u16string_view wanted(text);
    for (const auto& port : ports_) {
        const std::u16string_view name = portInfoText(port.FriendlyName);
        if (exact ? name == wanted : containsText(name, wanted)) return port.number;
    }
    return 0;
}

// Compares the whole friendly name, whereas findByFriendlyName sees the stored field of at most 63
// units.
const CPortEnumerator::HeldPort* CPortEnumerator::findHeldByFriendlyName(const char16_t* text, int exact) const {
    if (!text) return nullptr;
    const std::u16string_view wanted(text);
    for (const auto& port : heldPorts_) {
        if (exact ? port.friendlyName == wanted : containsText(port.friendlyName, wanted)) return &port;
    }
    return nullptr;
}

const PortInfo* CPortEnumerator::byNumber(int number) const {
    auto it = std::find_if(ports_.begin(), ports_.end(), [number](const PortInfo& p) { return p.number == number; });
    return it == ports_.end() ? nullptr : &*it;
}

} // namespace korven::link
