// Inserting phonebook entries with Chinese and Latin names in random order
// into the information store, which keeps them sorted, against the floor of
// any store of them: copying the same records, unsorted, into fresh memory
// of the same kind (huge pages). Each side runs in a child process of its
// own, so its peak memory is its own: the entries are made one at a time,
// never held in an input array, by a generator cheap enough not to hide
// the store's cost. Arguments: count rounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/SideBySide.h"
#include "store/InfoStore.h"

using namespace korven;

namespace {

// The same sequence of entries for both sides; next() rewrites one entry.
class EntryMaker {
public:
    EntryMaker() { entry_.location = 1; }

    const PhonebookEntry& next() {
        static constexpr std::u16string_view chinese =
            u"张王李赵陈刘杨黄吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘";
        static constexpr std::u16string_view latin = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        char16_t name[12];
        std::size_t n = 0;
        std::uint64_t r = draw();
        if (r & 1) {
            const int length = 2 + int(r >> 1 & 1);
            r >>= 2;
            for (int k = 0; k < length; ++k, r >>= 8) name[n++] = chinese[(r & 0xFF) % chinese.size()];
        } else {
            const bool bracketed = (r >> 1 & 7) == 0;
            const int length = 4 + int((r >> 4) % 6);
            if (bracketed) name[n++] = u'(';
            r = draw();
            for (int k = 0; k < length; ++k, r >>= 6) name[n++] = latin[(r & 0x3F) % latin.size()];
            if (bracketed) name[n++] = u')';
        }
        // As setText leaves it, but writing only what the last name used.
        std::copy_n(name, n, entry_.name);
        std::fill(entry_.name + n, entry_.name + std::max(n, used_), u'\0');
        used_ = n;
        return entry_;
    }

private:
    // splitmix64: a fixed, fast sequence.
    std::uint64_t draw() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    PhonebookEntry entry_{};
    std::size_t used_ = 0;  // units of the name written last
    std::uint64_t state_ = 42;
};

struct ChildResult {
    double seconds = 0;
    double cpuSeconds = 0;  // the child's whole CPU time, user and system (page faults too)
    long peakKiB = 0;
};

// Runs work in a child; its time comes back through a pipe, its peak memory
// from wait4.
template <typename Work>
ChildResult inChild(Work work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const double s = work();
        (void)!::write(fds[1], &s, sizeof s);
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildResult r;
    (void)!::read(fds[0], &r.seconds, sizeof r.seconds);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.peakKiB = usage.ru_maxrss;
    r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return r;
}

// Both sides' figures of one kind.
struct Side {
    long peakKiB = 0;
    std::vector<double> cpu;

    double record(const ChildResult& r) {
        peakKiB = std::max(peakKiB, r.peakKiB);
        cpu.push_back(r.cpuSeconds);
        return r.seconds;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : bench::kMinRounds;
    const std::size_t recordBytes = std::size_t(count) * sizeof(PhonebookEntry);
    Side store, floor;
    const auto sides = bench::alternate(
        rounds,
        [&] {
            return store.record(inChild([count] {
                EntryMaker maker;
                store::CInfoStore infoStore;
                return bench::timed([&] {
                    for (int i = 0; i < count; ++i) infoStore.addEntry(maker.next());
                    // The store sorts what was added at the next look: one look is part of the work.
                    if (!infoStore.entry(0)) std::abort();
                });
            }));
        },
        [&] {
            return floor.record(inChild([count, recordBytes] {
                EntryMaker maker;
                return bench::timed([&] {
                    constexpr std::size_t kHugePage = std::size_t(2) << 20;
                    const std::size_t bytes = (recordBytes + kHugePage - 1) / kHugePage * kHugePage;
                    auto* records = static_cast<PhonebookEntry*>(std::aligned_alloc(kHugePage, bytes));
                    if (!records) std::abort();
                    ::madvise(records, bytes, MADV_HUGEPAGE);
                    for (int i = 0; i < count; ++i) std::memcpy(&records[i], &maker.next(), sizeof(PhonebookEntry));
                    if (records[count / 2].location != 1) std::abort();
                });
            }));
        });
    bench::printRow("store insert " + std::to_string(count), "sorted store", "records copied", sides);
    const double recordKiB = double(recordBytes) / 1024;
    // A row of text in the table: the peaks are one figure each, not a series.
    std::printf("ROW\tstore memory %d\tpeak %.3f x the records' own %.0f KiB, copying them %.3f x\t\t\t\t\t\t\t\t0\n",
                count, double(store.peakKiB) / recordKiB, recordKiB, double(floor.peakKiB) / recordKiB);
    // On a shared machine the wall time holds the waits for a core; the CPU
    // time of each child (making its entries, faulting its pages in and
    // freeing them) is its own.
    bench::printRow("store insert " + std::to_string(count) + " CPU", "sorted store", "records copied",
                    {store.cpu, floor.cpu});
    return 0;
}
