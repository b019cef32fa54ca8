#pragma once
// Two measurements taken in turns (A, B, A, B, ...) so that whatever else
// the machine does falls on both alike; each row reports the minimum and
// the median of each side and of their ratio. scripts/bench.sh gathers the
// "ROW" lines of every bench into one table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace korven::bench {

inline constexpr int kMinRounds = 5;

struct Sides {
    std::vector<double> a, b;  // seconds, one per round
};

inline double minOf(std::vector<double> v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds one call of f takes.
inline double timed(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each side returns the seconds it measured itself (so it may leave out its
// own set-up).
inline Sides alternate(int rounds, const std::function<double()>& a, const std::function<double()>& b) {
    Sides s;
    for (int i = 0; i < std::max(rounds, kMinRounds); ++i) {
        s.a.push_back(a());
        s.b.push_back(b());
    }
    return s;
}

// "ROW<TAB>name<TAB>A<TAB>B<TAB>a min<TAB>a median<TAB>b min<TAB>b median<TAB>ratio min<TAB>ratio median<TAB>rounds"
inline void printRow(const std::string& name, const std::string& aLabel, const std::string& bLabel, const Sides& s) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < s.a.size() && i < s.b.size(); ++i) ratios.push_back(s.b[i] > 0 ? s.a[i] / s.b[i] : 0);
    std::printf("ROW\t%s\t%s\t%s\t%.6f\t%.6f\t%.6f\t%.6f\t%.3f\t%.3f\t%zu\n", name.c_str(), aLabel.c_str(),
                bLabel.c_str(), minOf(s.a), medianOf(s.a), minOf(s.b), medianOf(s.b), minOf(ratios), medianOf(ratios),
                ratios.size());
    std::fflush(stdout);
}

}  // namespace korven::bench
