// korvenctl memo list|add|delete: the card's calendar memos through the memo
// component. "memo export" and "memo import" are the vCalendar side
// (cli/memo_files.cpp), "memo sync" is cli/transfer.cpp.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "contracts/StorageLocation.h"
#include "components/notara/MemoComponent.h"
#include "grouplex/wire/MmiCodec.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "resources/rows/cliArgsIds.h"

namespace korven::cli {
namespace {

// The cycle a new memo gets when --cycle is not given.
constexpr int kCycleNone = 6;

int fail(const Invocation& inv, const std::string& why, int code = kExitFailed) {
    if (inv.json)
        printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else
        std::fprintf(stderr, "korvenctl memo: %s\n", visibleText(why).c_str());
    return code;
}

// A date that was never set has zero fields and prints as "0000-00-00 00:00".
std::string dateText(int year, int month, int day, int hour, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return text;
}

// The text listing takes its title and dates from this row too, so both outputs show the same
// values.
nlohmann::json memoJson(const MemoEntry& m) {
    return {{"index", notara::cardIndexOf(m)},
            {"title", platform::toUtf8(mmi::fieldText(m.title))},
            {"cycle", m.cycle},
            {"alarm", dateText(m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute)},
            {"start", dateText(m.startYear, m.startMonth, m.startDay, m.startHour, m.startMinute)},
            {"end", dateText(m.endYear, m.endMonth, m.endDay, m.endHour, m.endMinute)},
            {"weekdays", m.weekdays},
            {"fromEditor", m.fromEditor},
            {"wideText", m.wideText}};
}

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// "YYYY-MM-DD" with an optional " HH:MM" or "THH:MM".
std::optional<DateTime> parseDateTime(const std::string& text) {
    DateTime t;
    char sep = 0;
    // sscanf stops at the first mismatch, so the count tells how much was read, and the length
    // then refuses leftovers and single digits: "2024-05-01" gives 3 and 10, "2024-05-01T09:30"
    // gives 6 and 16, while "2024-5-1" gives 3 but only 8.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d", &t.year, &t.month, &t.day, &sep, &t.hour, &t.minute);
    const bool dateOnly = n == 3 && text.size() == 10;
    const bool withTime = n == 6 && (sep == ' ' || sep == 'T') && text.size() == 16;
    if (!dateOnly && !withTime) return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.year < 1900 ||
        t.year > 9999)
        return std::nullopt;
    return t;
}

// Entries that entryAt does not give are left out, so the list can be shorter than the count read.
// capacity is what read reported, not a size of out.
bool readMemos(IMemo& memo, std::vector<MemoEntry>& out, int& capacity) {
    int count = 0;
    if (!memo.selectStorage(kStoragePhoneMemory) || !memo.read(&count, &capacity)) return false;
    for (int i = 0; i < count; ++i)
        if (const MemoEntry* m = memo.entryAt(i)) out.push_back(*m);
    return true;
}

int list(const Invocation& inv, IMemo& memo) {
    std::vector<MemoEntry> memos;
    int capacity = 0;
    if (!readMemos(memo, memos, capacity)) return fail(inv, text(resources::kCliMemosNotRead));
    if (inv.json) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& m : memos) rows.push_back(memoJson(m));
        printJson(nlohmann::json({{"capacity", capacity}, {"memos", rows}}));
        return 0;
    }
    std::printf("memos: %zu of %d\n", memos.size(), capacity);
    for (const auto& m : memos) {
        const nlohmann::json j = memoJson(m);
        std::printf("  %3d  %s  cycle=%d alarm=%s start=%s end=%s weekdays=0x%02x\n", notara::cardIndexOf(m),
                    visibleText(j["title"].get<std::string>()).c_str(), m.cycle, j["alarm"].get<std::string>().c_str(),
                    j["start"].get<std::string>().c_str(), j["end"].get<std::string>().c_str(), m.weekdays);
    }
    return 0;
}

// The memo the options describe, or the exit code of a refused one.
std::variant<MemoEntry, int> memoOf(const Invocation& inv) {
    // The option row has to require --title, because its value is used here without a test for
    // absence.
    const std::string& title = *inv.value("--title");
    MemoEntry m{};
    m.location = kStoragePhoneMemory;
    if (!isValidUtf8(title)) return fail(inv, textWith(resources::kCliNotUtf8, {"--title"}));
    const std::u16string text = platform::fromUtf8(title);
    // The title is refused when it does not fit. cli:: is needed because the local text hides the
    // function of that name.
    if (!mmi::setFieldText(m.title, text)) return fail(inv, cli::text(resources::kCliMemoTitleTooLong));
    // Set when any UTF-16 unit is above 0xFF: "é" leaves 0, "会" (0x4F1A) gives 1.
    for (char16_t c : text) m.wideText |= c > 0xFF ? 1u : 0u;
    m.cycle = static_cast<std::uint16_t>(inv.number("--cycle", kCycleNone));
    m.weekdays = static_cast<std::uint8_t>(inv.number("--weekdays", 0));
    // The pointers lead into m, so the loop below writes each parsed date straight into the memo.
    struct Target {
        const char* option;
        std::uint16_t* year;
        std::uint8_t *month, *day, *hour, *minute;
    } targets[] = {
        {"--alarm", &m.alarmYear, &m.alarmMonth, &m.alarmDay, &m.alarmHour, &m.alarmMinute},
        {"--start", &m.startYear, &m.startMonth, &m.startDay, &m.startHour, &m.startMinute},
        {"--end", &m.endYear, &m.endMonth, &m.endDay, &m.endHour, &m.endMinute},
    };
    for (const auto& t : targets) {
        const std::string* value = inv.value(t.option);
        // An option not given leaves its date at the zeros from m's initialisation; a date given
        // without a time gets 00:00.
        if (!value) continue;
        auto when = parseDateTime(*value);
        // A bad date goes to usageError, a bad title to fail; either way the int in the result is
        // the exit code.
        if (!when) return usageError(inv, textWith(resources::kCliArgBadDate, {t.option}));
        *t.year = static_cast<std::uint16_t>(when->year);
        *t.month = static_cast<std::uint8_t>(when->month);
        *t.day = static_cast<std::uint8_t>(when->day);
        *t.hour = static_cast<std::uint8_t>(when->hour);
        *t.minute = static_cast<std::uint8_t>(when->minute);
    }
    return m;
}

// m is a copy of its own because addEntry takes its address; the index printed afterwards is read
// from it as the call left it.
int add(const Invocation& inv, IMemo& memo, MemoEntry m) {
    int count = 0, capacity = 0;
    // The entries are not needed here; the read is for the count and capacity that the check below
    // compares.
    if (!memo.selectStorage(kStoragePhoneMemory) || !memo.read(&count, &capacity))
        return fail(inv, text(resources::kCliMemosNotRead));
    if (count >= capacity) return fail(inv, text(resources::kCliMemosFull));
    if (!memo.addEntry(&m)) return fail(inv, text(resources::kCliMemoRefused));
    if (inv.json)
        printJson(nlohmann::json({{"ok", true}, {"memo", memoJson(m)}}));
    else
        std::printf("added memo %d\n", notara::cardIndexOf(m));
    return 0;
}

// The number given is the card's index, the one list prints, not a position in the list. The card
// is read first because deleteEntry takes a whole entry.
int remove(const Invocation& inv, IMemo& memo) {
    const long index = std::strtol(inv.args[0].c_str(), nullptr, 10);
    std::vector<MemoEntry> memos;
    int capacity = 0;
    if (!readMemos(memo, memos, capacity)) return fail(inv, text(resources::kCliMemosNotRead));
    for (auto& m : memos) {
        if (notara::cardIndexOf(m) != index) continue;
        if (!memo.deleteEntry(&m)) return fail(inv, text(resources::kCliMemoDeleteRefused));
        if (inv.json)
            printJson(nlohmann::json({{"ok", true}, {"deleted", memoJson(m)}}));
        else
            std::printf("deleted memo %ld\n", index);
        return 0;
    }
    // Reached only when no entry has that index; the word as typed goes into the message.
    return fail(inv, textWith(resources::kCliNoMemo, {inv.args[0]}));
}

// The card's memo object once the card answered, else the failure said.
template <typename Use>
int withMemo(const Invocation& inv, Use use) {
    // The session lives only in this call, so use must not keep the memo object it is handed. Its
    // result is the exit code.
    CardSession session;
    if (!session.connect()) return fail(inv, session.error());
    return use(*session.core().memo());
}

} // namespace

int runMemoList(const Invocation& inv) {
    return withMemo(inv, [&](IMemo& memo) { return list(inv, memo); });
}

int runMemoAdd(const Invocation& inv) {
    // The options are turned into a memo before connecting, so a bad title or date is refused
    // without the card.
    std::variant<MemoEntry, int> memo = memoOf(inv);
    if (const int* refused = std::get_if<int>(&memo)) return *refused;
    return withMemo(inv, [&](IMemo& card) { return add(inv, card, std::get<MemoEntry>(memo)); });
}

int runMemoDelete(const Invocation& inv) {
    return withMemo(inv, [&](IMemo& memo) { return remove(inv, memo); });
}

} // namespace korven::cli
