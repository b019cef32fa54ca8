/*
 * Keeps one small JSON file per card process in a private folder, so that other processes of the
 * same user can find the running cards. registryFolder creates and checks the folder, and both the
 * writer and the reader go through it first. The writer names its file by pid and publishes it
 * with a rename; the reader parses what it finds and drops entries whose process is gone. A file
 * left behind by a killed process is skipped on reading, not deleted. The functions share no state
 * in memory, just the folder.
 */
#include "cardsim/Registry.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/RuntimeFolder.h"

namespace korven::cardsim {
namespace fs = std::filesystem;

namespace {

// A folder we trust: a real directory (not a symlink), ours, closed to others.
bool checkPrivateFolder(const fs::path& folder, std::string* why) {
    // EEXIST is the normal case after the first run; the checks below then decide whether the
    // existing folder will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat looks at the link itself, so a symlink to a good directory fails the S_ISDIR test
    // below.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (why) *why = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (why) *why = folder.string() + " is not a directory";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        if (why) *why = folder.string() + " is not owned by the user";
        return false;
    }
    // Mode 0700 gives 0 here and passes; 0750 gives 050 and is refused. The mode is not repaired.
    if ((st.st_mode & 077) != 0) {
        if (why) *why = folder.string() + " is open to group or others";
        return false;
    }
    return true;
}

// Signal 0 sends nothing and just tests for existence; EPERM means the process exists under
// another user. kill takes zero and negative pids as process groups, so they are ruled out first.
bool processAlive(int pid) {
    if (pid <= 0) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::optional<fs::path> registryFolder(std::string* why) {
    auto runtime = platform::runtimeFolder();
    if (!runtime) {
        if (why) *why = "no private runtime folder (XDG_RUNTIME_DIR or /tmp/korven-<uid>)";
        return std::nullopt;
    }
    fs::path folder = *runtime / "korven-cardsim";
    if (!checkPrivateFolder(folder, why)) return std::nullopt;
    return folder;
}

std::optional<SimulatedCardEntry> parseRegistryEntry(const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto device = doc.find("device");
    auto name = doc.find("friendlyName");
    if (device == doc.end() || !device->is_string() || name == doc.end() || !name->is_string()) return std::nullopt;
    SimulatedCardEntry entry;
    entry.device = device->get<std::string>();
    entry.friendlyName = name->get<std::string>();
    if (entry.device.empty() || entry.device.front() != '/') return std::nullopt;
    // A missing pid leaves 0, which processAlive counts as dead, so readSimulatedCards skips such
    // an entry.
    if (auto pid = doc.find("pid"); pid != doc.end() && pid->is_number_integer()) entry.pid = pid->get<int>();
    if (auto control = doc.find("control"); control != doc.end() && control->is_string())
        entry.control = control->get<std::string>();
    return entry;
}

std::string formatRegistryEntry(const SimulatedCardEntry& entry) {
    nlohmann::json doc = {{"device", entry.device},
                          {"friendlyName", entry.friendlyName},
                          {"pid", entry.pid},
                          {"control", entry.control}};
    return doc.dump(2) + "\n";
}

std::vector<SimulatedCardEntry> readSimulatedCards(std::vector<std::string>* skipped) {
    std::vector<SimulatedCardEntry> cards;
    std::string why;
    auto folder = registryFolder(&why);
    if (!folder) {
        if (skipped) skipped->push_back("registry refused: " + why);
        return cards;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    // An entry still being written ends in .json.tmp, so its extension is .tmp and it is passed
    // over.
    for (const auto& item : fs::directory_iterator(*folder, ec))
        if (item.path().extension() == ".json") files.push_back(item.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // O_NOFOLLOW: a planted symlink is not followed even inside our folder.
        int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        // fstat on the open descriptor checks the very file that is read below, whatever happens
        // to the path meanwhile. O_NONBLOCK keeps the open from waiting on a FIFO, which S_ISREG
        // then rejects.
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_size > 64 * 1024) {
            if (fd >= 0) ::close(fd);
            if (skipped) skipped->push_back(file.string() + ": not a regular file of the user");
            continue;
        }
        std::string text(static_cast<size_t>(st.st_size), '\0');
        ssize_t got = ::read(fd, text.data(), text.size());
        ::close(fd);
        if (got < 0) continue;
        // The file may have shrunk since fstat; without the cut, leftover zero bytes would spoil
        // the parse.
        text.resize(static_cast<size_t>(got));
        auto entry = parseRegistryEntry(text);
        if (!entry) {
            if (skipped) skipped->push_back(file.string() + ": not a valid entry");
            continue;
        }
        if (!processAlive(entry->pid)) {
            if (skipped) skipped->push_back(file.string() + ": owner process is gone");
            continue;
        }
        cards.push_back(std::move(*entry));
    }
    return cards;
}

std::optional<fs::path> registerSimulatedCard(const SimulatedCardEntry& entry, std::string* why) {
    auto folder = registryFolder(why);
    if (!folder) return std::nullopt;
    fs::path file = *folder / ("card-" + std::to_string(entry.pid) + ".json");
    fs::path temp = *folder / ("card-" + std::to_string(entry.pid) + ".json.tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = temp.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text = formatRegistryEntry(entry);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first in the expression so that the descriptor is released even after a short
    // write.
    ok = ::close(fd) == 0 && ok;
    // A failed write stops before the rename, so an incomplete file is not published. The rename
    // replaces an older entry of the same pid in one step.
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        if (why) *why = file.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return file;
}

void unregisterSimulatedCard(const fs::path& entryFile) {
    if (!entryFile.empty()) ::unlink(entryFile.c_str());
}

} // namespace korven::cardsim
