// Inserting 100,000 phonebook entries with Chinese and Latin names in random
// order into the information store, which keeps them sorted after every
// insertion. Prints the time and the peak memory.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include <sys/resource.h>

#include "store/FixedText.h"
#include "store/InfoStore.h"

using namespace korven;

namespace {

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
    auto start = std::chrono::steady_clock::now();
    for (const auto& e : entries) infoStore.addEntry(e);
    auto inserted = std::chrono::steady_clock::now();
    long walked = 0;
    for (int i = 0; i < infoStore.entryCount(); ++i) walked += infoStore.entry(i)->location;
    auto end = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("insert %d entries: %.1f ms (%.2f us each)\n", count, ms(start, inserted), 1000 * ms(start, inserted) / count);
    std::printf("walk in order:     %.1f ms (%ld)\n", ms(inserted, end), walked);
    std::printf("peak memory:       %ld KiB (%ld KiB before the store)\n", peakKiB(), before);
    return 0;
}
