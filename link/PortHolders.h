#pragma once
// Which other program holds a serial port: one that has it open (its
// /proc/<pid>/fd links) or one that announced it with an FHS lock file
// LCK..<name> in /var/lock or /run/lock. Discovery skips a held port and
// names the holder, so the user reads who has the card instead of being
// told to plug it in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace korven::link {

struct PortHolder {
    int pid = 0;
    std::string program;  // /proc/<pid>/comm, or "pid <n>" when unreadable
};

// "/dev/ttyUSB2 is used by ModemManager (pid 812)"
std::string holderText(std::string_view device, const PortHolder& holder);

// "LCK..ttyUSB2" for /dev/ttyUSB2; "LCK..pts_4" for /dev/pts/4.
std::string lockFileName(std::string_view device);
// The pid in a lock file: ASCII decimal with blanks (FHS, "      812\n") or
// a 4-byte binary integer (older Kermit and UUCP locks).
std::optional<int> lockFilePid(std::string_view content);

// Where to look; the defaults are the system's, tests use a folder tree.
struct HolderSearch {
    std::filesystem::path proc = "/proc";
    std::vector<std::filesystem::path> lockFolders = {"/var/lock", "/run/lock"};
    pid_t self = -1;  // this process; -1: getpid()
};

// One look through /proc serving every port of a discovery: each process's
// open character devices and the pseudo-terminal masters among them, read
// at the first question and kept until forget().
class PortHolderScan {
public:
    explicit PortHolderScan(HolderSearch where = {});

    // The first other process that holds the character device at device
    // (compared by device number, so links and aliases match), then the
    // living owner of a lock file. Processes of other users whose fds
    // cannot be read are not seen; their lock files are. The program on the
    // master side of a pseudo-terminal is the device itself and holds
    // nothing.
    std::optional<PortHolder> find(const std::string& device);
    // The next question looks through /proc again.
    void forget();

private:
    struct Process {
        int pid = 0;
        std::vector<dev_t> devices;    // character devices it has open
        std::vector<unsigned> masters;  // indexes of the pseudo-terminals it is the master side of
    };
    void scan();

    HolderSearch where_;
    pid_t self_;
    bool scanned_ = false;
    std::vector<Process> processes_;  // in /proc's order, only those with a character device open
};

// The same question with a look of its own.
std::optional<PortHolder> findPortHolder(const std::string& device, const HolderSearch& where = {});

} // namespace korven::link
