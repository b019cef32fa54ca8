#include "cardsim/OutputPacer.h"

#include <algorithm>
#include <limits>

namespace korven::cardsim {

void OutputPacer::setBaud(int baud) { baud_ = std::max(baud, 0); }

// A wake-up that comes late must not cost line time: the bytes owed since the
// line became free are sent in the next burst. The credit is capped so that an
// idle line does not turn into one unpaced burst.
OutputPacer::Clock::time_point OutputPacer::burstStart(Clock::time_point now) const {
    return std::max(lineFree_, now - kMaxCredit);
}

size_t OutputPacer::allowance(Clock::time_point now) const {
    if (baud_ == 0) return std::numeric_limits<size_t>::max();
    if (lineFree_ > now) return 0;
    // Bytes owed since the burst could have started, plus those of this tick.
    const double micros = std::chrono::duration<double, std::micro>(now - burstStart(now) + kTick).count();
    return std::max<size_t>(1, static_cast<size_t>(micros / byteMicros()));
}

void OutputPacer::sent(size_t n, Clock::time_point now) {
    if (baud_ == 0 || n == 0) return;
    lineFree_ = burstStart(now) +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(n * byteMicros()));
}

OutputPacer::Clock::time_point OutputPacer::nextSlot() const { return lineFree_; }

} // namespace korven::cardsim
