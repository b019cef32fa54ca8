// Inserting 100,000 phonebook entries with Chinese and Latin names in random
// order into the information store, which keeps them sorted after every
// insertion. Prints the time (wall clock, and the process's CPU time, which
// a busy machine disturbs less) until the first look at the sorted list,
// and the peak memory against the records' own size.
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <sys/resource.h>

#include "store/FixedText.h"
#include "store/InfoStore.h"

using namespace korven;

namespace {

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](timeval t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::mt19937 rng(42);
    const std::u16string chinese = u"张王李赵陈刘杨黄吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘";
    const std::u16string latin = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<PhonebookEntry> entries(static_cast<std::size_t>(count));
    for (auto& e : entries) {
        std::u16string name;
        if (rng() % 2) {
            for (int k = 0; k < 2 + int(rng() % 2); ++k) name += chinese[rng() % chinese.size()];
        } else {
            if (rng() % 8 == 0) name += u"(";
            for (int k = 0; k < 4 + int(rng() % 6); ++k) name += latin[rng() % latin.size()];
            if (name.front() == u'(') name += u")";
        }
        e = PhonebookEntry{};
        e.location = 1;
        store::setText(e.name, name);
    }
    const long before = peakKiB();
    store::CInfoStore infoStore;
    const double cpuStart = cpuMs();
    auto start = std::chrono::steady_clock::now();
    for (const auto& e : entries) infoStore.addEntry(e);
    const PhonebookEntry* first = infoStore.entry(0);  // in order from here on
    auto inserted = std::chrono::steady_clock::now();
    const double cpuInserted = cpuMs();
    long walked = 0;
    for (int i = 0; i < infoStore.entryCount(); ++i) walked += infoStore.entry(i)->location;
    auto end = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("insert %d entries: %.1f ms (%.2f us each), cpu %.1f ms\n", count, ms(start, inserted),
                1000 * ms(start, inserted) / count, cpuInserted - cpuStart);
    std::printf("walk in order:     %.1f ms (%ld)\n", ms(inserted, end), walked);
    const double records = double(count) * sizeof(PhonebookEntry) / 1024;
    std::printf("peak memory:       %ld KiB (%ld KiB before the store): %.2f x the records' %.0f KiB (first %s)\n",
                peakKiB(), before, (peakKiB() - before) / records, records, first ? "ok" : "none");
    // The floor, measured last so that it touches fresh memory too: the
    // same records copied, unsorted. Where page faults are dear this is
    // most of the store's time.
    {
        const double cpu0 = cpuMs();
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<PhonebookEntry[]>> chunks;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i % 1024 == 0) chunks.push_back(std::make_unique_for_overwrite<PhonebookEntry[]>(1024));
            chunks.back()[i % 1024] = entries[i];
        }
        auto t1 = std::chrono::steady_clock::now();
        std::printf("plain copy:        %.1f ms, cpu %.1f ms (%zu chunks)\n",
                    std::chrono::duration<double, std::milli>(t1 - t0).count(), cpuMs() - cpu0, chunks.size());
    }
    return 0;
}
