#pragma once
// The system's tty devices as udev knows them: model, vendor, USB interface
// and by-id link make the names a user recognises, e.g.
// "QlxModem AT Port (ttyUSB2)".
#include <string>
#include <string_view>

#include "link/PortSource.h"

namespace korven::link {

class UdevPortSource final : public PortSource {
public:
    std::u16string beginLine() const override { return u"udev begin."; }
    std::u16string endLine() const override { return u"udev end."; }
    void enumerate(const Insert& insert, const Report& report) override;
};

// What udev tells of one tty device (UTF-8, any field may be empty).
struct UdevTtyFacts {
    std::string devnode;    // /dev/ttyUSB2
    std::string sysname;    // ttyUSB2
    std::string model;      // QlxModem
    std::string vendor;     // Qlx
    std::string interface;  // AT Port (the USB interface's own name)
    std::string byIdLink;   // /dev/serial/by-id/usb-Qlx_QlxModem-if02-port0
    std::string driver;     // option, cdc_acm, ...
};

// Pure: how a tty device becomes a discovery candidate. CDC-ACM devices
// are the modem class of USB and are reported as modems.
PortCandidate candidateFromUdev(const UdevTtyFacts& facts);

} // namespace korven::link
