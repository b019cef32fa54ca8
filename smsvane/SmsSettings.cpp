/*
 * Fills the waits and the retry count from the "SMS" section of an ini file, key by key.
 */
#include "smsvane/SmsSettings.h"

#include "platform/Profile.h"

namespace korven::sms {

SmsSettings readSmsSettings(const std::filesystem::path& timeoutIni) {
    SmsSettings s;
    // The field's current value is passed as the fallback, so without ReadOneTimeout the wait
    // stays 5000.
    const auto read = [&](const char* key, int& value) { value = platform::profileInt(timeoutIni, "SMS", key, value); };
    read("RetryTimes", s.retryTimes);
    read("ReadOneTimeout", s.readOneTimeout);
    read("ReadAllTimeout", s.readAllTimeout);
    read("DeleteOneTimeout", s.deleteOneTimeout);
    read("DeleteAllTimeout", s.deleteAllTimeout);
    read("SendTimeout", s.sendTimeout);
    read("GetINCMTimeout", s.getIncomingTimeout);
    return s;
}

} // namespace korven::sms
