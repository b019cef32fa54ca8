// Writing and reading a message store file of 100,000 messages, 100,000
// phonebook entries and 10,000 memos, against writing and reading the same
// number of bytes plainly. Prints the times and the peak memory.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"

using namespace korven;

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's CPU time, which a busy machine disturbs less than the wall clock.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](timeval t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The same number of bytes written (and synced) and read back in one piece.
void plainBaseline(const std::filesystem::path& path, std::size_t bytes) {
    std::vector<char> buffer(bytes, 'x');
    auto t = std::chrono::steady_clock::now();
    double cpu = cpuMs();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t done = 0; done < bytes;) done += std::size_t(::write(fd, buffer.data() + done, bytes - done));
    ::fsync(fd);
    ::close(fd);
    std::printf("plain write %zu bytes: %.1f ms, cpu %.1f ms\n", bytes, msSince(t), cpuMs() - cpu);
    // Read into fresh memory, as the reader's records are.
    buffer = std::vector<char>();
    t = std::chrono::steady_clock::now();
    cpu = cpuMs();
    buffer.resize(bytes);
    fd = ::open(path.c_str(), O_RDONLY);
    for (std::size_t done = 0; done < bytes;) {
        ssize_t n = ::read(fd, buffer.data() + done, bytes - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    std::printf("plain read  %zu bytes: %.1f ms, cpu %.1f ms\n", bytes, msSince(t), cpuMs() - cpu);
    std::filesystem::remove(path);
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
        if (chain.size() == 3 || i % 2 == 0) {  // a mix of singles and long messages
            store::CInfoStore::linkParts(chain);
            chain.clear();
        }
    }
    for (int i = 0; i < entries; ++i) {
        PhonebookEntry e{};
        e.location = 1;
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
    std::printf("store built: peak memory %ld KiB\n", peakKiB());

    auto t = std::chrono::steady_clock::now();
    double cpu = cpuMs();
    store::FileResult written = store::writeMessageStore(&source, path);
    const double writeMs = msSince(t), writeCpu = cpuMs() - cpu;
    const std::size_t bytes = std::filesystem::file_size(path);
    std::printf("write .msf (%s): %zu bytes in %.1f ms, cpu %.1f ms; peak memory %ld KiB\n", written.ok ? "ok" : "FAILED",
                bytes, writeMs, writeCpu, peakKiB());

    store::CInfoStore copy;
    t = std::chrono::steady_clock::now();
    cpu = cpuMs();
    store::FileResult read = store::readMessageStore(&copy, path);
    copy.entry(0);  // the phonebook in order, as the window shows it
    const double readMs = msSince(t), readCpu = cpuMs() - cpu;
    std::printf("read  .msf (%s): %d messages, %d entries, %d memos in %.1f ms, cpu %.1f ms; peak memory %ld KiB\n",
                read.ok ? "ok" : "FAILED", copy.messageCount(), copy.entryCount(), copy.memoCount(), readMs, readCpu,
                peakKiB());
    std::filesystem::remove(path);
    plainBaseline(path, bytes);
    return written.ok && read.ok ? 0 : 1;
}
