#include "cardsim/OutputPacer.h"

#include <algorithm>
#include <limits>

namespace korven::cardsim {

void OutputPacer::setBaud(int baud) { baud_ = std::max(baud, 0); }

size_t OutputPacer::allowance(Clock::time_point now) const {
    if (baud_ == 0) return std::numeric_limits<size_t>::max();
    if (lineFree_ > now) return 0;
    // Bytes that start within this tick.
    double micros = std::chrono::duration<double, std::micro>(kTick).count();
    return std::max<size_t>(1, static_cast<size_t>(micros / byteMicros()));
}

void OutputPacer::sent(size_t n, Clock::time_point now) {
    if (baud_ == 0 || n == 0) return;
    lineFree_ = std::max(lineFree_, now) +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(n * byteMicros()));
}

OutputPacer::Clock::time_point OutputPacer::nextSlot() const { return lineFree_; }

} // namespace korven::cardsim
