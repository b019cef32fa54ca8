#pragma once
// Builds a fresh list of the system's serial ports before each connection
// attempt, from several sources in a fixed order; a port seen by an earlier
// source is not added again. Every step is reported to the program log.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/LogSink.h"
#include "link/PortInfo.h"
#include "link/PortNumbering.h"
#include "link/PortProbe.h"
#include "link/PortSource.h"

namespace korven::link {

class CPortEnumerator {
public:
    // Error 0 when the port at path may be listed, else an errno value and
    // perhaps the program that holds it.
    using Probe = std::function<ProbeResult(std::u16string_view path)>;

    // A port left out because another program holds it (named when its
    // holder could be seen, else "held exclusively by another program").
    struct HeldPort {
        std::u16string portName;
        std::u16string friendlyName;
        std::u16string text;  // "/dev/ttyUSB2 is used by ModemManager (pid 812)"
    };

    // The system's sources (systemPortSources, taken again at every EnumPort).
    CPortEnumerator();
    // Injected sources and probe (tests, other platforms).
    CPortEnumerator(std::vector<std::unique_ptr<PortSource>> sources, Probe probe);

    void setLogWriter(LogSink* log) { log_ = log; }

    // Rebuilds the list; hands out the first entry (null when empty) and the
    // count when asked. Returns 0.
    int EnumPort(const PortInfo** first, int* count, int probe);

    // The number of the first entry whose FriendlyName contains text (exact
    // 0) or equals it (exact non-zero); 0 when none matches or text is null.
    int findByFriendlyName(const char16_t* text, int exact) const;

    const std::vector<PortInfo>& ports() const { return ports_; }
    const std::vector<HeldPort>& heldPorts() const { return heldPorts_; }
    // The first held port whose FriendlyName contains text (exact 0) or
    // equals it; null when none or text is null.
    const HeldPort* findHeldByFriendlyName(const char16_t* text, int exact) const;
    const PortInfo* byNumber(int number) const;

    // The merge rules for one candidate; sources reach it through EnumPort.
    void insertPortInfo(const PortCandidate& candidate);

private:
    void log(std::u16string_view text);
    int numberOf(const PortCandidate& candidate);

    std::vector<std::unique_ptr<PortSource>> sources_;
    Probe probe_;
    std::shared_ptr<PortHolderScan> holders_;  // the system probe's; null with an injected one
    PortNumbering numbering_;
    std::vector<PortInfo> ports_;
    std::vector<HeldPort> heldPorts_;
    bool systemSources_ = false;
    int probeFlag_ = 0;
    LogSink* log_ = nullptr;
};

// The system's sources in discovery order: udev, then those added with
// addPortSource in the order they were added.
std::vector<std::unique_ptr<PortSource>> systemPortSources();

} // namespace korven::link
