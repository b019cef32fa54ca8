#pragma once
// The application object without its windows: settings, the single-instance
// rule, the language, the program log, the module objects with their port
// records and log files, and the device state. The Qt program wraps it and
// adds the windows; korvenctl runs it as it is. One instance per program.
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LanguageLibrary.h"
#include "core/LogWriter.h"
#include "core/Modules.h"
#include "core/Settings.h"
#include "link/ConnectWiring.h"
#include "platform/InstanceLock.h"

namespace korven {

enum class StartupResult {
    Ok,
    AlreadyRunning,     // another instance runs and [Window] Mutex is not 0
    ConfigPathTooLong,  // KORVEN.ini's path does not fit 260 UTF-16 units
    ModulesFailed,      // a factory failed; failedModule() says which
};

// The text shown for a failed start-up: "程序已经打开！", "资源空间不足", ...
std::u16string_view startupFailureText(StartupResult result);
// Shown when the single-instance rule cannot be kept (the lock is unusable).
std::u16string_view instanceRuleOffText();

struct AppCoreOptions {
    // The program file: KORVEN.ini, the logs and the language libraries are
    // found from it.
    std::filesystem::path programPath;
    // Where the single-instance lock lives; the user's runtime folder when
    // not given.
    std::optional<std::filesystem::path> lockFolder;
    ModuleFactories factories;
};

// One module log file that was handed out.
struct ModuleLogFile {
    Module module;
    std::filesystem::path path;
};

class AppCore {
public:
    static constexpr const char* kApplicationName = "KORVEN";

    explicit AppCore(AppCoreOptions options);
    // Runs the exit path when the program did not.
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // The window-free steps of start-up, in order: instance lock, settings,
    // fault handler, language, the instance rule, program log, modules.
    StartupResult startUp();
    // Stops the main port's deliveries, destroys the modules, closes the
    // program log. Safe to call more than once.
    void exitInstance();

    // Module creation and destruction, in the fixed orders. Creation stops at
    // the first failure; what was made stays for destruction to release.
    bool createModules();
    void destroyModules();

    // The connection's close of the ports (router stop, close, pause). Until
    // it is set, destruction closes the ports without the pause.
    void setClosePorts(std::function<void()> closePorts) { closePorts_ = std::move(closePorts); }

    // What the connection borrows; valid while this object lives.
    link::AppLink& appLink();

    const std::filesystem::path& programPath() const { return options_.programPath; }
    const std::filesystem::path& configPath() const { return configPath_; }
    const StartupSettings& settings() const { return settings_; }
    bool logEnabled() const { return logEnabled_; }
    platform::InstanceLock::State instanceState() const;
    // Mutex asks for one instance but the lock could not be used, so a
    // second instance would not be noticed (logged at start-up).
    bool instanceRuleUnenforced() const;
    const LanguageLibrary* language() const { return language_.get(); }
    CLogWriter& log() { return log_; }
    std::optional<Module> failedModule() const { return failedModule_; }
    const std::vector<ModuleLogFile>& moduleLogFiles() const { return moduleLogFiles_; }

    IPort* mainPort() const { return mainPort_.get(); }
    IPort* subPort() const { return subPort_.get(); }
    ISms* sms() const { return sms_.get(); }
    IPhonebook* phonebook() const { return phonebook_.get(); }
    IGroups* groups() const { return groups_.get(); }
    IMemo* memo() const { return memo_.get(); }
    IAtorix* router() const { return router_.get(); }
    PortAttr* portAttrMain() const { return m_pPortAttrMain.get(); }
    PortAttr* portAttrSub() const { return m_pPortAttrSub.get(); }
    PortAttr* portAttrVModem1() const { return m_pPortAttrVModem1.get(); }
    PortAttr* portAttrVModem2() const { return m_pPortAttrVModem2.get(); }
    PortAttr* portAttrUsbModem() const { return m_pPortAttrUsbModem.get(); }

    // Device state: connected flag, SIM mask, SIM count, MMI version.
    link::DeviceState& device() { return device_; }
    // Computer clock minus card clock (set after each handshake with memos on).
    std::chrono::seconds clockOffset{0};
    // Phonebook limits; the first is the longest name the card accepts.
    std::array<int, 3> phonebookLimits{240, 0, 0};

private:
    void giveLogFiles();
    void closePortsForExit();

    AppCoreOptions options_;
    std::filesystem::path configPath_;
    StartupSettings settings_;
    bool logEnabled_ = false;
    std::optional<platform::InstanceLock> instance_;
    std::unique_ptr<LanguageLibrary> language_;
    CLogWriter log_;
    std::optional<Module> failedModule_;
    std::vector<ModuleLogFile> moduleLogFiles_;
    std::function<void()> closePorts_;
    link::AppLink link_;
    link::DeviceState device_;

    ModulePtr<IPort> mainPort_;
    ModulePtr<IPort> subPort_;
    ModulePtr<ISms> sms_;
    ModulePtr<IPhonebook> phonebook_;
    ModulePtr<IGroups> groups_;
    ModulePtr<IMemo> memo_;
    ModulePtr<IAtorix> router_;
    std::unique_ptr<PortAttr> m_pPortAttrMain;
    std::unique_ptr<PortAttr> m_pPortAttrSub;
    std::unique_ptr<PortAttr> m_pPortAttrVModem1;
    std::unique_ptr<PortAttr> m_pPortAttrVModem2;
    std::unique_ptr<PortAttr> m_pPortAttrUsbModem;
};

} // namespace korven
