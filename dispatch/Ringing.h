#pragma once
// The tray icon's blinking while a call rings: idle -> ringing on "RING" or
// "+CLIP:", back to idle on "NO CARRIER", "+SIND: 6" or a double click on
// the tray icon.
#include "dispatch/DispatchFrame.h"

namespace korven::dispatch {

class Ringing {
public:
    explicit Ringing(IDispatchFrame& frame) : m_frame(frame) {}

    // Remembers the tray icon and starts blink timer 808; no-op while ringing.
    void start();
    // Restores the remembered icon; no-op while idle.
    void stop();
    // Timer 808: odd ticks show the remembered icon, even ticks the ringing one.
    void onBlinkTimer();

    bool isRinging() const { return m_ringing != 0; }
    int blinkCount() const { return m_blinkCount; }

private:
    IDispatchFrame& m_frame;
    int m_ringing = 0;
    int m_blinkCount = 0;
    int m_savedIcon = 0;
};

} // namespace korven::dispatch
