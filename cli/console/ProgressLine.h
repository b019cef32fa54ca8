#pragma once
// How far a long command is, on standard error. On a terminal one line per
// task ("SIM1  120/250  ████████▌        0:01 left") that redraws itself in
// place; into a file or pipe one plain line per task once it is over; with
// --json --progress one JSON event a line; else nothing. Whatever else goes
// to standard error meanwhile (note()) never lands inside the line, and the
// line always ends with a newline before the result is printed (finish()).
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace korven::cli {

enum class ProgressMode { Off, Terminal, Plain, Json };
enum class ProgressUnit { Items, Bytes };

struct ProgressState {
    std::string label;
    long done = 0;
    long total = 0;  // 0: not known yet
    ProgressUnit unit = ProgressUnit::Items;
    bool finished = false;  // ended: the time taken replaces the time left
};

// The terminal line of a state: label, done/total, a bar of barCells and the
// time left (or the time taken, once finished or done == total). elapsed is the time
// since the task started; timeLeftText the "%s left" pattern.
std::string progressText(const ProgressState& state, std::chrono::milliseconds elapsed, const std::string& timeLeftText,
                         int barCells = 16);

// "m:ss", or "h:mm:ss" from an hour on.
std::string clockText(std::chrono::seconds duration);

class ProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ProgressLine(ProgressMode mode = ProgressMode::Off, std::FILE* out = stderr, Clock clock = {});

    void setMode(ProgressMode mode) { mode_ = mode; }
    ProgressMode mode() const { return mode_; }
    void setTimeLeftText(std::string pattern) { timeLeft_ = std::move(pattern); }
    // Terminal columns; lines are cut to fit so a redraw never wraps.
    void setColumns(int columns) { columns_ = columns; }

    // A task starts (a new label starts a new line; the same label redraws
    // its line), moves, and ends.
    void start(const std::string& label, long total, ProgressUnit unit = ProgressUnit::Items);
    void step(long done);
    void end();
    // Ends the task with done as its whole: for a total that was only a
    // guess (the room a reader made) or a storage that held nothing.
    void endAt(long done);
    // Ends the current line for good; after it, the result may be printed.
    void finish();
    // A line of its own on the same stream, never inside the progress line;
    // an ended task's line stays above it.
    void note(const std::string& line);

private:
    void draw();
    void event(const char* kind);
    void plainSummary();

    ProgressMode mode_;
    std::FILE* out_;
    Clock clock_;
    std::string timeLeft_ = "%s left";
    int columns_ = 80;
    ProgressState state_;
    bool active_ = false;  // a task is on the line (terminal) or waiting for its summary (plain)
    bool shown_ = false;   // the terminal shows a line not yet ended by a newline
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point drawn_{};
};

// The process's one progress line, set up by main from the options.
ProgressLine& progressLine();

} // namespace korven::cli
