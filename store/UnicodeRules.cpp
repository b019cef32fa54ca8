/*
 * Folds case, recognizes time zone names and turns wall-clock times into UTC seconds with ICU
 * functions bound at run time. The three public functions first get a shared table of function
 * pointers from icu() and give nullopt when it is null. A zone goes through knownZone before
 * zoneTimeToUtc, which does not check the name itself.
 */
#include "store/UnicodeRules.h"

#include <unicode/ucal.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include "platform/SharedLibrary.h"

namespace korven::store {
namespace {

// ICU's functions carry its version in their names (u_strFoldCase_72): the
// macros of its headers give the names of the version built against.
#define KORVEN_ICU_TEXT(x) #x
// The second step lets the argument expand before # makes it text: with ICU 72, u_strFoldCase
// gives "u_strFoldCase_72" and not the bare name.
#define KORVEN_ICU_NAME(x) KORVEN_ICU_TEXT(x)

struct Icu {
    decltype(&u_strFoldCase) strFoldCase = nullptr;
    decltype(&ucal_getCanonicalTimeZoneID) canonicalZone = nullptr;
    decltype(&ucal_getTimeZoneIDForWindowsID) zoneForWindows = nullptr;
    decltype(&ucal_open) open = nullptr;
    decltype(&ucal_close) close = nullptr;
    decltype(&ucal_clear) clear = nullptr;
    decltype(&ucal_setDateTime) setDateTime = nullptr;
    decltype(&ucal_getMillis) getMillis = nullptr;
};

// Opened once, kept for the process: ICU keeps caches of its own.
const Icu* icu() {
    // A failed load is kept too: later calls get the same null and do not retry.
    static const Icu* const loaded = []() -> const Icu* {
        void* uc = platform::openSharedLibrary("libicuuc.so." KORVEN_ICU_NAME(U_ICU_VERSION_MAJOR_NUM));
        void* i18n =
            uc ? platform::openSharedLibrary("libicui18n.so." KORVEN_ICU_NAME(U_ICU_VERSION_MAJOR_NUM)) : nullptr;
        if (!i18n) return nullptr;
        static Icu calls;
        using platform::bindFunction;
        // One missing function rejects the whole table, so callers test the pointer and not each
        // member.
        const bool all = bindFunction(uc, calls.strFoldCase, KORVEN_ICU_NAME(u_strFoldCase)) &&
                         bindFunction(i18n, calls.canonicalZone, KORVEN_ICU_NAME(ucal_getCanonicalTimeZoneID)) &&
                         bindFunction(i18n, calls.zoneForWindows, KORVEN_ICU_NAME(ucal_getTimeZoneIDForWindowsID)) &&
                         bindFunction(i18n, calls.open, KORVEN_ICU_NAME(ucal_open)) &&
                         bindFunction(i18n, calls.close, KORVEN_ICU_NAME(ucal_close)) &&
                         bindFunction(i18n, calls.clear, KORVEN_ICU_NAME(ucal_clear)) &&
                         bindFunction(i18n, calls.setDateTime, KORVEN_ICU_NAME(ucal_setDateTime)) &&
                         bindFunction(i18n, calls.getMillis, KORVEN_ICU_NAME(ucal_getMillis));
        return all ? &calls : nullptr;
    }();
    return loaded;
}

constexpr std::size_t kZoneIdCapacity = 128;

}  // namespace

std::optional<std::size_t> foldCaseInto(std::u16string_view text, char16_t* out, std::size_t capacity) {
    const Icu* calls = icu();
    if (!calls) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        calls->strFoldCase(out, int32_t(capacity), text.data(), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    // Folding can lengthen a text ("ß" becomes "ss"). A result longer than out fails; one that
    // fills it exactly passes, without a closing null.
    if (U_FAILURE(status) || n < 0 || std::size_t(n) > capacity) return std::nullopt;
    return std::size_t(n);
}

std::optional<std::u16string> knownZone(std::u16string_view name) {
    const Icu* calls = icu();
    if (!calls || name.empty() || name.size() > kZoneIdCapacity) return std::nullopt;
    char16_t found[kZoneIdCapacity];
    UErrorCode status = U_ZERO_ERROR;
    UBool system = false;
    calls->canonicalZone(name.data(), int32_t(name.size()), found, int32_t(kZoneIdCapacity), &system, &status);
    // The name goes back as given, not in the canonical form in found.
    if (U_SUCCESS(status)) return std::u16string(name);
    // ICU functions return at once on a status that holds a failure, so the first lookup's must be
    // cleared.
    status = U_ZERO_ERROR;
    const int32_t n =
        calls->zoneForWindows(name.data(), int32_t(name.size()), nullptr, found, int32_t(kZoneIdCapacity), &status);
    // An unknown Windows name gives length 0 without an error.
    if (U_SUCCESS(status) && n > 0 && std::size_t(n) <= kZoneIdCapacity) return std::u16string(found, std::size_t(n));
    return std::nullopt;
}

std::optional<std::int64_t> zoneTimeToUtc(const std::u16string& zone, const WallClock& wall) {
    const Icu* calls = icu();
    if (!calls) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = calls->open(zone.data(), int32_t(zone.size()), nullptr, UCAL_GREGORIAN, &status);
    if (U_FAILURE(status) || !calendar) return std::nullopt;
    // A new calendar holds the current time, and setDateTime leaves its milliseconds alone.
    calls->clear(calendar);
    // ICU counts months from 0: March goes in as 2. The calendar is lenient, so 31 April would
    // count as 1 May.
    calls->setDateTime(calendar, wall.year, wall.month - 1, wall.day, wall.hour, wall.minute, 0, &status);
    const UDate ms = calls->getMillis(calendar, &status);
    // Closed before the status is checked, so a failure does not leak the calendar.
    calls->close(calendar);
    if (U_FAILURE(status)) return std::nullopt;
    return static_cast<std::int64_t>(ms / 1000);
}

}  // namespace korven::store
