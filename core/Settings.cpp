/*
 * Reads the start-up settings key by key and corrects the ones out of range before the caller sees
 * them. Each fallback comes from a default-made StartupSettings, so the initialisers in the struct
 * are the one place to change a default. The log switch is read apart from the struct, by its own
 * function.
 */
#include "core/Settings.h"

#include "platform/Profile.h"

namespace korven {

StartupSettings correctedSettings(StartupSettings s) {
    if (s.retryTimes <= 0) s.retryTimes = 1;
    // A negative wait becomes 10, not the 1000 that a missing key gives; 0 is kept.
    if (s.retryInternal < 0) s.retryInternal = 10;
    if (s.lang < 0 || s.lang > 2) s.lang = 0;
    return s;
}

StartupSettings readStartupSettings(const std::filesystem::path& ini) {
    using platform::profileInt;
    StartupSettings d;  // the defaults
    StartupSettings s;
    s.mutex = profileInt(ini, "Window", "Mutex", d.mutex);
    s.retryTimes = profileInt(ini, "PortOpenRetry", "RetryTimes", d.retryTimes);
    s.retryInternal = profileInt(ini, "PortOpenRetry", "RetryInternal", d.retryInternal);
    s.lang = profileInt(ini, "Lang", "lang", d.lang);
    s.useMux = profileInt(ini, "MUX", "UseMux", d.useMux);
    s.manual = profileInt(ini, "Setting", "manual", d.manual);
    s.port = profileInt(ini, "Setting", "port", d.port);
    s.baud = profileInt(ini, "Setting", "baud", d.baud);
    s.calendarEnable = profileInt(ini, "Setting", "CalendarEnable", d.calendarEnable);
    s.showMessages = profileInt(ini, "Setting", "ShowMessages", d.showMessages);
    s.syncEnable = profileInt(ini, "Setting", "SyncEnable", d.syncEnable);
    s.loadDialPage = profileInt(ini, "Setting", "LoadDialPage", d.loadDialPage);
    s.codePage = profileInt(ini, "Setting", "CodePage", d.codePage);
    return correctedSettings(s);
}

bool readLogEnable(const std::filesystem::path& ini) { return platform::profileInt(ini, "Log", "Enable", 0) != 0; }

} // namespace korven
