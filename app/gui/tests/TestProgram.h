#pragma once
// The program as the GUI end-to-end tests run it against one korven-cardsim
// child: its own folder and KORVEN.ini, discovery limited to that card's
// registry, recorded boxes, and handles on the information window.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "app/gui/tests/GuiTestSupport.h"
#include "browser/CategoryView.h"
#include "browser/InfoListView.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "resources/MenuData.h"

namespace korven::gui::test {

// What a test puts in place of the desktop's own services.
struct ProgramParts {
    std::unique_ptr<browser::FileDialogs> dialogs;
    std::unique_ptr<notify::INotifier> notifier;
    // The real boxes, answered by keys, instead of recorded answers.
    std::unique_ptr<MessageBoxService> boxes;
};

class TestProgram {
public:
    TestProgram(cardsim::testkit::SimulatedCard& card, const std::string& ini, ProgramParts parts = {}) {
        app();
        setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
        folder = card.folder() / "program";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "KORVEN.ini") << ini;
        AppOptions options;
        options.programPath = folder / "korven";
        options.lockFolder = folder;
        options.factories = linkedModuleFactories();
        if (parts.boxes) {
            options.boxes = std::move(parts.boxes);
        } else {
            auto recording = std::make_unique<RecordingBoxes>();
            boxes = recording.get();
            options.boxes = std::move(recording);
        }
        fileDialogs = parts.dialogs.get();
        options.fileDialogs = std::move(parts.dialogs);
        installedNotifier = parts.notifier.get();
        options.notifier = std::move(parts.notifier);
        program = std::make_unique<CFerrolinkApp>(std::move(options));
        started = program->initInstance();
    }
    virtual ~TestProgram() { program->exitInstance(); }
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    bool connected() { return program->document().syncEnabled() == 1; }
    // Waits for the card and opens the information window.
    bool openInfoWindow() {
        return waitFor([&] { return connected(); }) && program->commands().execute(resources::kCmdInfoSync);
    }

    CInfoWindow& host() { return *static_cast<CInfoWindow*>(program->infoWindowHost()); }
    browser::CSMSFrame* frame() { return host().frame(); }
    browser::CInfoListView& list() { return *frame()->listView(); }
    browser::CCategoryView& tree() { return *frame()->categoryView(); }
    // Runs a command and waits for the card work it started to end.
    bool run(unsigned command) {
        const bool ran = frame()->document().commands().execute(command);
        settle();
        return ran;
    }
    // Waits until posted commands have run and no card operation runs or waits.
    bool settle(int ms = 60000) {
        QApplication::processEvents();
        return waitFor([&] { return !frame() || frame()->document().operations().idle(); }, ms);
    }
    bool select(std::uint32_t code) { return tree().selectCode(code); }
    QString cell(int row, int column) {
        auto& m = list().listModel();
        return m.data(m.index(row, column), Qt::DisplayRole).toString();
    }
    std::vector<QString> column(int c) {
        std::vector<QString> out;
        for (int r = 0; r < list().listModel().rowCount(); ++r) out.push_back(cell(r, c));
        return out;
    }
    QString lastBox() const { return !boxes || boxes->shown.empty() ? QString() : boxes->shown.back().text; }

    std::filesystem::path folder;
    RecordingBoxes* boxes = nullptr;
    browser::FileDialogs* fileDialogs = nullptr;
    notify::INotifier* installedNotifier = nullptr;
    std::unique_ptr<CFerrolinkApp> program;
    bool started = false;
};

}  // namespace korven::gui::test
