// Discovery's merge rules with injected sources, and the exclusive probe.
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <pty.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/PortEnumerator.h"
#include "link/PortHolders.h"
#include "link/PortInfoRules.h"
#include "link/PortProbe.h"
#include "link/UdevPortSource.h"
#include "link/tests/FakeDiscovery.h"

namespace korven::link {
namespace {

using test::ListSource;
using test::RecordingLog;
using test::port;

// Tests discovery from its text rules up to finding the process behind a busy port. The enumerator
// tests feed two fixed lists through a real CPortEnumerator with a fake probe, then read the
// merged list, the lookups and the log. The probe test opens a real pseudo-terminal. The holder
// tests mostly search an invented /proc tree and lock folder, and two of them fork children that
// open the port for real. Those children report through a pipe, so that the search starts only
// once the port is held.
struct Discovery {
    RecordingLog log;
    std::vector<std::u16string> probed;
    std::map<std::u16string, ProbeResult> probeResults;
    std::unique_ptr<CPortEnumerator> enumerator;

    // The probe lambda keeps this, so a Discovery must stay where it was built. The order of the
    // sources matters: First is asked before Second and wins on a duplicate.
    Discovery(std::vector<PortCandidate> first, std::vector<PortCandidate> second = {}) {
        std::vector<std::unique_ptr<PortSource>> sources;
        sources.push_back(std::make_unique<ListSource>(u"First", std::move(first)));
        sources.push_back(std::make_unique<ListSource>(u"Second", std::move(second)));
        enumerator = std::make_unique<CPortEnumerator>(std::move(sources), [this](std::u16string_view path) {
            probed.emplace_back(path);
            auto it = probeResults.find(std::u16string(path));
            return it == probeResults.end() ? ProbeResult() : it->second;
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

// The prefix must stand at the very start. Blanks before the digits are skipped, the number ends
// at the first character that is no digit, no digits give 0, and a value too large for int is held
// at the largest int.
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

// Lengths count double here: with port length p and name length n the plain form holds while 2p +
// 2n + 4 is at most 62. Beyond that the name is cut to at most 52 - 2p characters and gets dots.
// For 18 letters and the 12-character path, 24 + 36 + 4 = 64 is too much; the limit of 28 cuts
// nothing, yet the dots are added.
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
    // Three candidates give two ports: the second COM3 is dropped whole, and its name does not
    // replace the first one's.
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
    // An empty friendly name is replaced by the port name. The log line below still shows it
    // empty, as the source gave it.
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

// The result is a port number, 0 for none, and the first match in list order wins: Modem is part
// of both names, but COM7 comes first. An exact search compares the decorated name, so the bare
// XYZ Modem finds nothing.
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
    d.probeResults[u"/dev/ttyUSB0"] = EBUSY;
    ASSERT_EQ(d.run(0), 2);  // without the probe flag nothing is opened
    EXPECT_TRUE(d.probed.empty());
    ASSERT_EQ(d.run(1), 1);
    EXPECT_EQ(portInfoText(d.at(0).PortName), u"/dev/ttyUSB1");
    // 0x10 is 16, the value of EBUSY on Linux. COM1 is the number that the first device path was
    // given, not part of its name.
    EXPECT_TRUE(d.log.has(u"open port [COM1] failed, ErrorCode:0x10"));
    EXPECT_TRUE(d.log.has(u"InsertPortInfo: [PortName]: /dev/ttyUSB0 not added"));
}

// A device path is numbered by the order in which it is met, not by its digits: ttyUSB5 becomes 1
// and ttyUSB2 becomes 2. The duplicate from the second source gets number 1 as well, which is why
// the log calls it COM1.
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
    // 18 + 60 = 78 characters. A shortened path would no longer lead to the device, so the port is
    // left out instead of being stored cut.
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

}

TEST(PortProbe, OnlyTerminalsPass) {
    const auto file = std::filesystem::temp_directory_path() / ("korven-probe-" + std::to_string(::getpid()));
    { std::ofstream(file) << "keep"; }
    // A plain file can be opened, so it must be turned away for not being a terminal, and its four
    // bytes must still be there.
    EXPECT_EQ(probePortExclusive(file.string()).error, ENOTTY);
    EXPECT_EQ(std::filesystem::file_size(file), 4u);  // never opened for writing
    std::filesystem::remove(file);
    EXPECT_EQ(probePortExclusive("/dev/null").error, ENOTTY);
    EXPECT_EQ(probePortExclusive("/nonexistent/tty").error, ENOENT);
    // The user's own terminal is never a card, whatever a registry says.
    EXPECT_EQ(probePortExclusive("/dev/tty").error, EPERM);

    // The master stays open through the test, since the slave's name is gone once the master
    // closes. The slave is closed so that the probe is alone on the port.
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    EXPECT_EQ(probePortExclusive(name).error, 0);
    // The probe gives exclusive access back: whoever opens next is not locked out.
    const int again = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(again, 0);
    int exclusive = -1;
    ASSERT_EQ(::ioctl(again, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);

    // Another holder's exclusive flag: refused, and the flag stays set (root
    // opens such a port anyway, so the probe must not clear it).
    ASSERT_EQ(::ioctl(again, TIOCEXCL), 0);
    EXPECT_EQ(probePortExclusive(name).error, EBUSY);
    // Asked again because EBUSY alone would not show whether the probe had cleared the flag on its
    // way. The variable still holds 0 here, so the 1 must come from this call.
    ASSERT_EQ(::ioctl(again, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ::close(again);
    ::close(master);
}

TEST(PortHolders, LockFileNamesAndContents) {
    EXPECT_EQ(lockFileName("/dev/ttyUSB2"), "LCK..ttyUSB2");
    // A slash cannot be part of a file name, so the one inside pts/4 becomes an underscore.
    EXPECT_EQ(lockFileName("/dev/pts/4"), "LCK..pts_4");
    struct Row {
        const char* name;
        std::string content;
        std::optional<int> pid;
    };
    // A lock file may hold the id as the raw bytes of an int. The row 81x with its newline is four
    // bytes long too, yet must not be taken for such a number. Too many digits give no id here,
    // where numberBehindPrefix would hold at the largest int.
    const std::int32_t binary = 812;
    const std::vector<Row> rows = {
        {"fhsAscii", "       812\n", 812},
        {"bareAscii", "812", 812},
        {"asciiThenName", "  812 minicom root\n", 812},
        {"binaryInt", std::string(reinterpret_cast<const char*>(&binary), 4), 812},
        {"empty", "", std::nullopt},
        {"text", "locked\n", std::nullopt},
        {"zero", "0\n", std::nullopt},
        {"digitsThenJunk", "81x\n", std::nullopt},
        {"overflow", "99999999999\n", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(lockFilePid(row.content), row.pid) << row.name;
}

// A /proc and a lock folder of our own making around a real pseudo-terminal.
struct HolderTree : ::testing::Test {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("korven-holders-" + std::to_string(::getpid()));
    HolderSearch where{root / "proc", {root / "lock"}, 1};
    int master = -1, slave = -1;
    std::string device;
    unsigned index = 0;

    void SetUp() override {
        std::filesystem::create_directories(root / "lock");
        char name[128];
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        device = name;
        // The digits behind the last slash, as 7 for /dev/pts/7. They go into the fdinfo of a
        // master and tie it to this device.
        index = static_cast<unsigned>(std::stoul(device.substr(device.rfind('/') + 1)));
    }
    void TearDown() override {
        ::close(slave);
        ::close(master);
        std::filesystem::remove_all(root);
    }
    // Builds the entry of one invented process. Descriptors start at 3, as 0 to 2 are the standard
    // streams; the links need not lead to anything that exists.
    void process(int pid, const std::string& comm, const std::vector<std::string>& fds) {
        const auto dir = root / "proc" / std::to_string(pid);
        std::filesystem::create_directories(dir / "fd");
        std::filesystem::create_directories(dir / "fdinfo");
        std::ofstream(dir / "comm") << comm << "\n";
        for (std::size_t i = 0; i < fds.size(); ++i) {
            std::filesystem::create_symlink(fds[i], dir / "fd" / std::to_string(i + 3));
            // The link of a master is /dev/ptmx whichever terminal it serves. The tty-index line
            // tells which one, so that the device's own side can be told from a program using the
            // port.
            std::ofstream(dir / "fdinfo" / std::to_string(i + 3))
                << "pos:\t0\nflags:\t02\n" << (fds[i] == "/dev/ptmx" ? "tty-index:\t" + std::to_string(index) + "\n" : "");
        }
    }
};

TEST_F(HolderTree, AProgramWithThePortOpenIsItsHolder) {
    process(700, "bash", {"/dev/null"});
    EXPECT_FALSE(findPortHolder(device, where));
    process(812, "ModemManager", {"/dev/null", device});
    const auto holder = findPortHolder(device, where);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, 812);
    EXPECT_EQ(holderText("/dev/ttyUSB2", *holder), "/dev/ttyUSB2 is used by ModemManager (pid 812)");
}

TEST_F(HolderTree, TheMasterSideOfAPseudoTerminalIsTheDeviceNotAHolder) {
    // The process also has the slave open, which alone would make it the holder. Having the master
    // of the same terminal outweighs that.
    process(900, "korven-cardsim", {"/dev/ptmx", device});
    EXPECT_FALSE(findPortHolder(device, where));
}

// One scan answers for every port of a discovery: a program that is the
// master side of one pseudo-terminal still holds another, and what opened
// a port after the scan is seen once the scan is forgotten.
TEST_F(HolderTree, OneScanAnswersForEveryPortAndForgetLooksAgain) {
    int otherMaster = -1, otherSlave = -1;
    char otherName[128];
    ASSERT_EQ(::openpty(&otherMaster, &otherSlave, otherName, nullptr, nullptr), 0);
    const std::string other = otherName;
    // The ptmx entry has the index of device, not of other. So process 900 is the far side of the
    // first terminal and an ordinary holder of the second.
    process(900, "korven-cardsim", {"/dev/ptmx", device, other});
    PortHolderScan scan(where);
    EXPECT_FALSE(scan.find(device));
    const auto holder = scan.find(other);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, 900);

    process(950, "minicom", {device});
    EXPECT_FALSE(scan.find(device)) << "the scan is the one taken before";
    scan.forget();
    const auto later = scan.find(device);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->program, "minicom");
    ::close(otherSlave);
    ::close(otherMaster);
}

TEST_F(HolderTree, ALiveLockFileOwnerHoldsThePortAStaleOneDoesNot) {
    std::ofstream(root / "lock" / lockFileName(device)) << "      4242\n";
    EXPECT_FALSE(findPortHolder(device, where));  // no process 4242
    // No open descriptors are listed, so the lock file alone makes this process the holder.
    process(4242, "minicom", {});
    const auto holder = findPortHolder(device, where);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->program, "minicom");
}

TEST_F(HolderTree, ARealProcessHoldingTheSlaveIsFound) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(master);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        (void)!::write(ready[1], fd >= 0 ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    // Real /proc: we hold the master (the device side) and are skipped.
    const auto holder = findPortHolder(device, HolderSearch{"/proc", {}, -1});
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, child);
    const std::string name = holderText(device, *holder);
    // The program name is taken from the result, as the child is a fork and has the name of the
    // test program.
    EXPECT_EQ(name, device + " is used by " + holder->program + " (pid " + std::to_string(child) + ")");
    // This process still has both sides open, but without the exclusive flag that does not stop a
    // probe.
    EXPECT_EQ(probePortExclusive(device).error, 0) << "the child is gone";
}

// A user without the right to override the exclusive flag (root without
// CAP_SYS_ADMIN stands in for a normal user) is refused at open; the
// message still names the program that holds the port.
TEST_F(HolderTree, AnExclusiveHolderIsNamedAlsoWhereOpenIsRefused) {
    ::close(slave);
    // TearDown closes it again; with -1 that call merely fails instead of hitting a number that
    // was reused since.
    slave = -1;
    int ready[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(master);  // else it would be the device's own side
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        (void)!::write(ready[1], fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    // A process of its own, because the right it gives up would otherwise be missing from the test
    // program too.
    const pid_t prober = ::fork();
    ASSERT_GE(prober, 0);
    if (prober == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2] = {};
        ::syscall(SYS_capget, &header, caps);
        // CAP_SYS_ADMIN is 21, so its bit is in the first block of 32. Only the effective set is
        // changed, and the right to override the exclusive flag goes with it.
        caps[0].effective &= ~(1U << CAP_SYS_ADMIN);
        ::syscall(SYS_capset, &header, caps);
        const ProbeResult result = probePortExclusive(device);
        const std::string text = std::to_string(result.error) + " " + result.why;
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::waitpid(prober, nullptr, 0);
    ::close(report[1]);
    char buffer[512] = {};
    const ssize_t n = ::read(report[0], buffer, sizeof buffer - 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    for (int fd : {ready[0], ready[1], report[0]}) ::close(fd);
    ASSERT_GT(n, 0);
    // The program name is left open, since it is that of the test program; the process is checked
    // by its id below.
    const std::string expected = std::to_string(EBUSY) + " " + device + " is used by ";
    EXPECT_EQ(std::string(buffer).substr(0, expected.size()), expected) << buffer;
    EXPECT_NE(std::string(buffer).find("(pid " + std::to_string(holder) + ")"), std::string::npos) << buffer;
}

TEST(PortEnumerator, HeldPortIsLeftOutAndNamedWithItsHolder) {
    Discovery d({port(u"/dev/ttyUSB2", u"QlxModem AT Port (ttyUSB2)"), port(u"/dev/ttyUSB3", u"Other (ttyUSB3)")});
    d.probeResults[u"/dev/ttyUSB2"] = ProbeResult(EBUSY, "/dev/ttyUSB2 is used by ModemManager (pid 812)",
                                                  PortHolder{812, "ModemManager"});
    ASSERT_EQ(d.run(1), 1);
    EXPECT_TRUE(d.log.has(u"/dev/ttyUSB2 is used by ModemManager (pid 812)"));
    // A held port is not in the list, but it can still be looked up by name, so a caller can say
    // who has it.
    const auto* held = d.enumerator->findHeldByFriendlyName(u"QlxModem", 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text, u"/dev/ttyUSB2 is used by ModemManager (pid 812)");
    EXPECT_EQ(d.enumerator->findHeldByFriendlyName(u"Other", 0), nullptr);
    d.probeResults.clear();
    d.run(1);
    EXPECT_TRUE(d.enumerator->heldPorts().empty());  // each run starts afresh
}

} // namespace
} // namespace korven::link
