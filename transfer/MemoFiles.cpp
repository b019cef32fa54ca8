/*
 * Writes memos out as calendar files and reads such files back as memos. exportMemos and
 * importMemos each go through their whole list, collect the failures as text and show them in one
 * message, so one bad file does not end the run. readVcsFile does the reading and words each
 * failure through fileReadFailure or vcsProblemText; importMemos then adds the events it returned
 * to the store.
 */
#include "transfer/MemoFiles.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "store/InfoStore.h"
#include "resources/rows/VcardIds.h"
#include "store/AtomicFile.h"
#include "store/InputFile.h"
#include "store/LineSource.h"
#include "store/MemoExchange.h"

namespace korven::transfer {

namespace {

// The import's progress runs to this and stays there.
constexpr int kImportProgressRange = 500;
constexpr int kImportProgressEnd = 100;

}  // namespace

TransferResult exportMemos(const TransferContext& c, const std::vector<const MemoEntry*>& memos,
                           const std::filesystem::path& folder) {
    TransferResult r;
    r.ran = true;
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, int(memos.size()));
    std::u16string failed;
    for (std::size_t n = 0; n < memos.size(); ++n) {
        // The number is the memo's place in the list, counted from 1. A failed file uses up its
        // number too, so later names do not shift.
        const std::filesystem::path file = store::exportFileName(folder, *memos[n], int(n) + 1);
        if (store::eventFromMemo(*memos[n]).write(file).ok) {
            ++r.written;
        } else {
            failed += fullPathText(file) + u"\n";
            // Here refused counts files that could not be written; written and refused add up to
            // the number of memos.
            ++r.refused;
        }
        c.ui.progress(platform::kProgressStep, int(n) + 1);
    }
    c.ui.progress(platform::kProgressEnd, r.written);
    c.ui.setBusy(false);
    if (!failed.empty()) c.show(kTextExportFailed, failed);
    return r;
}

TransferResult importMemos(const TransferContext& c, const std::vector<std::filesystem::path>& files) {
    TransferResult r;
    r.ran = true;
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, kImportProgressRange);
    std::u16string failed;
    int position = 0;
    for (const std::filesystem::path& file : files) {
        // One step per file, held at the end of the range from the 500th file on.
        position = std::min(position + 1, kImportProgressRange);
        c.ui.progress(platform::kProgressStep, position);
        // Every event of the file comes in; each one that cannot is named
        // with its line and reason.
        const CalendarFileReading reading = readVcsFile(c, file);
        // Runs even when the reading reports a failure, so the good events of a partly refused
        // file still come in.
        for (const store::VCalendarEvent& event : reading.file.events) c.store.addMemo(store::memoFromEvent(event));
        r.written += int(reading.file.events.size());
        if (!reading.failure.empty()) {
            failed += reading.failure;
            // A file that could not be read has no refused events and counts as 1. A file with two
            // good events and three refused ones adds 2 to written and 3 to refused.
            r.refused += std::max(1, int(reading.file.refused.size()));
        }
    }
    c.ui.progress(platform::kProgressEnd, kImportProgressEnd);
    if (!failed.empty()) c.show(kTextImportFailed, failed);
    c.ui.updateViews(store::kHintSelectCategory, c.ui.currentCategory());
    c.ui.setModified();
    c.ui.setBusy(false);
    return r;
}

std::u16string fileReadFailure(const TransferContext& c, const std::filesystem::path& file, int error,
                               std::uint64_t limit) {
    const std::u16string path = fullPathText(file);
    // EFBIG and EINVAL stand for too large and not a regular file, and have their own texts. Other
    // codes get the general text with the system's wording added; 0 adds none.
    if (error == EFBIG) return c.textWith(resources::kVcardTooLarge, {path, decimalText(limit)});
    if (error == EINVAL) return c.textWith(resources::kVcardNotRegular, {path});
    std::u16string reason = c.textWith(resources::kVcardCannotRead, {path});
    if (error != 0) reason += u": " + store::systemErrorText(error);
    return reason;
}

std::u16string vcsProblemText(const TransferContext& c, const store::VcsRefusal& r) {
    using store::VcsProblem;
    std::u16string reason;
    switch (r.problem) {
    case VcsProblem::NotCalendar: reason = c.text(resources::kVcardVcsNotCalendar); break;
    // This text takes the line number itself and the one for NoEvent has none, so both return here
    // instead of going through the common line text. A new problem without a case would come out
    // as a line with an empty reason.
    case VcsProblem::Unclosed: return c.textWith(resources::kVcardUnclosed, {decimalText(std::size_t(r.line))});
    case VcsProblem::NoEvent: return c.text(resources::kVcardIcsNoEvent);
    case VcsProblem::NoStart: reason = c.text(resources::kVcardIcsNoStart); break;
    case VcsProblem::BadTime: reason = c.text(resources::kVcardIcsBadTime); break;
    case VcsProblem::BadText: reason = c.text(resources::kVcardIcsBadText); break;
    case VcsProblem::CannotRepeat: reason = c.text(resources::kVcardIcsRecurring); break;
    case VcsProblem::RepeatEnds: reason = c.text(resources::kVcardIcsRepeatEnds); break;
    }
    return c.textWith(resources::kVcardAtLine, {decimalText(std::size_t(r.line)), reason});
}

CalendarFileReading readVcsFile(const TransferContext& c, const std::filesystem::path& file) {
    CalendarFileReading reading;
    store::InputFile in;
    const bool opened = in.open(file, store::kVcsMaxBytes);
    store::FileLines lines(in, store::kVcsMaxBytes);
    if (opened) reading.file = store::readVCalendar(lines);
    // lines.error() must be asked after readVCalendar, as a read can fail part way. If the file
    // did not open, the error is the one in holds.
    if (!opened || lines.error()) {
        // Drops events read before the error, which importMemos would otherwise add.
        reading.file = {};
        reading.failure = fileReadFailure(c, file, opened ? lines.error() : in.error(), store::kVcsMaxBytes) + u"\n";
        return reading;
    }
    // failure stays empty when nothing was refused; importMemos takes that as full success.
    for (const store::VcsRefusal& refusal : reading.file.refused)
        reading.failure += fullPathText(file) + u": " + vcsProblemText(c, refusal) + u"\n";
    return reading;
}

bool selectionFits(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return true;
    // Takes the folder from the first file, so the files must share one. Lengths are in UTF-16
    // units: a folder of 4 and two names of 5 give 5 + 6 + 6, and 1 for the closing NUL, 18 in
    // all.
    std::size_t chars = files.front().parent_path().u16string().size() + 1;
    for (const std::filesystem::path& f : files) chars += f.filename().u16string().size() + 1;
    return chars + 1 <= kImportSelectionChars;
}

}  // namespace korven::transfer
