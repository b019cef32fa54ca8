// The progress line: its text, and how it behaves on a terminal, in a log
// and as JSON events.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/console/ProgressLine.h"

namespace korven::cli {
namespace {

using namespace std::chrono;

// Checks the progress line at two levels. A table feeds fixed states and elapsed times to
// progressText() and compares whole strings. The other tests drive a ProgressLine through a
// Recorder, which gives it a memory stream for output and a clock that moves on request, so timing
// is exact and nothing sleeps. A task goes through start(), step() and end(), and finish() closes
// the output; on a terminal the newline is held back until a new label, a note or finish() needs
// it.
TEST(ProgressText, LabelCountBarAndTimeLeft) {
    const struct {
        ProgressState state;
        int elapsedMs;
        std::string text;
    } cases[] = {
        {{"SIM1", 120, 250}, 1000, "SIM1  120/250  ███████▋          0:02 left"},
        {{"SIM1", 0, 250}, 3000, "SIM1  0/250                    -:-- left"},     // no rate yet
        {{"SIM1", 10, 250}, 100, "SIM1  10/250  ▋                 -:-- left"},    // too early to tell
        {{"SIM1", 249, 250}, 249000, "SIM1  249/250  ███████████████▉  0:01 left"},  // never "0:00 left" early
        {{"SIM1", 250, 250}, 3500, "SIM1  250/250  ████████████████  0:03"},      // done: time taken
        {{"ME", 1, 2}, 3600 * 1000, "ME  1/2  ████████          1:00:00 left"},
        {{"SIM2", 7, 0}, 1000, "SIM2  7  …"},                                      // total not known
        {{"SIM1", 2048, 40960, ProgressUnit::Bytes}, 1000, "SIM1  2.0 kB/40.0 kB  ▊                 0:19 left"},
        {{"SIM1", 300, 250}, 1000, "SIM1  300/250  ████████████████  0:01"},       // past the total
        {{"SIM1", 3, 10, ProgressUnit::Items, true}, 2000, "SIM1  3/10  ████▊             0:02"},  // ended early
        {{"SIM3", 0, 0, ProgressUnit::Items, true}, 0, "SIM3  0  0:00"},                      // ended empty
    };
    // The bar has 16 cells, drawn in eighths and rounded down: 120/250 is 7.68 cells, so 7 full
    // ones and five eighths. Time left is elapsed * remaining / done, rounded up: 1000 ms * 130 /
    // 120 = 1083 ms gives 0:02. Time taken is rounded down: 3500 ms gives 0:03.
    for (const auto& c : cases)
        EXPECT_EQ(progressText(c.state, milliseconds(c.elapsedMs), "%s left"), c.text) << c.state.done;
}

// A progress line writing into memory, on a clock the test moves.
struct Recorder {
    // Members are initialised in the order declared. buffer and size must stay above out, because
    // open_memstream() keeps their addresses and their own initialisers would otherwise overwrite
    // what it stored.
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    steady_clock::time_point now{};
    ProgressLine line;

    // The clock captures this, so a Recorder has to stay where it was built; a copy's line would
    // read the time of the first one.
    explicit Recorder(ProgressMode mode) : line(mode, out, [this] { return now; }) {}
    ~Recorder() {
        // Close before free: the stream may still write to the buffer or move it until fclose()
        // returns, and the memory then belongs to the caller.
        std::fclose(out);
        std::free(buffer);
    }
    std::string text() {
        // buffer and size are only up to date after a flush. The result is a copy, so a test can
        // compare it with a later one.
        std::fflush(out);
        return std::string(buffer, size);
    }
    void after(int ms) { now += milliseconds(ms); }
};

TEST(ProgressLineTerminal, RedrawsInPlaceAndEndsWithNewline) {
    Recorder r(ProgressMode::Terminal);
    r.line.start("SIM1", 4);
    for (int i = 1; i <= 4; ++i) {
        r.after(300);
        r.line.step(i);
    }
    r.line.end();
    r.line.finish();
    const std::string out = r.text();
    // The first newline is also the last character, so neither the redraws nor end() wrote one.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // one line, ended once
    EXPECT_GE(std::count(out.begin(), out.end(), '\r'), 5) << out;
    // At 600 ms with 2 of 4 done, 600 ms remain, which rounds up to 0:01.
    EXPECT_NE(out.find("\rSIM1  2/4  ████████          0:01 left\x1b[K"), std::string::npos) << out;
    EXPECT_NE(out.find("SIM1  4/4  ████████████████  0:01\x1b[K\n"), std::string::npos) << out;
    r.line.finish();  // twice is harmless
    EXPECT_EQ(r.text(), out);
}

TEST(ProgressLineTerminal, EndAtMakesWhatArrivedTheWhole) {
    Recorder r(ProgressMode::Terminal);
    r.line.start("SIM1", 16000, ProgressUnit::Bytes);  // the room made for the reply
    r.line.step(278);
    r.line.endAt(278);
    r.line.finish();
    const std::string out = r.text();
    EXPECT_NE(out.find("\rSIM1  278 B/278 B  ████████████████  0:00\x1b[K\n"), std::string::npos) << out;
}

TEST(ProgressLineTerminal, SameLabelKeepsItsLineNewLabelStartsOne) {
    Recorder r(ProgressMode::Terminal);
    r.line.start("Messages SIM1", 4096, ProgressUnit::Bytes);
    r.line.end();
    r.line.start("Messages SIM1", 3);  // the records after the bytes: same line
    r.line.step(3);
    r.line.end();
    r.line.start("Messages SIM2", 5);
    r.line.finish();
    const std::string out = r.text();
    // One newline comes from the change of label, the other from finish(). The second start() with
    // the same label adds none.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_LT(out.find("Messages SIM1  3/3"), out.find('\n'));
    EXPECT_GT(out.find("Messages SIM2"), out.find('\n'));
}

TEST(ProgressLineTerminal, ThrottlesRedrawsButAlwaysDrawsTheLast) {
    Recorder r(ProgressMode::Terminal);
    r.line.start("ME", 1000);
    for (int i = 1; i <= 1000; ++i) r.line.step(i);  // all within one instant
    const std::string out = r.text();
    // The clock stands still, so steps 1 to 999 are held back; step 1000 reaches the total and is
    // drawn regardless.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 2) << out;  // start and the final step
    EXPECT_NE(out.find("1000/1000"), std::string::npos);
}

TEST(ProgressLineTerminal, NotesNeverLandInsideTheLine) {
    Recorder r(ProgressMode::Terminal);
    r.line.start("SIM1", 10);
    // Same instant as start(), so this step is not drawn by itself, yet the redraw after the note
    // shows 5/10: a held-back step still updates the state.
    r.line.step(5);
    r.line.note("Download failed!");
    r.line.finish();
    const std::string out = r.text();
    // The line is wiped, the note has a line of its own, the line comes back.
    EXPECT_NE(out.find("\r\x1b[KDownload failed!\n\rSIM1  5/10"), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
}

TEST(ProgressLineTerminal, AnEndedTaskKeepsItsLineAboveANote) {
    Recorder r(ProgressMode::Terminal);
    r.line.start("SIM1", 2);
    r.line.step(2);
    r.line.end();
    r.line.note("Download complete!\n");
    r.line.finish();
    const std::string out = r.text();
    // The expected tail is 27 bytes long. The note brings its own newline and no second one is
    // added.
    EXPECT_EQ(out.substr(out.size() - 27), "0:00\x1b[K\nDownload complete!\n") << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST(ProgressLinePlain, OneSummaryLinePerTaskWithoutControls) {
    Recorder r(ProgressMode::Plain);
    r.line.start("Phonebook SIM1", 3);
    r.after(1200);
    r.line.step(3);
    r.line.end();
    r.line.start("Phonebook ME", 2);
    r.line.note("a notice");
    r.line.step(1);
    // Finishing with a task still open writes its summary with the count reached, 1/2.
    r.line.finish();
    EXPECT_EQ(r.text(), "Phonebook SIM1: 3/3 (0:01)\na notice\nPhonebook ME: 1/2 (0:00)\n");
}

TEST(ProgressLineJson, OneEventALine) {
    Recorder r(ProgressMode::Json);
    r.line.start("SIM1", 2);
    r.after(200);
    r.line.step(1);
    // The 200 ms gaps let both steps through as events of their own.
    r.after(200);
    r.line.step(2);
    r.line.end();
    r.line.finish();
    std::istringstream lines(r.text());
    std::vector<std::string> kinds;
    for (std::string l; std::getline(lines, l);) {
        const auto e = nlohmann::json::parse(l);
        kinds.push_back(e["event"]);
        EXPECT_EQ(e["label"], "SIM1");
        EXPECT_EQ(e["total"], 2);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"start", "step", "step", "end"}));
}

TEST(ProgressLineOff, WritesNothing) {
    Recorder r(ProgressMode::Off);
    r.line.start("SIM1", 2);
    r.line.step(2);
    r.line.end();
    r.line.finish();
    EXPECT_EQ(r.text(), "");
}

TEST(ProgressLineTerminal, CutToTheTerminalWidth) {
    Recorder r(ProgressMode::Terminal);
    r.line.setColumns(30);
    r.line.start("Телефонная книга Память карты", 10);
    const std::string out = r.text();
    // Width counts characters, not bytes: the label is 29 columns but 55 bytes in UTF-8. The last
    // column stays empty because text that fills it can wrap, and \r would then return to the
    // wrong row.
    EXPECT_EQ(out, "\rТелефонная книга Память карты\x1b[K");  // 29 columns, never 30
}

} // namespace
} // namespace korven::cli
