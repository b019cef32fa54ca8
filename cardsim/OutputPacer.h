#pragma once
// Paces the card's output at a serial line's speed: 10 bits a byte (start,
// 8 data, stop), so 115200 baud carries 11520 bytes a second. Writes go out
// in small bursts, one per tick, as a UART's FIFO would.
#include <chrono>
#include <cstddef>

namespace korven::cardsim {

class OutputPacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds kTick{2000};
    static constexpr std::chrono::microseconds kMaxCredit{4000};

    void setBaud(int baud);  // 0 = unpaced
    int baud() const { return baud_; }
    // Bytes that may be written at now (at least 1 once the line is free).
    size_t allowance(Clock::time_point now) const;
    // Records n bytes written at now.
    void sent(size_t n, Clock::time_point now);
    // When allowance() becomes non-zero again.
    Clock::time_point nextSlot() const;

private:
    double byteMicros() const { return 10.0 * 1e6 / baud_; }
    Clock::time_point burstStart(Clock::time_point now) const;

    int baud_ = 0;
    Clock::time_point lineFree_{};
};

} // namespace korven::cardsim
