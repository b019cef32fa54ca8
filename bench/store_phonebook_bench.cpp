// Inserting 100,000 phonebook entries with Chinese and Latin names in random
// order into the information store, which keeps them sorted after every
// insertion, against putting the same entries into a plain array sorted once
// by their UTF-16 units. Each side runs in a child process of its own, so
// its peak memory is its own: the entries are made one at a time, never
// held in an input array. Arguments: count rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/SideBySide.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

using namespace korven;

namespace {

// The same sequence of entries for both sides.
class EntryMaker {
public:
    PhonebookEntry next() {
        static const std::u16string chinese =
            u"张王李赵陈刘杨黄吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘";
        static const std::u16string latin = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::u16string name;
        if (rng_() % 2) {
            for (int k = 0; k < 2 + int(rng_() % 2); ++k) name += chinese[rng_() % chinese.size()];
        } else {
            if (rng_() % 8 == 0) name += u"(";
            for (int k = 0; k < 4 + int(rng_() % 6); ++k) name += latin[rng_() % latin.size()];
            if (name.front() == u'(') name += u")";
        }
        PhonebookEntry e{};
        e.location = 1;
        store::setText(e.name, name);
        return e;
    }

private:
    std::mt19937 rng_{42};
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

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : bench::kMinRounds;
    long storePeak = 0, arrayPeak = 0;
    std::vector<double> storeCpu, arrayCpu;
    const auto sides = bench::alternate(
        rounds,
        [&] {
            const ChildResult r = inChild([count] {
                EntryMaker maker;
                store::CInfoStore infoStore;
                return bench::timed([&] {
                    for (int i = 0; i < count; ++i) infoStore.addEntry(maker.next());
                    // The store sorts what was added at the next look: one look is part of the work.
                    if (!infoStore.entry(0)) std::abort();
                });
            });
            storePeak = std::max(storePeak, r.peakKiB);
            storeCpu.push_back(r.cpuSeconds);
            return r.seconds;
        },
        [&] {
            const ChildResult r = inChild([count] {
                EntryMaker maker;
                std::vector<PhonebookEntry> entries;
                return bench::timed([&] {
                    for (int i = 0; i < count; ++i) entries.push_back(maker.next());
                    // A plain order (UTF-16 units), applied once.
                    std::stable_sort(entries.begin(), entries.end(),
                                     [](const PhonebookEntry& a, const PhonebookEntry& b) {
                                         return std::u16string_view(a.name) < std::u16string_view(b.name);
                                     });
                });
            });
            arrayPeak = std::max(arrayPeak, r.peakKiB);
            arrayCpu.push_back(r.cpuSeconds);
            return r.seconds;
        });
    bench::printRow("store insert " + std::to_string(count), "sorted store", "array sorted once", sides);
    std::printf("peak memory: store %ld KiB, array %ld KiB (each in its own process)\n", storePeak, arrayPeak);
    // On a shared machine the wall time holds the waits for a core; the CPU
    // time of each child (making its entries included) is its own.
    std::printf("child CPU time: store min %.1f ms median %.1f ms, array min %.1f ms median %.1f ms\n",
                bench::minOf(storeCpu) * 1e3, bench::medianOf(storeCpu) * 1e3, bench::minOf(arrayCpu) * 1e3,
                bench::medianOf(arrayCpu) * 1e3);
    return 0;
}
