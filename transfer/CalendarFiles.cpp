/*
 * Carries memos between the store and iCalendar files, in both directions. Export copies the memos
 * it is given, turns them into one iCalendar text stamped with the current UTC time, and hands
 * that to the common export writer. Import streams each file through a reader that calls back per
 * event, so good memos are stored while refusals become lines of text. Those lines are shown in a
 * single message after the last file, and the result carries the counts.
 */
#include "transfer/CalendarFiles.h"

#include <ctime>

#include "platform/CodePage.h"
#include "resources/rows/VcardIds.h"
#include "store/ICalendar.h"
#include "store/InfoStore.h"
#include "store/InputFile.h"
#include "store/LineSource.h"
#include "transfer/MemoFiles.h"

namespace korven::transfer {

using namespace korven::resources;

namespace {

// A calendar of many memos; larger is no memo export.
constexpr std::uint64_t kIcsMaxBytes = std::uint64_t(16) << 20;

// Only an unknown zone and an unclosed event put a value from the refusal into their text; the
// others are fixed strings.
std::u16string problemText(const TransferContext& c, const store::IcsRefusal& r) {
    switch (r.problem) {
    case store::IcsProblem::NotCalendar: return c.text(kVcardIcsNotCalendar);
    case store::IcsProblem::NoEvent: return c.text(kVcardIcsNoEvent);
    case store::IcsProblem::NoStart: return c.text(kVcardIcsNoStart);
    case store::IcsProblem::BadTime: return c.text(kVcardIcsBadTime);
    case store::IcsProblem::UnknownZone: return c.textWith(kVcardIcsUnknownZone, {platform::fromUtf8(r.detail)});
    case store::IcsProblem::BadText: return c.text(kVcardIcsBadText);
    case store::IcsProblem::Recurring: return c.text(kVcardIcsRecurring);
    case store::IcsProblem::RecurrenceEnds: return c.text(kVcardIcsRepeatEnds);
    case store::IcsProblem::Unclosed: return c.textWith(kVcardUnclosed, {decimalText(std::size_t(r.line))});
    }
    // Reached only by a value outside the cases above. Leaving out a default label lets a compiler
    // warn when a new problem has no case.
    return {};
}

}  // namespace

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp takes 16 characters, as in 20270105T083000Z, plus the terminating null.
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%dT%H%M%SZ", &utc);
    return b;
}

TransferResult exportICalendar(const TransferContext& c, const std::vector<const MemoEntry*>& memos,
                               const std::filesystem::path& file) {
    std::vector<MemoEntry> copies;
    copies.reserve(memos.size());
    // Every pointer must be non-null, as each is dereferenced here.
    for (const MemoEntry* m : memos) copies.push_back(*m);
    return writeExport(c, file, store::writeICalendar(copies, utcStamp()), int(memos.size()), kVcardIcsWritten);
}

TransferResult importICalendar(const TransferContext& c, const std::vector<std::filesystem::path>& files) {
    TransferResult r;
    r.ran = true;
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, int(files.size()));
    std::u16string failed;
    for (std::size_t n = 0; n < files.size(); ++n) {
        c.ui.progress(platform::kProgressStep, int(n) + 1);
        const std::u16string path = fullPathText(files[n]);
        store::InputFile in;
        const bool opened = in.open(files[n], kIcsMaxBytes);
        store::FileLines lines(in, kIcsMaxBytes);
        // Kept per file, because a read failure is known only after the events and its line has to
        // come before theirs.
        std::u16string reasons;
        // Event by event: each memo goes to the store as it is read.
        if (opened) {
            store::readICalendar(
                lines, {[&](const MemoEntry& m) {
                            c.store.addMemo(m);
                            ++r.written;
                        },
                        [&](store::IcsRefusal&& refusal) {
                            ++r.refused;
                            // Which event of the file, when the file has several.
                            const std::u16string item =
                                refusal.item > 0 ? u" (" + decimalText(std::size_t(refusal.item)) + u")" : u"";
                            std::u16string reason = problemText(c, refusal);
                            // The unclosed text already names its line, so the prefix would give
                            // it twice; a line of 0 means there is none to name.
                            if (refusal.line > 0 && refusal.problem != store::IcsProblem::Unclosed)
                                reason = c.textWith(kVcardAtLine, {decimalText(std::size_t(refusal.line)), reason});
                            reasons += path + item + u": " + reason + u"\n";
                        }});
        }
        if (!opened || lines.error()) {
            // The memos read before a file stopped short stay; the file is named.
            failed += fileReadFailure(c, files[n], opened ? lines.error() : in.error(), kIcsMaxBytes) + u"\n";
            // Counted on top of the file's refused events: two bad events and then a read error
            // make 3.
            ++r.refused;
        }
        failed += reasons;
    }
    c.finish();
    c.ui.setBusy(false);
    if (!failed.empty()) c.show(kTextImportFailed, failed);
    return r;
}

}  // namespace korven::transfer
