/*
 * Holds the idle or ringing state of a call and alternates two tray icons on timer ticks.
 */
#include "dispatch/Ringing.h"

namespace korven::dispatch {

void Ringing::start() {
    if (m_ringing) return;
    m_ringing = 1;
    m_savedIcon = m_frame.trayIcon();
    m_frame.startTimer(kBlinkTimerId, kBlinkPeriodMs);
}

void Ringing::stop() {
    if (!m_ringing) return;
    m_frame.setPaneText(status::PaneMessage, u" ", status::kDefaultColour);
    m_frame.killTimer(kBlinkTimerId);
    m_ringing = 0;
    // Zeroed so that the next call's first tick is odd again and shows its saved icon.
    m_blinkCount = 0;
    m_frame.setTrayIcon(m_savedIcon);
}

void Ringing::onBlinkTimer() {
    if (!m_ringing) return;
    ++m_blinkCount;
    m_frame.setTrayIcon(m_blinkCount % 2 ? m_savedIcon : kTrayIconRinging);
}

} // namespace korven::dispatch
