/*
 * Finds which other process has a character device, first from the open descriptors under /proc
 * and then from lock files. One walk over /proc records the character devices each process has
 * open and the pseudo-terminals it is master of; later questions are answered from that record
 * until forget() drops it. Devices are matched by number, lock files by name. The text helpers
 * build lock file names, read pids out of the files and word the answer for the user.
 */
#include "link/PortHolders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korven::link {
namespace {

namespace fs = std::filesystem;

// A lock file or comm is a few bytes; never read more than that.
constexpr std::size_t kSmallFileMax = 64;

// O_NONBLOCK keeps the open from waiting on a FIFO and O_NOFOLLOW refuses a link as the last path
// element. The type is then checked on the open descriptor, so it is that of the very file being
// read. Longer content is cut at 64 bytes.
std::optional<std::string> readSmall(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[kSmallFileMax];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n >= 0) text = std::string(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// The whole name must be a positive number, which passes 812 and rejects self or 12a.
std::optional<int> pidFromName(const std::string& name) {
    int pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

PortHolder holderOf(const fs::path& proc, int pid) {
    PortHolder holder{pid, {}};
    if (auto comm = readSmall(proc / std::to_string(pid) / "comm")) {
        while (!comm->empty() && (comm->back() == '\n' || comm->back() == '\0')) comm->pop_back();
        holder.program = *comm;
    }
    if (holder.program.empty()) holder.program = "pid " + std::to_string(pid);
    return holder;
}

// Unix98 pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143.
std::optional<unsigned> ptyIndex(dev_t rdev) {
    if (major(rdev) < 136 || major(rdev) > 143) return std::nullopt;
    // 256 minors per major: major 137, minor 3 is index 259.
    return (major(rdev) - 136) * 256 + minor(rdev);
}

// Device 5:2 is /dev/ptmx. These masters share one device number, so their index has to come from
// fdinfo.
bool isPtyMaster(const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(5, 2); }

// "tty-index:\t4" in the fdinfo of a pseudo-terminal master.
std::optional<unsigned> masterIndex(const fs::path& fdinfo) {
    std::ifstream info(fdinfo);
    std::string line;
    while (std::getline(info, line)) {
        if (!line.starts_with("tty-index:")) continue;
        const auto start = line.find_first_of("0123456789");
        unsigned index = 0;
        if (start == std::string::npos) return std::nullopt;
        std::from_chars(line.data() + start, line.data() + line.size(), index);
        return index;
    }
    return std::nullopt;
}

std::optional<PortHolder> lockedBy(const std::string& device, const HolderSearch& where, pid_t self) {
    const std::string name = lockFileName(device);
    for (const auto& folder : where.lockFolders) {
        const auto content = readSmall(folder / name);
        // An unreadable, malformed, stale or own lock only moves the search on to the next folder.
        if (!content) continue;
        const auto pid = lockFilePid(*content);
        // A lock whose owner is gone is stale and holds nothing.
        if (!pid || *pid == self || !fs::exists(where.proc / std::to_string(*pid))) continue;
        return holderOf(where.proc, *pid);
    }
    return std::nullopt;
}

} // namespace

std::string holderText(std::string_view device, const PortHolder& holder) {
    return std::string(device) + " is used by " + holder.program + " (pid " + std::to_string(holder.pid) + ")";
}

std::string lockFileName(std::string_view device) {
    if (device.starts_with("/dev/")) device.remove_prefix(5);
    std::string name(device);
    // A path outside /dev/ keeps its leading slash as an underscore: /tmp/x gives LCK.._tmp_x.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

std::optional<int> lockFilePid(std::string_view content) {
    std::size_t i = 0;
    while (i < content.size() && content[i] == ' ') ++i;
    std::size_t digits = i;
    while (digits < content.size() && std::isdigit(static_cast<unsigned char>(content[digits]))) ++digits;
    // Text is tried before binary, so the four bytes of 812 and a newline are read as digits.
    if (digits > i) {
        const bool rest = digits == content.size() || content[digits] == '\n' || content[digits] == ' ';
        if (!rest) return std::nullopt;
        int pid = 0;
        const auto [end, error] = std::from_chars(content.data() + i, content.data() + digits, pid);
        if (error != std::errc{} || end != content.data() + digits || pid <= 0) return std::nullopt;
        return pid;
    }
    if (content.size() == 4) {
        std::int32_t pid = 0;
        std::memcpy(&pid, content.data(), 4);  // written by the same machine, in its byte order
        if (pid > 0) return pid;
    }
    return std::nullopt;
}

// self_ is set from where_, which is declared first and so already initialised.
PortHolderScan::PortHolderScan(HolderSearch where)
    : where_(std::move(where)), self_(where_.self >= 0 ? where_.self : ::getpid()) {}

void PortHolderScan::forget() {
    scanned_ = false;
    processes_.clear();
}

void PortHolderScan::scan() {
    // Set before the walk, so a /proc that cannot be read is not tried again until forget().
    scanned_ = true;
    std::error_code ec;
    for (fs::directory_iterator process(where_.proc, ec), end; !ec && process != end; process.increment(ec)) {
        const auto pid = pidFromName(process->path().filename().string());
        // The probe asks while it has the port open itself; without this skip we would be named as
        // the holder.
        if (!pid || *pid == self_) continue;
        Process seen{*pid, {}, {}};
        // An error of its own per process: an unreadable fd folder ends only the inner loop, not
        // the walk.
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
             fd.increment(fdError)) {
            struct stat st {};
            // stat follows the link to the open file itself.
            if (::stat(fd->path().c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
            seen.devices.push_back(st.st_rdev);
            if (!isPtyMaster(st)) continue;
            if (auto index = masterIndex(process->path() / "fdinfo" / fd->path().filename()))
                seen.masters.push_back(*index);
        }
        if (!seen.devices.empty()) processes_.push_back(std::move(seen));
    }
}

std::optional<PortHolder> PortHolderScan::find(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
    if (!scanned_) scan();
    const std::optional<unsigned> pty = ptyIndex(st.st_rdev);
    for (const Process& p : processes_) {
        if (std::find(p.devices.begin(), p.devices.end(), st.st_rdev) == p.devices.end()) continue;
        // The program on the master side of a pseudo-terminal is the device
        // (the simulated card), not a competing client.
        if (pty && std::find(p.masters.begin(), p.masters.end(), *pty) != p.masters.end()) continue;
        // comm is read now, not during the scan; if the process has gone since, its pid stands in
        // for the name.
        return holderOf(where_.proc, p.pid);
    }
    return lockedBy(device, where_, self_);
}

std::optional<PortHolder> findPortHolder(const std::string& device, const HolderSearch& where) {
    return PortHolderScan(where).find(device);
}

} // namespace korven::link
