// The information window's speed, offscreen: a phonebook of 10,000 rows
// from model reset to the first painted frame, select all with its count,
// and opening the window over a store of 750 entries (the window itself;
// the card's preparation is the card's time). Prints the median of runs.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/CategoryView.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"

using namespace korven;

namespace {

// Answers each message box at once, so that no run stops to wait for a user.
class NoBoxes final : public gui::MessageBoxService {
public:
    gui::BoxResult show(QWidget*, const QString&, const QString&, gui::BoxButtons, gui::BoxIcon) override {
        return gui::BoxResult::Ok;
    }
};

// Adds n entries that depend only on their index, so every run of the program measures the same
// rows.
void fill(store::CInfoStore& s, int n) {
    static const char16_t* family[] = {u"张", u"李", u"王", u"Smith ", u"Иванов ", u"陈", u"刘"};
    for (int i = 0; i < n; ++i) {
        PhonebookEntry e{};
        // Every third entry goes to the computer, the others to phone memory: 3334 and 6666 of
        // 10,000.
        e.location = i % 3 == 0 ? kStorageComputer : kStoragePhoneMemory;
        const std::string num = std::to_string(13800000000LL + i);
        // The number has 11 digits, so skipping 6 leaves the last five. Entry 42 becomes 张00042,
        // and names stay distinct up to 100,000 entries.
        std::u16string name = family[i % 7] + std::u16string(num.begin() + 6, num.end());
        store::setText(e.name, name);
        store::setText(e.mobile, std::u16string(num.begin(), num.end()));
        s.addEntry(e);
    }
}

// Members are destroyed in reverse order: the frame before the document it refers to, and the
// boxes last. The store is only pointed to and must outlive the window.
struct Window {
    explicit Window(store::CInfoStore& s) {
        browser::InfoEnvironment env;
        env.store = &s;
        env.boxes = &boxes;
        env.calendarEnable = 1;
        env.simMask = [] { return 5; };
        doc = std::make_unique<browser::CSMSDoc>(std::move(env));
        frame = std::make_unique<browser::CSMSFrame>(*doc);
        frame->resize(695, 300);
        frame->show();
        frame->initialUpdate();
        // Paints at once instead of queueing an event, so the constructor returns with the first
        // frame drawn and timing it covers that frame.
        frame->repaint();
    }
    NoBoxes boxes;
    std::unique_ptr<browser::CSMSDoc> doc;
    std::unique_ptr<browser::CSMSFrame> frame;
};

// Sorts its own copy. The list must not be empty; with the default 7 runs this is the fourth
// smallest value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median wall time and median CPU time of the runs: on a shared machine the
// wall time also holds the waits for a core, the CPU time only our work.
struct Timing {
    // Each median is taken separately, so the two may come from different runs.
    double wallMs, cpuMs;
};

// Calls setup before every run and outside both clocks, so only run is measured.
Timing timed(const std::function<void()>& setup, const std::function<void()>& run, int runs = 7) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer t;
        const double cpuStart = cpuMs();
        t.start();
        run();
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
    }
    return {median(wall), median(cpu)};
}

void report(const char* what, const Timing& t, int goalMs) {
    std::printf("%s: %.2f ms wall, %.2f ms CPU (goal <= %d)\n", what, t.wallMs, t.cpuMs, goalMs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    store::CInfoStore big;
    fill(big, 10000);
    Window w(big);
    browser::CInfoListView* list = w.frame->listView();
    // Moves to another category first, so that each timed selection is a real change.
    const Timing reset = timed([&] { w.frame->categoryView()->selectCode(0x20001); },
                               [&] {
                                   w.frame->categoryView()->selectCode(0x1FFFF);
                                   // A synchronous repaint puts the painting inside the timed
                                   // part; update() would only schedule it.
                                   list->viewport()->repaint();
                               });
    report("10000 rows, model reset to first paint", reset, 50);

    // Clearing is untimed, so each run starts with nothing selected.
    const Timing selectAll = timed([&] { list->clearSelection(); },
                                   [&] {
                                       list->selectAllRows();
                                       w.frame->repaint();
                                   });
    report("select all of 10000 with the count", selectAll, 50);
    // The last run's selection still stands. A count other than 10,000 would mean the timing
    // covered different work, so the program fails.
    if (list->state().selected != 10000) {
        std::fprintf(stderr, "info_window_bench: select all counted %d rows\n", list->state().selected);
        return 1;
    }

    store::CInfoStore s750;
    fill(s750, 750);
    // Declared after the store, so the last window is gone before the store it points to.
    std::unique_ptr<Window> opened;
    // Setup closes the previous window, which keeps its destruction out of the opening time.
    const Timing open = timed([&] { opened.reset(); }, [&] { opened = std::make_unique<Window>(s750); });
    report("opening the window over 750 entries", open, 100);
    return 0;
}
