// korvenctl spine: the program's start-up without its windows, on the real
// libraries: settings, instance lock, language, program log, every module
// created through its factory and released again in the exit order.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AppCore.h"
#include "core/FactoryLookup.h"
#include "cli/Handlers.h"
#include "cli/console/JsonOut.h"
#include "platform/CodePage.h"
#include "platform/ProgramPaths.h"

namespace korven::cli {
namespace {

// Takes one AppCore through start-up and shutdown, collecting what it observes in a JSON report.
// That report is then printed whole as JSON or turned into text lines, so both outputs draw on the
// same values. The core lives only inside an inner block of runSpine: whatever is wanted from it
// has to be copied into the report there, and what exitInstance clears has to be read before that
// call. The small helpers above runSpine turn enumerators and UTF-16 text into printable strings.
std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

const char* instanceText(platform::InstanceLock::State s) {
    switch (s) {
    case platform::InstanceLock::State::First: return "first";
    case platform::InstanceLock::State::AlreadyRunning: return "already-running";
    case platform::InstanceLock::State::Unavailable: return "unavailable";
    }
    return "";
}

const char* resultText(StartupResult r) {
    switch (r) {
    case StartupResult::Ok: return "ok";
    case StartupResult::AlreadyRunning: return "already-running";
    case StartupResult::ConfigPathTooLong: return "config-path-too-long";
    case StartupResult::ModulesFailed: return "modules-failed";
    }
    return "";
}

}  // namespace

// A failed start-up takes the same path as a good one: the report is still filled, exitInstance
// still runs and the output is still printed. Only the "message" entry, the log line and the exit
// code depend on the result.
int runSpine(const Invocation& inv) {
    const std::string* given = inv.value("--program");
    // A relative --program is resolved against the current directory, so "build/korven" given in
    // /srv becomes /srv/build/korven. It changes only the path handed to the core; the factories
    // are still looked up in programFolder().
    const std::filesystem::path program =
        given ? std::filesystem::absolute(*given) : platform::programFolder() / AppCore::kApplicationName;

    std::vector<FactorySource> sources;
    AppCoreOptions options;
    options.programPath = program;
    options.factories = findModuleFactories(platform::programFolder(), &sources);

    nlohmann::json report;
    report["program"] = program.string();
    // Declared outside the block because it is needed after the core is gone. startUp() assigns it
    // before anything reads it.
    StartupResult result;
    {
        AppCore core(options);
        result = core.startUp();
        // A reference into the core, valid only inside this block.
        const StartupSettings& s = core.settings();
        report["config"] = core.configPath().string();
        // An empty path short-circuits to false without asking the file system.
        report["configExists"] = !core.configPath().empty() && std::filesystem::exists(core.configPath());
        // The text output reads each of these with get<int>(), so a string added here would make
        // that loop throw. LogEnable is asked of the core rather than of the settings, and stored
        // as 1 or 0.
        report["settings"] = {{"Mutex", s.mutex},         {"RetryTimes", s.retryTimes},
                              {"RetryInternal", s.retryInternal}, {"lang", s.lang},
                              {"UseMux", s.useMux},       {"manual", s.manual},
                              {"port", s.port},           {"baud", s.baud},
                              {"CalendarEnable", s.calendarEnable}, {"SyncEnable", s.syncEnable},
                              {"LoadDialPage", s.loadDialPage},     {"CodePage", s.codePage},
                              {"LogEnable", core.logEnabled() ? 1 : 0}};
        report["instance"] = instanceText(core.instanceState());
        report["language"] = core.language() ? core.language()->file().string() : std::string("built-in");
        report["programLog"] = core.log().IsOpen() ? utf8(core.log().FileName()) : std::string();
        nlohmann::json factories = nlohmann::json::object();
        // Keyed by symbol, so a repeated symbol would keep just its last source. The text output
        // lists them in key order, not in lookup order.
        for (const FactorySource& s : sources) factories[s.symbol] = s.from.empty() ? "missing" : s.from;
        report["factories"] = factories;

        // Taken from the pointers that are set now, before exitInstance, so after a failed
        // start-up it shows how far module creation got.
        std::vector<std::string> created;
        if (core.mainPort()) created.push_back(std::string(moduleName(Module::MainPort)));
        if (core.subPort()) created.push_back(std::string(moduleName(Module::SubPort)));
        if (core.sms()) created.push_back(std::string(moduleName(Module::Sms)));
        if (core.phonebook()) created.push_back(std::string(moduleName(Module::Phonebook)));
        if (core.groups()) created.push_back(std::string(moduleName(Module::Groups)));
        if (core.memo()) created.push_back(std::string(moduleName(Module::Memo)));
        if (core.router()) created.push_back(std::string(moduleName(Module::Router)));
        report["created"] = created;
        if (core.failedModule()) report["failedModule"] = std::string(moduleName(*core.failedModule()));
        nlohmann::json logs = nlohmann::json::array();
        for (const ModuleLogFile& l : core.moduleLogFiles())
            logs.push_back({{"module", std::string(moduleName(l.module))}, {"path", l.path.string()}});
        report["moduleLogs"] = logs;
        // The cast matters: %d expects an int, and size() returns a wider unsigned type.
        if (result == StartupResult::Ok)
            core.log().Write(3, u"korvenctl spine: %d modules created", static_cast<int>(created.size()));
        // Called explicitly, not left to the end of the block, so that the getters can still be
        // asked afterwards whether they are null.
        core.exitInstance();
        report["released"] = created;
        // True only when all eight getters return null. portAttrMain is checked too although it
        // has no entry in "created". This value appears in the JSON output only.
        report["pointersCleared"] = !core.mainPort() && !core.subPort() && !core.sms() && !core.phonebook() &&
                                    !core.groups() && !core.memo() && !core.router() && !core.portAttrMain();
    }
    report["result"] = resultText(result);
    if (result != StartupResult::Ok) report["message"] = utf8(startupFailureText(result));

    if (inv.json) {
        printJson(report);
    } else {
        std::printf("program:      %s\n", report["program"].get<std::string>().c_str());
        std::printf("settings:     %s (%s)\n", report["config"].get<std::string>().c_str(),
                    report["configExists"].get<bool>() ? "read" : "absent: defaults");
        // Items come in byte order of their keys, capitals first: "UseMux" is printed before
        // "baud".
        for (auto& [key, value] : report["settings"].items()) std::printf("  %-15s %d\n", key.c_str(), value.get<int>());
        std::printf("instance:     %s\n", report["instance"].get<std::string>().c_str());
        std::printf("language:     %s\n", report["language"].get<std::string>().c_str());
        std::printf("program log:  %s\n", report["programLog"].get<std::string>().empty()
                                                ? "not opened"
                                                : report["programLog"].get<std::string>().c_str());
        for (auto& [symbol, source] : report["factories"].items())
            std::printf("factory:      %-13s %s\n", symbol.c_str(), source.get<std::string>().c_str());
        for (auto& name : report["created"]) std::printf("created:      %s\n", name.get<std::string>().c_str());
        for (auto& l : report["moduleLogs"])
            std::printf("module log:   %-12s %s\n", l["module"].get<std::string>().c_str(),
                        l["path"].get<std::string>().c_str());
        if (report.contains("failedModule"))
            std::printf("failed at:    %s\n", report["failedModule"].get<std::string>().c_str());
        for (auto& name : report["released"]) std::printf("released:     %s\n", name.get<std::string>().c_str());
        // The separator and text appear only with a message: "ok" stands alone, while a failure
        // reads "modules-failed - " followed by its text.
        std::printf("result:       %s%s%s\n", report["result"].get<std::string>().c_str(),
                    report.contains("message") ? " - " : "",
                    report.contains("message") ? report["message"].get<std::string>().c_str() : "");
    }
    return result == StartupResult::Ok ? 0 : 1;
}
} // namespace korven::cli
