/*
 * Lists the tty devices udev knows and turns the real ones into port candidates. enumerate() scans
 * the tty subsystem, drops virtual ttys by path and then whatever isRealPort refuses. factsOf
 * copies what udev tells of a device into plain strings, and candidateFromUdev builds the names
 * from those alone, without touching udev. If the context or the scan fails, the failure is
 * reported and nothing is inserted.
 */
#include "link/UdevPortSource.h"

#include <cstring>
#include <memory>
#include <string_view>

#include <libudev.h>

#include "platform/CodePage.h"

namespace korven::link {
namespace {

// One deleter serves all three handle types: the overload for the pointer's type picks the
// matching unref.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <class T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// udev returns null for a value it doesn't have, and a std::string must not be built from null.
std::string text(const char* value) { return value ? value : ""; }

// ID_MODEL and ID_VENDOR carry '_' for blanks.
std::string unescapeId(std::string value) {
    for (char& c : value)
        if (c == '_') c = ' ';
    return value;
}

std::string property(udev_device* device, const char* name) {
    return text(udev_device_get_property_value(device, name));
}

// The order of the list is the order of preference; with every value empty the result is empty.
std::string firstOf(std::initializer_list<std::string> values) {
    for (const auto& v : values)
        if (!v.empty()) return v;
    return {};
}

UdevTtyFacts factsOf(udev_device* device) {
    UdevTtyFacts facts;
    facts.devnode = text(udev_device_get_devnode(device));
    facts.sysname = text(udev_device_get_sysname(device));
    // Parent devices belong to the child they were asked from: they live as long as device does
    // and must not be unreferenced here. Both are null for a port that isn't on USB.
    udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
    // Properties come from udev's database; without udevd the USB device's
    // own attributes still give the names.
    facts.model = firstOf({property(device, "ID_MODEL_FROM_DATABASE"), unescapeId(property(device, "ID_MODEL")),
                           usbDevice ? text(udev_device_get_sysattr_value(usbDevice, "product")) : ""});
    facts.vendor = firstOf({property(device, "ID_VENDOR_FROM_DATABASE"), unescapeId(property(device, "ID_VENDOR")),
                            usbDevice ? text(udev_device_get_sysattr_value(usbDevice, "manufacturer")) : ""});
    facts.interface = usbInterface ? text(udev_device_get_sysattr_value(usbInterface, "interface")) : "";
    // The first by-id link in udev's list is kept; links in other folders are passed over.
    for (auto* link = udev_device_get_devlinks_list_entry(device); link; link = udev_list_entry_get_next(link)) {
        const std::string name = text(udev_list_entry_get_name(link));
        if (name.rfind("/dev/serial/by-id/", 0) == 0) {
            facts.byIdLink = name;
            break;
        }
    }
    // The driver is asked of the parent, as it is bound to the hardware device and not to the tty
    // node.
    udev_device* parent = udev_device_get_parent(device);
    facts.driver = parent ? text(udev_device_get_driver(parent)) : "";
    return facts;
}

// Virtual consoles and the pty master have no parent device; legacy 8250
// ports without hardware report type 0. Neither is a port anyone plugged in.
bool isRealPort(udev_device* device) {
    if (!udev_device_get_devnode(device) || !udev_device_get_parent(device)) return false;
    // Only a type that reads exactly "0" refuses the port; a device without the attribute passes.
    const char* type = udev_device_get_sysattr_value(device, "type");
    return !(type && std::strcmp(type, "0") == 0);
}

// Virtual consoles (tty0..tty63) and the other ttys under
// /sys/devices/virtual have no parent device, so isRealPort refuses them;
// telling them by their path spares udev reading each one's files.
bool isVirtualTty(std::string_view syspath) { return syspath.find("/devices/virtual/tty/") != std::string_view::npos; }

} // namespace

PortCandidate candidateFromUdev(const UdevTtyFacts& facts) {
    PortCandidate c;
    c.portName = platform::fromUtf8(facts.devnode);
    c.portType = facts.driver == "cdc_acm" ? kPortModem : kPortSerial;
    // Model "QlxModem", interface "AT Port" and sysname "ttyUSB2" give "QlxModem AT Port
    // (ttyUSB2)" with driver option, but "QlxModem AT Port" with cdc_acm.
    std::string name = facts.model;
    if (!facts.interface.empty()) name += (name.empty() ? "" : " ") + facts.interface;
    // With neither model nor interface, the last part of the by-id link serves as the name:
    // /dev/serial/by-id/usb-Qlx_QlxModem-if02-port0 gives "usb-Qlx_QlxModem-if02-port0".
    if (name.empty()) name = facts.byIdLink.empty() ? "Serial Port" : facts.byIdLink.substr(facts.byIdLink.rfind('/') + 1);
    // Modems get their port appended by the merge rules instead.
    if (c.portType == kPortSerial && !facts.sysname.empty()) name += " (" + facts.sysname + ")";
    c.friendlyName = platform::fromUtf8(name);
    std::string description = facts.vendor;
    if (!facts.model.empty()) description += (description.empty() ? "" : " ") + facts.model;
    c.description = platform::fromUtf8(description);
    return c;
}

void UdevPortSource::enumerate(const Insert& insert, const Report& report) {
    UdevPtr<udev> context(udev_new());
    if (!context) {
        report(u"udev unavailable.");
        return;
    }
    UdevPtr<udev_enumerate> list(udev_enumerate_new(context.get()));
    if (!list || udev_enumerate_add_match_subsystem(list.get(), "tty") < 0 || udev_enumerate_scan_devices(list.get()) < 0) {
        report(u"EnumUdev tty failed.");
        return;
    }
    for (auto* item = udev_enumerate_get_list_entry(list.get()); item; item = udev_list_entry_get_next(item)) {
        const char* syspath = udev_list_entry_get_name(item);
        if (!syspath || isVirtualTty(syspath)) continue;
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), syspath));
        // A device unplugged between the scan and this lookup comes back null and is skipped; the
        // rest are still listed.
        if (!device || !isRealPort(device.get())) continue;
        insert(candidateFromUdev(factsOf(device.get())));
    }
}


} // namespace korven::link
