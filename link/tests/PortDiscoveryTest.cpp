// Discovery's merge rules with injected sources, and the exclusive probe.
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/PortEnumerator.h"
#include "link/PortInfoRules.h"
#include "link/PortProbe.h"
#include "link/SimCardRegistrySource.h"
#include "link/UdevPortSource.h"
#include "link/tests/FakeDiscovery.h"

namespace korven::link {
namespace {

using test::ListSource;
using test::RecordingLog;
using test::port;

struct Discovery {
    RecordingLog log;
    std::vector<std::u16string> probed;
    std::map<std::u16string, int> probeErrors;
    std::unique_ptr<CPortEnumerator> enumerator;

    Discovery(std::vector<PortCandidate> first, std::vector<PortCandidate> second = {}) {
        std::vector<std::unique_ptr<PortSource>> sources;
        sources.push_back(std::make_unique<ListSource>(u"First", std::move(first)));
        sources.push_back(std::make_unique<ListSource>(u"Second", std::move(second)));
        enumerator = std::make_unique<CPortEnumerator>(std::move(sources), [this](std::u16string_view path) {
            probed.emplace_back(path);
            auto it = probeErrors.find(std::u16string(path));
            return it == probeErrors.end() ? 0 : it->second;
        });
        enumerator->setLogWriter(&log);
    }
    int run(int probe = 0) {
        int count = -1;
        const PortInfo* first = nullptr;
        EXPECT_EQ(enumerator->EnumPort(&first, &count, probe), 0);
        EXPECT_EQ(first, count ? enumerator->ports().data() : nullptr);
        return count;
    }
    const PortInfo& at(std::size_t i) const { return enumerator->ports().at(i); }
};

TEST(PortInfoRules, NumberBehindPrefix) {
    struct Row { std::u16string text, prefix; int expected; };
    const std::vector<Row> rows = {
        {u"COM12", u"COM", 12}, {u"COM7x", u"COM", 7}, {u"COM 3", u"COM", 3}, {u"COM", u"COM", 0},
        {u"xCOM5", u"COM", 0},  {u"", u"COM", 0},       {u"(COM5) USB", u"(COM", 5},
        {u"USB Serial Port (COM5)", u"(COM", 0},         {u"COM99999999999", u"COM", 2147483647},
    };
    for (const auto& row : rows)
        EXPECT_EQ(numberBehindPrefix(row.text, row.prefix), row.expected) << std::string(row.text.begin(), row.text.end());
}

TEST(PortInfoRules, ModemNameDecoration) {
    const std::u16string forty(40, u'M');
    struct Row { std::u16string friendly, port, expected; };
    const std::vector<Row> rows = {
        {u"XYZ Modem", u"COM7", u"XYZ Modem(COM7)"},
        // 2*4 + 2*40 + 4 > 62: cut to at most 52 - 8 = 44, so all 40 stay.
        {forty, u"COM3", forty + u"...(COM3)"},
        // 2*4 + 2*50 + 4 > 62: cut to 44 characters.
        {std::u16string(50, u'N'), u"COM3", std::u16string(44, u'N') + u"...(COM3)"},
        // 2*12 + 2*17 + 4 == 62: fits, no cut.
        {std::u16string(17, u'A'), u"/dev/ttyACM0", std::u16string(17, u'A') + u"(/dev/ttyACM0)"},
        {std::u16string(18, u'A'), u"/dev/ttyACM0", std::u16string(18, u'A') + u"...(/dev/ttyACM0)"},
        // 52 - 2*26 == 0: no decoration at all.
        {u"Modem", std::u16string(26, u'p'), u"Modem"},
    };
    for (const auto& row : rows) EXPECT_EQ(decorateModemName(row.friendly, row.port), row.expected);
}

TEST(PortEnumerator, DuplicateKeepsTheFirstSourcesNames) {
    Discovery d({port(u"COM3", u"Card AT Port", kPortSerial, u"first description")},
                {port(u"COM3", u"COM3"), port(u"COM12", u"COM12")});
    ASSERT_EQ(d.run(), 2);
    EXPECT_EQ(portInfoText(d.at(0).FriendlyName), u"Card AT Port");
    EXPECT_EQ(portInfoText(d.at(0).Description), u"first description");
    EXPECT_EQ(d.at(1).number, 12);
    EXPECT_EQ(portInfoText(d.at(1).PortName), u"COM12");
    EXPECT_EQ(portInfoText(d.at(1).FriendlyName), u"COM12");
    EXPECT_TRUE(d.log.has(u"Port [COM3] is already exist."));
    EXPECT_TRUE(d.log.has(u"InsertPortInfo: [PortName]: COM3 not added"));
}

TEST(PortEnumerator, NumbersAndEmptyNames) {
    Discovery d({
        port(u"", u"USB Serial Port (COM5)"),      // "(COMn)" only counts at the start
        port(u"", u"(COM6) Adapter"),              // ... where it does
        port(u"", u"(COM8) Modem", kPortModem),    // and only for ports
        port(u"COM9", u""),                        // empty friendly name
    });
    ASSERT_EQ(d.run(), 2);
    EXPECT_EQ(d.at(0).number, 6);
    EXPECT_EQ(portInfoText(d.at(0).PortName), u"COM6");
    EXPECT_EQ(portInfoText(d.at(1).FriendlyName), u"COM9");
    EXPECT_EQ(std::count(d.log.lines.begin(), d.log.lines.end(), u"InsertPortInfo: port num is zero."), 2);
    EXPECT_TRUE(d.log.has(u"InsertPortInfo: [PortName]: COM9 [FriendlyName]:   [PortType]: Port"));
}

TEST(PortEnumerator, ModemWithFortyCharacterName) {
    const std::u16string forty = u"ABCDEFGHIJ0123456789abcdefghij0123456789";
    Discovery d({port(u"COM3", forty, kPortModem)});
    ASSERT_EQ(d.run(), 1);
    EXPECT_EQ(portInfoText(d.at(0).FriendlyName), forty + u"...(COM3)");
    EXPECT_EQ(d.at(0).PortType, kPortModem);
    EXPECT_TRUE(d.log.has(u"InsertPortInfo: [PortName]: COM3 [FriendlyName]: " + forty + u" [PortType]: Modem"));
}

TEST(PortEnumerator, FindByFriendlyName) {
    Discovery d({port(u"COM7", u"XYZ Modem", kPortModem), port(u"COM2", u"QlxModem AT Port (ttyUSB2)")});
    d.run();
    struct Row { const char16_t* text; int exact; int expected; };
    const std::vector<Row> rows = {
        {u"Modem", 0, 7},           {u"QlxModem", 0, 2},  {u"XYZ Modem(COM7)", 1, 7},
        {u"XYZ Modem", 1, 0},       {u"absent", 0, 0},    {nullptr, 0, 0},
        {u"", 0, 7},                // an empty text is contained in every name
    };
    for (const auto& row : rows) EXPECT_EQ(d.enumerator->findByFriendlyName(row.text, row.exact), row.expected);
}

TEST(PortEnumerator, ProbeRefusesPortsThatDoNotOpen) {
    Discovery d({port(u"/dev/ttyUSB0", u"Busy (ttyUSB0)"), port(u"/dev/ttyUSB1", u"Free (ttyUSB1)")});
    d.probeErrors[u"/dev/ttyUSB0"] = EBUSY;
    ASSERT_EQ(d.run(0), 2);  // without the probe flag nothing is opened
    EXPECT_TRUE(d.probed.empty());
    ASSERT_EQ(d.run(1), 1);
    EXPECT_EQ(portInfoText(d.at(0).PortName), u"/dev/ttyUSB1");
    EXPECT_TRUE(d.log.has(u"open port [COM1] failed, ErrorCode:0x10"));
    EXPECT_TRUE(d.log.has(u"InsertPortInfo: [PortName]: /dev/ttyUSB0 not added"));
}

TEST(PortEnumerator, DevicePathsKeepTheirNumbersAcrossRuns) {
    Discovery d({port(u"/dev/ttyUSB5", u"A"), port(u"/dev/ttyUSB2", u"B")}, {port(u"/dev/ttyUSB5", u"again")});
    d.run();
    ASSERT_EQ(d.enumerator->ports().size(), 2u);
    EXPECT_EQ(d.at(0).number, 1);
    EXPECT_EQ(d.at(1).number, 2);
    EXPECT_TRUE(d.log.has(u"Port [COM1] is already exist."));
    d.run();
    EXPECT_EQ(d.at(0).number, 1);
    EXPECT_EQ(d.at(1).number, 2);
}

TEST(PortEnumerator, ReportLinesInOrder) {
    Discovery d({port(u"COM4", u"Card")}, {});
    d.run();
    const std::vector<std::u16string> expected = {
        u"EnumPort begin.", u"First begin.",
        u"InsertPortInfo: [PortName]: COM4 [FriendlyName]: Card [PortType]: Port",
        u"InsertPortInfo: [PortName]: COM4 added", u"First end.", u"Second begin.", u"Second end.",
        u"EnumPort end, total num 1.",
    };
    EXPECT_EQ(d.log.lines, expected);
}

TEST(PortEnumerator, PathThatWouldBeCutIsRefused) {
    const std::u16string longPath = u"/dev/serial/by-id/" + std::u16string(60, u'x');
    Discovery d({port(longPath, u"Long")});
    EXPECT_EQ(d.run(), 0);
    EXPECT_TRUE(d.log.has(u"InsertPortInfo: [PortName]: " + longPath + u" not added"));
}

TEST(PortSources, NamesOfUdevAndRegistryPorts) {
    UdevTtyFacts usb{"/dev/ttyUSB2", "ttyUSB2", "QlxModem", "Qlx", "AT Port", "", "option"};
    PortCandidate c = candidateFromUdev(usb);
    EXPECT_EQ(c.portName, u"/dev/ttyUSB2");
    EXPECT_EQ(c.friendlyName, u"QlxModem AT Port (ttyUSB2)");
    EXPECT_EQ(c.description, u"Qlx QlxModem");
    EXPECT_EQ(c.portType, kPortSerial);

    UdevTtyFacts acm{"/dev/ttyACM0", "ttyACM0", "Phone", "", "", "/dev/serial/by-id/usb-Phone-if00", "cdc_acm"};
    EXPECT_EQ(candidateFromUdev(acm).portType, kPortModem);
    EXPECT_EQ(candidateFromUdev(acm).friendlyName, u"Phone");  // the merge rules add the port

    UdevTtyFacts bare{"/dev/ttyUSB0", "ttyUSB0", "", "", "", "/dev/serial/by-id/usb-FTDI_X-if00-port0", "ftdi_sio"};
    EXPECT_EQ(candidateFromUdev(bare).friendlyName, u"usb-FTDI_X-if00-port0 (ttyUSB0)");

    EXPECT_EQ(simCardFriendlyName("QlxModem AT Port", "/dev/pts/4"), u"QlxModem AT Port (pts/4)");
}

TEST(PortProbe, OnlyTerminalsPass) {
    const auto file = std::filesystem::temp_directory_path() / ("korven-probe-" + std::to_string(::getpid()));
    { std::ofstream(file) << "keep"; }
    EXPECT_EQ(probePortExclusive(file.string()), ENOTTY);
    EXPECT_EQ(std::filesystem::file_size(file), 4u);  // never opened for writing
    std::filesystem::remove(file);
    EXPECT_EQ(probePortExclusive("/dev/null"), ENOTTY);
    EXPECT_EQ(probePortExclusive("/nonexistent/tty"), ENOENT);

    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    EXPECT_EQ(probePortExclusive(name), 0);
    // The probe gives exclusive access back: whoever opens next is not locked out.
    const int again = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(again, 0);
    int exclusive = -1;
    ASSERT_EQ(::ioctl(again, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(again);
    ::close(master);
}

} // namespace
} // namespace korven::link
