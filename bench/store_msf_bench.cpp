// Writing and reading a message store file of 100,000 messages, 100,000
// phonebook entries and 10,000 memos, against a plain copy of the same
// bytes, in turns. Arguments: messages entries memos rounds [row label].
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"
#include "bench/SideBySide.h"

using namespace korven;

namespace {

// ru_maxrss is a high-water mark, in KiB on Linux, so it never falls: the figure printed in main
// also holds the first write of the store and the bytes read back.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The baseline: the .msf file's own bytes copied plainly, written (and
// synced, as the store's writer does) and read back into fresh memory.
double plainWrite(const std::filesystem::path& path, const std::vector<char>& bytes) {
    return bench::timed([&] {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // write may take fewer bytes than asked, so the loop goes on from done until the whole
        // vector is out.
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::fsync(fd);
        ::close(fd);
    });
}

double plainRead(const std::filesystem::path& path, std::size_t size) {
    return bench::timed([&] {
        // Allocated inside the timed call, so zeroing the buffer and faulting its pages in count
        // towards the baseline.
        std::vector<char> buffer(size);
        int fd = ::open(path.c_str(), O_RDONLY);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::read(fd, buffer.data() + done, size - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::close(fd);
    });
}

std::vector<char> fileBytes(const std::filesystem::path& path) {
    std::vector<char> bytes(std::filesystem::file_size(path));
    int fd = ::open(path.c_str(), O_RDONLY);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int memos = argc > 3 ? std::atoi(argv[3]) : 10000;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "korven-store-bench.msf";

    store::CInfoStore source;
    std::vector<StoredMessage*> chain;
    for (int i = 0; i < messages; ++i) {
        MessageEntry m{};
        m.location = 2;
        m.state = 1;
        m.index = std::uint32_t(i);
        store::setText(m.address, u"+8613800138000");
        store::setText(m.timestamp, u"24-05-17 09:30:00");
        store::setText(m.text, u"短消息正文 message body text, long enough to look like a real one.");
        chain.push_back(source.addMessage(m));
        // Message 0 is linked alone. After that an odd i leaves its message waiting in the chain
        // and the next even i links the two, so 1 and 2 become one long message, then 3 and 4.
        if (chain.size() == 3 || i % 2 == 0) {  // a mix of singles and long messages
            store::CInfoStore::linkParts(chain);
            chain.clear();
        }
    }
    for (int i = 0; i < entries; ++i) {
        PhonebookEntry e{};
        e.location = 1;
        // The letter repeats after 26 entries and the ideograph after 5000, so a whole name recurs
        // after 65000. Entry 27 ends in B and U+4E1B.
        std::u16string name = u"联系人" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(0x4E00 + i % 5000));
        store::setText(e.name, name);
        store::setText(e.mobile, u"13800138000");
        source.addEntry(e);
    }
    for (int i = 0; i < memos; ++i) {
        MemoEntry m{};
        m.location = 1;
        m.cycle = 1;
        store::setText(m.title, u"日程 memo");
        source.addMemo(m);
    }

    // This first, untimed write creates the file that fileBytes loads next; plainWrite then copies
    // those bytes in its rounds.
    bool ok = store::writeMessageStore(&source, path).ok;
    const std::vector<char> bytes = fileBytes(path);
    const std::filesystem::path plain = path.string() + ".plain";
    std::printf("store built: %zu bytes as .msf; peak memory %ld KiB\n", bytes.size(), peakKiB());

    const int rounds = argc > 4 ? std::atoi(argv[4]) : bench::kMinRounds;
    // The write stands before && ok so that it runs in each round even after a failure; the other
    // order would skip it and time nothing. The reads below need the files these rounds leave
    // behind.
    const auto writes = bench::alternate(
        rounds, [&] { return bench::timed([&] { ok = store::writeMessageStore(&source, path).ok && ok; }); },
        [&] { return plainWrite(plain, bytes); });
    const auto reads = bench::alternate(
        rounds,
        [&] {
            // A fresh store each round, built and destroyed outside the timed call, as is the
            // count check, so only the reading is measured.
            store::CInfoStore copy;
            const double s = bench::timed([&] { ok = store::readMessageStore(&copy, path).ok && ok; });
            ok = ok && copy.messageCount() == messages && copy.entryCount() == entries;
            return s;
        },
        [&] { return plainRead(plain, bytes.size()); });
    // Joined to the row names with no space between, so the argument must bring its own: " 10k"
    // gives "msf write 10k".
    const std::string label = argc > 5 ? argv[5] : "";
    bench::printRow("msf write" + label, ".msf write", "plain write", writes);
    bench::printRow("msf read" + label, ".msf read", "plain read", reads);
    std::filesystem::remove(path);
    std::filesystem::remove(plain);
    // The rows above are printed even after a failure; only this line and the exit status tell of
    // it.
    if (!ok) std::fprintf(stderr, "store_msf_bench: a write or read FAILED\n");
    return ok ? 0 : 1;
}
