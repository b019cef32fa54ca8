/*
 * Shows how far a task is, as a redrawn terminal line, a plain summary or JSON events, depending
 * on the mode. start(), step() and end() update one shared state and then draw or write an event;
 * finish() closes the line, and in plain mode that is when the summary is written. progressText()
 * builds the terminal line from that state and the elapsed time alone, so it needs no terminal or
 * clock.
 */
#include "cli/console/ProgressLine.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/console/JsonOut.h"

namespace korven::cli {
namespace {

using namespace std::chrono;

// Redraws closer together than this only cost the terminal time.
constexpr milliseconds kRedrawEvery{100};

std::string amount(long value, ProgressUnit unit) {
    if (unit == ProgressUnit::Items) return std::to_string(value);
    char text[32];
    if (value < 1024) std::snprintf(text, sizeof text, "%ld B", value);
    else std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(value) / 1024.0);
    return text;
}

// Counts in eighths of a cell, multiplying before dividing to keep the fraction. With 120 of 250
// and 16 cells, 120 * 16 * 8 / 250 is 61: 7 full cells, one of 5 eighths and 8 spaces. Clamping
// done keeps used from passing cells, which would make the padding count negative.
std::string bar(long done, long total, int cells) {
    static const char* const kEighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
    const long eighths = total > 0 ? std::clamp(done, 0L, total) * cells * 8 / total : 0;
    std::string out;
    for (long i = 0; i < eighths / 8; ++i) out += "█";
    int used = static_cast<int>(eighths / 8);
    if (eighths % 8) {
        out += kEighths[eighths % 8];
        ++used;
    }
    out.append(static_cast<std::size_t>(cells - used), ' ');
    return out;
}

std::string replaceFirst(std::string pattern, const std::string& value) {
    const auto at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.replace(at, 2, value);
}

// Columns a UTF-8 text takes: East Asian wide characters take two.
int columnsOf(const std::string& text, std::size_t& cut, int limit) {
    // cut becomes the byte offset of the first character that passes limit, or the text's size if
    // all fit. It always falls on the start of a character, so resizing there leaves valid UTF-8.
    // Counting goes on past the cut, so the result is the full width.
    int columns = 0;
    cut = text.size();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const int width = b >= 0xE1 && b < 0xF0 && b != 0xE2 ? 2 : 1;  // U+1000 .. U+FFFF, without U+2xxx
        if (columns + width > limit && cut == text.size()) cut = i;
        columns += width;
        i += length;
    }
    return columns;
}

} // namespace

std::string clockText(seconds duration) {
    const long s = std::max<long>(0, static_cast<long>(duration.count()));
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string progressText(const ProgressState& state, milliseconds elapsed, const std::string& timeLeftText,
                         int barCells) {
    std::string line = state.label + "  " + amount(state.done, state.unit);
    const std::string taken = clockText(duration_cast<seconds>(elapsed));
    if (state.total <= 0) return line + "  " + (state.finished ? taken : "…");
    line += "/" + amount(state.total, state.unit) + "  " + bar(state.done, state.total, barCells) + "  ";
    if (state.finished || state.done >= state.total) return line + taken;
    // Without progress, or in the first half second, there is no usable rate yet, so a placeholder
    // stands in for the time.
    if (state.done <= 0 || elapsed < milliseconds(500)) return line + replaceFirst(timeLeftText, "-:--");
    // Assumes the rest goes at the average pace so far: 50 of 200 done after 10 s is 200 ms each,
    // so the other 150 give 30 s.
    const double perItem = static_cast<double>(elapsed.count()) / static_cast<double>(state.done);
    const auto left = milliseconds(static_cast<long>(perItem * static_cast<double>(state.total - state.done)));
    // Rounded up: "0:00 left" while work remains would be a lie.
    return line + replaceFirst(timeLeftText, clockText(duration_cast<seconds>(left + milliseconds(999))));
}

ProgressLine::ProgressLine(ProgressMode mode, std::FILE* out, Clock clock)
    : mode_(mode), out_(out), clock_(clock ? std::move(clock) : Clock([] { return steady_clock::now(); })) {}

void ProgressLine::start(const std::string& label, long total, ProgressUnit unit) {
    if (mode_ == ProgressMode::Off) return;
    // The same label keeps started_, so the time taken covers the whole task even when start()
    // comes again with a new total. For a new label finish() must run before state_ is
    // overwritten, because the plain summary still reads the old state.
    const bool sameTask = active_ && label == state_.label;
    if (!sameTask) {
        finish();
        started_ = clock_();
    }
    state_ = {label, 0, total, unit};
    active_ = true;
    if (mode_ == ProgressMode::Json) event("start");
    if (mode_ == ProgressMode::Terminal) draw();
}

void ProgressLine::step(long done) {
    if (!active_) return;
    state_.done = done;
    // done is stored before this test, so a skipped redraw loses no count: the next draw or event
    // shows it. Reaching the total passes at once, however recent the last redraw.
    if (clock_() - drawn_ < kRedrawEvery && done < state_.total) return;
    drawn_ = clock_();
    if (mode_ == ProgressMode::Json) event("step");
    if (mode_ == ProgressMode::Terminal) draw();
}

void ProgressLine::end() {
    if (!active_) return;
    // The task stays active after its end, so the line remains open until finish(), a new label or
    // a note closes it.
    state_.finished = true;
    if (mode_ == ProgressMode::Json) event("end");
    if (mode_ == ProgressMode::Terminal) draw();
}

void ProgressLine::endAt(long done) {
    if (!active_) return;
    // Making the total equal to done fills the bar; with 0 the line shows just the count and the
    // time taken.
    state_.done = state_.total = done;
    end();
}

void ProgressLine::finish() {
    if (!active_) return;
    if (mode_ == ProgressMode::Plain) plainSummary();
    // Only draw() sets shown_, so the newline is written just when a terminal line is open. A
    // second finish() returns early and adds nothing.
    if (shown_) std::fputs("\n", out_);
    std::fflush(out_);
    shown_ = false;
    active_ = false;
}

void ProgressLine::note(const std::string& line) {
    // An ended task keeps its line; one still running is wiped and redrawn
    // under the note.
    if (active_ && state_.finished) finish();
    if (shown_) std::fputs("\r\x1b[K", out_);
    std::string text = line;
    while (!text.empty() && text.back() == '\n') text.pop_back();  // one line break, ours
    std::fputs((text + "\n").c_str(), out_);
    shown_ = false;
    if (active_ && mode_ == ProgressMode::Terminal) draw();
    std::fflush(out_);
}

void ProgressLine::draw() {
    const auto now = clock_();
    drawn_ = now;
    std::string text = progressText(state_, duration_cast<milliseconds>(now - started_), timeLeft_);
    std::size_t cut = 0;
    // One column stays free, 79 of 80 used, so the cursor does not wrap and the next "\r" returns
    // to the same row. The erase code after the text clears what a longer earlier line left
    // behind.
    if (columnsOf(text, cut, columns_ - 1) > columns_ - 1) text.resize(cut);
    std::fputs(("\r" + text + "\x1b[K").c_str(), out_);
    std::fflush(out_);
    shown_ = true;
}

void ProgressLine::event(const char* kind) {
    nlohmann::json e = {{"event", kind}, {"label", state_.label}, {"done", state_.done}, {"total", state_.total},
                        {"unit", state_.unit == ProgressUnit::Bytes ? "bytes" : "items"}};
    std::fputs(jsonLine(e).c_str(), out_);
    std::fflush(out_);
}

void ProgressLine::plainSummary() {
    const auto elapsed = duration_cast<milliseconds>(clock_() - started_);
    std::string line = state_.label + ": " + amount(state_.done, state_.unit);
    if (state_.total > 0) line += "/" + amount(state_.total, state_.unit);
    std::fputs((line + " (" + clockText(duration_cast<seconds>(elapsed)) + ")\n").c_str(), out_);
}

// Created on first use with mode Off, in which start() ignores tasks until setMode() is called.
ProgressLine& progressLine() {
    static ProgressLine line;
    return line;
}

void endProgressBeforeResult() { progressLine().finish(); }

} // namespace korven::cli
