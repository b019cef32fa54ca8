// korvenctl memo export / import: memos to and from vCalendar files. The
// "memo" command (cli/memo.cpp) hands these two sub-commands over.
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Handlers.h"
#include "cli/StoreSession.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressLine.h"
#include "cli/console/VisibleText.h"
#include "platform/CodePage.h"
#include "resources/rows/cliArgsIds.h"
#include "resources/CliStringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/VcardIds.h"
#include "store/CardDownloads.h"
#include "store/AtomicFile.h"
#include "store/FixedText.h"
#include "store/ICalendar.h"
#include "store/InputFile.h"
#include "store/LineSource.h"
#include "store/InfoStore.h"
#include "store/MemoExchange.h"
#include "store/MessageStoreFile.h"
#include "transfer/CalendarFiles.h"

namespace korven::cli {
namespace {

constexpr unsigned kTextImportFailed = 61677;  // "下面的文件导入失败：\r\n%s"

std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

std::string stamp(const store::CalendarTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return b;
}

// The progress line is ended before anything is printed, so the message does not land on it.
// Callers return the result as the exit code.
int failure(bool json, const std::string& what) {
    endProgressBeforeResult();
    if (json)
        printJson(nlohmann::json({{"ok", false}, {"error", what}}));
    else
        std::fprintf(stderr, "korvenctl memo: %s\n", visibleText(what).c_str());
    return 1;
}

// Compares the last four characters with only A to Z lowered: "Cal.ICS" gives true, a path shorter
// than four characters gives false. The answer picks the format in both export and import.
bool isIcs(const std::string& path) {
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".ics";
}

// A calendar of many memos; larger is no memo export.
constexpr std::uint64_t kIcsMaxBytes = std::uint64_t(16) << 20;

// Each problem has its own text; only UnknownZone and Unclosed carry a value, the zone's detail or
// the line. A problem added to the enum needs a case here, or its failure is reported with an
// empty reason.
std::string icsProblemText(const store::IcsRefusal& r) {
    switch (r.problem) {
    case store::IcsProblem::NotCalendar: return text(resources::kVcardIcsNotCalendar);
    case store::IcsProblem::NoEvent: return text(resources::kVcardIcsNoEvent);
    case store::IcsProblem::NoStart: return text(resources::kVcardIcsNoStart);
    case store::IcsProblem::BadTime: return text(resources::kVcardIcsBadTime);
    case store::IcsProblem::UnknownZone: return textWith(resources::kVcardIcsUnknownZone, {r.detail});
    case store::IcsProblem::BadText: return text(resources::kVcardIcsBadText);
    case store::IcsProblem::Recurring: return text(resources::kVcardIcsRecurring);
    case store::IcsProblem::RecurrenceEnds: return text(resources::kVcardIcsRepeatEnds);
    case store::IcsProblem::Unclosed: return textWith(resources::kVcardUnclosed, {std::to_string(r.line)});
    }
    return {};
}

// Shares the iCalendar texts wherever the reason is the same; CannotRepeat and RepeatEnds
// correspond to Recurring and RecurrenceEnds there. NotCalendar has a text of its own for this
// format.
std::string vcsProblemText(const store::VcsRefusal& r) {
    using store::VcsProblem;
    switch (r.problem) {
    case VcsProblem::NotCalendar: return text(resources::kVcardVcsNotCalendar);
    case VcsProblem::Unclosed: return textWith(resources::kVcardUnclosed, {std::to_string(r.line)});
    case VcsProblem::NoEvent: return text(resources::kVcardIcsNoEvent);
    case VcsProblem::NoStart: return text(resources::kVcardIcsNoStart);
    case VcsProblem::BadTime: return text(resources::kVcardIcsBadTime);
    case VcsProblem::BadText: return text(resources::kVcardIcsBadText);
    case VcsProblem::CannotRepeat: return text(resources::kVcardIcsRecurring);
    case VcsProblem::RepeatEnds: return text(resources::kVcardIcsRepeatEnds);
    }
    return {};
}

// Why a file could not be read at all: its size, its kind, or the system's reason.
std::string readFailureText(const std::string& file, int error, std::uint64_t limit) {
    // limit has to be the one the file was opened with, since it is quoted to the user. EFBIG and
    // EINVAL are taken to mean too large and not a regular file; other codes add the system's
    // text, and 0 adds nothing.
    if (error == EFBIG) return textWith(resources::kVcardTooLarge, {file, std::to_string(limit)});
    if (error == EINVAL) return textWith(resources::kVcardNotRegular, {file});
    std::string reason = textWith(resources::kVcardCannotRead, {file});
    if (error != 0) reason += ": " + utf8(store::systemErrorText(error));
    return reason;
}

int writeCalendar(const Invocation& inv, const store::CInfoStore& infoStore, const std::string& file) {
    std::vector<MemoEntry> memos;
    memos.reserve(static_cast<std::size_t>(infoStore.memoCount()));
    for (int i = 0; i < infoStore.memoCount(); ++i) memos.push_back(*infoStore.memo(i));
    const std::string bytes = store::writeICalendar(memos, transfer::utcStamp());
    store::AtomicFile out;
    // The tests run left to right and stop at the first failure, so commit is reached only after a
    // whole write, and error() then tells of the step that failed.
    if (!out.open(file) || !out.write(bytes.data(), bytes.size()) || !out.commit())
        return failure(inv.json, file + ": " + utf8(store::systemErrorText(out.error())));
    endProgressBeforeResult();
    if (inv.json) printJson(nlohmann::json({{"ok", true}, {"file", file}, {"memos", memos.size()}}));
    else
        std::printf("%s\n",
                    visibleText(textWith(resources::kVcardIcsWritten, {std::to_string(memos.size()), file})).c_str());
    return 0;
}

} // namespace

// Fills infoStore from a store file or from the card, then writes either one .ics file or one file
// per memo. Both sources end in the same store, so the writing part does not depend on where the
// memos came from.
int runMemoExport(const Invocation& inv) {
    const std::string folder = inv.args[0];
    const std::string from = inv.value("--from") ? *inv.value("--from") : std::string();

    store::CInfoStore infoStore;
    // Stays empty with --from, so that export needs no card. Declared out here, an opened session
    // lasts until the function returns.
    std::unique_ptr<StoreSession> session;
    if (!from.empty()) {
        store::FileResult read = store::readMessageStore(&infoStore, from);
        // A failed read can come without a message; the text about a file ending inside a record
        // then takes its place.
        if (!read.ok)
            return failure(
                inv.json,
                from + ": " + (read.message.empty() ? text(resources::kCliFileEndsInRecord) : utf8(read.message)));
    } else {
        session = std::make_unique<StoreSession>(inv.json);
        if (std::string why = session->open(); !why.empty()) return failure(inv.json, why);
        store::CardDownloads downloads(infoStore, session->card(), session->ui(), session->modules());
        store::DownloadResult r = work::runNow(downloads.downloadMemos());
        // A download that did not run is told apart from one that ran but reported failures or a
        // lost card. Either stops the export, so an incomplete set of memos is not written out.
        if (!r.ran) return failure(inv.json, text(resources::kCliCardNotReady));
        if (!r.failures.empty() || r.cardLost) return failure(inv.json, text(resources::kCliCardMemosNotRead));
    }
    // The same argument names a folder or, when it ends in .ics, one file for all the memos.
    if (isIcs(folder)) return writeCalendar(inv, infoStore, folder);

    nlohmann::json files = nlohmann::json::array();
    bool ok = true;
    progressLine().start(text(resources::kCliExport), infoStore.memoCount());
    for (int i = 0; i < infoStore.memoCount(); ++i) {
        const MemoEntry& memo = *infoStore.memo(i);
        const std::filesystem::path path = store::exportFileName(folder, memo, i + 1);
        store::FileResult written =
            store::eventFromMemo(memo).write(path, [](unsigned id) { return resources::string(id); });
        // write() has already run by this line whatever ok was, so one failed file does not keep
        // the rest from being written; ok only remembers that there was one.
        ok = ok && written.ok;
        nlohmann::json row = {{"file", path.string()}, {"title", utf8(store::textOf(memo.title))}, {"ok", written.ok}};
        if (!written.ok) row["error"] = utf8(written.message);
        files.push_back(row);
        progressLine().step(i + 1);
    }
    progressLine().end();
    endProgressBeforeResult();
    if (inv.json) {
        printJson(nlohmann::json({{"ok", ok}, {"files", files}}));
        return ok ? 0 : 1;
    }
    // Text output is made from the JSON rows: written paths go to stdout, failures with their
    // reason to stderr.
    for (const auto& row : files) {
        const std::string path = visibleText(row["file"].get<std::string>());
        if (row["ok"].get<bool>())
            std::printf("%s\n", path.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path.c_str(), visibleText(row["error"].get<std::string>()).c_str());
    }
    return ok ? 0 : 1;
}

namespace {

std::u16string fullPath(const std::string& file) {
    // Given ec, absolute() reports a failure through it instead of throwing, and the path is then
    // used as it was given.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    return platform::fromUtf8(ec ? file : full.string());
}

nlohmann::json memoJson(const std::string& file, const MemoEntry& m) {
    const store::CalendarTime start{m.startYear, m.startMonth, m.startDay, m.startHour, m.startMinute};
    const store::CalendarTime end{m.endYear, m.endMonth, m.endDay, m.endHour, m.endMinute};
    const store::CalendarTime alarm{m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute};
    return {{"file", file},           {"title", utf8(store::textOf(m.title))},
            {"alarm", stamp(alarm)},  {"start", stamp(start)},
            {"end", stamp(end)},      {"cycle", m.cycle},
            {"weekdays", m.weekdays}, {"wideText", m.wideText}};
}

// Where each memo read goes, with the file it came from.
using MemoTaker = std::function<void(const std::string& file, const MemoEntry& memo)>;

// Every memo of a calendar file, given as it is read (the file is read one
// event at a time); each event that cannot be one is a failure of its own,
// with the reason.
void readCalendar(const std::string& file, const MemoTaker& take, nlohmann::json& failures,
                  std::vector<std::u16string>& failed) {
    // Memos go to take while the file is still being read, so those before a later refusal or read
    // error are already handed over and stay in the result.
    store::InputFile in;
    const bool opened = in.open(file, kIcsMaxBytes);
    store::FileLines lines(in, kIcsMaxBytes);
    bool refused = false;
    if (opened)
        store::readICalendar(lines, {[&](const MemoEntry& m) { take(file, m); },
                                     [&](store::IcsRefusal&& r) {
                                         // One file can be refused several times; the flag makes
                                         // its path go into failed once, while each refusal gets
                                         // its own row in failures.
                                         refused = true;
                                         nlohmann::json row = {{"file", file}, {"error", icsProblemText(r)}};
                                         // item and line appear only when positive; the printing
                                         // in runMemoImport tests for the keys.
                                         if (r.item > 0) row["item"] = r.item;
                                         if (r.line > 0) row["line"] = r.line;
                                         failures.push_back(row);
                                     }});
    // in holds the error of a failed open, lines the error of a read that broke off later, and
    // lines is asked only if the file opened.
    if (!opened || lines.error()) {
        refused = true;
        failures.push_back(
            {{"file", file}, {"error", readFailureText(file, opened ? lines.error() : in.error(), kIcsMaxBytes)}});
    }
    if (refused) failed.push_back(fullPath(file));
}

// Every event of a .vcs file; each one that cannot be a memo is a failure
// of its own, with its line and reason.
void readVcs(const std::string& file, const MemoTaker& take, nlohmann::json& failures,
             std::vector<std::u16string>& failed) {
    // Unlike readCalendar, this reads the whole file before it gives out a memo, so a read error
    // yields one failure row and no memos.
    store::InputFile in;
    const bool opened = in.open(file, store::kVcsMaxBytes);
    store::FileLines lines(in, store::kVcsMaxBytes);
    store::VcsFile calendar;
    if (opened) calendar = store::readVCalendar(lines);
    if (!opened || lines.error()) {
        failed.push_back(fullPath(file));
        failures.push_back(
            {{"file", file},
             {"error", readFailureText(file, opened ? lines.error() : in.error(), store::kVcsMaxBytes)}});
        return;
    }
    for (const store::VCalendarEvent& e : calendar.events) take(file, store::memoFromEvent(e));
    if (!calendar.refused.empty()) failed.push_back(fullPath(file));
    for (const store::VcsRefusal& r : calendar.refused)
        failures.push_back({{"file", file}, {"line", r.line}, {"error", vcsProblemText(r)}});
}

}  // namespace

// Reads the files and reports their memos; no card is opened and nothing is stored. A file counts
// as failed if it could not be read or if any event in it was refused, and the other files are
// still read.
int runMemoImport(const Invocation& inv) {
    // Each memo is kept as what is printed of it: a JSON row, or a line.
    nlohmann::json memos = nlohmann::json::array();
    std::vector<std::string> memoLines;
    // Only one of memos and memoLines is filled, depending on inv.json. The text line is built
    // from the same row, so both outputs carry the same times.
    const MemoTaker take = [&](const std::string& file, const MemoEntry& m) {
        nlohmann::json row = memoJson(file, m);
        if (inv.json) {
            memos.push_back(std::move(row));
            return;
        }
        memoLines.push_back(visibleText(file) + "  " + row["start"].get<std::string>() + " .. " +
                            row["end"].get<std::string>() + "  " + visibleText(row["title"].get<std::string>()));
    };
    std::vector<std::u16string> failed;
    nlohmann::json failures = nlohmann::json::array();
    progressLine().start(text(resources::kCliImport), static_cast<long>(inv.args.size()));
    for (const std::string& file : inv.args) {
        progressLine().step(static_cast<long>(memos.size() + memoLines.size() + failures.size()));
        if (isIcs(file)) {
            readCalendar(file, take, failures, failed);
            continue;
        }
        readVcs(file, take, failures, failed);
    }
    progressLine().step(static_cast<long>(inv.args.size()));
    progressLine().end();
    endProgressBeforeResult();
    for (const std::string& line : memoLines) std::printf("%s\n", line.c_str());
    // The program's import message, one full path a line, in korvenctl's language.
    std::string failedPaths;
    for (const std::u16string& path : failed) failedPaths += utf8(path) + "\n";
    // For two failed files the text holds two paths, each followed by a line break; with none it
    // is empty and not used.
    const std::string failureText = failed.empty() ? std::string() : textWith(kTextImportFailed, {failedPaths});
    if (inv.json) {
        // Memos from a partly refused file are still listed, next to ok false and the rows that
        // say what was refused.
        nlohmann::json report = {{"ok", failed.empty()}, {"memos", memos}, {"failures", failures}};
        if (!failed.empty()) report["message"] = failureText;
        printJson(report);
    } else if (!failed.empty()) {
        for (const auto& f : failures) {
            const std::string item = f.contains("item") ? " (" + std::to_string(f["item"].get<int>()) + ")" : "";
            const std::string line = f.contains("line") ? ":" + std::to_string(f["line"].get<int>()) : "";
            std::fprintf(stderr, "korvenctl memo: %s%s%s: %s\n", visibleText(f["file"].get<std::string>()).c_str(),
                         line.c_str(), item.c_str(), visibleText(f["error"].get<std::string>()).c_str());
        }
        // visibleLines keeps the layout of one path a line; visibleText would show each break as
        // \n.
        std::fprintf(stderr, "%s", visibleLines(failureText).c_str());
    }
    return failed.empty() ? 0 : 1;
}

} // namespace korven::cli
