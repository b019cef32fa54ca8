#pragma once
// The per-read waits and retry count of the "SMS" section of Timeout.ini.
#include <filesystem>

namespace korven::sms {

struct SmsSettings {
    int retryTimes = 10;
    int readOneTimeout = 5000;
    int readAllTimeout = 50000;
    int deleteOneTimeout = 500;
    int deleteAllTimeout = 500;
    int sendTimeout = 5000;
    int getIncomingTimeout = 200;
};

// Missing keys keep the defaults above.
SmsSettings readSmsSettings(const std::filesystem::path& timeoutIni);

} // namespace korven::sms
