#pragma once
// The start-up settings of KORVEN.ini with their defaults and corrections.
// Every default is applied here, by the reader; the program never writes
// the file.
#include <filesystem>

namespace korven {

struct StartupSettings {
    int mutex = 1;            // [Window] Mutex: refuse a second instance
    int retryTimes = 1;       // [PortOpenRetry] RetryTimes, >= 1
    int retryInternal = 1000; // [PortOpenRetry] RetryInternal, ms, >= 0
    int lang = 0;             // [Lang] lang: 0 built-in, 1 English, 2 Russian
    int useMux = 0;           // [MUX] UseMux
    int manual = 0;           // [Setting] manual
    int port = 12;            // [Setting] port
    int baud = 115200;        // [Setting] baud
    int calendarEnable = 0;   // [Setting] CalendarEnable
    int showMessages = 1;  // [Setting] ShowMessages: the message folders of the information window
    int syncEnable = 1;       // [Setting] SyncEnable
    int loadDialPage = 1;     // [Setting] LoadDialPage
    int codePage = 936;       // [Setting] CodePage: the ANSI code page
};

// The corrections of the table: RetryTimes <= 0 -> 1, RetryInternal < 0 ->
// 10, lang outside 0..2 -> 0.
StartupSettings correctedSettings(StartupSettings raw);

// Reads every key of StartupSettings (corrected). A missing, empty or
// garbled file gives every default.
StartupSettings readStartupSettings(const std::filesystem::path& iniFile);

// [Log] Enable, read when the modules are created.
bool readLogEnable(const std::filesystem::path& iniFile);

} // namespace korven
