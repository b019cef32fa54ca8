/*
 * Brings the application up and takes it down again. startUp settles the lock, the configuration
 * path, the settings and the fault handler before createModules fills the module pointers through
 * the factories in the options. appLink then lends those pointers to the connection code, partly
 * as raw pointers and partly as callbacks. On the way out, notifications stop first, then the
 * ports close and the modules are released, and the program log closes last. createModules,
 * giveLogFiles and appLink read configPath_ and settings_, so they rely on startUp having filled
 * them.
 */
#include "core/AppCore.h"

#include "core/FaultHandler.h"
#include "platform/CodePage.h"
#include "platform/LocalTime.h"
#include "platform/ProgramPaths.h"

namespace korven {

std::u16string_view startupFailureText(StartupResult result) {
    switch (result) {
    case StartupResult::Ok: return u"";
    case StartupResult::AlreadyRunning: return u"程序已经打开！";
    case StartupResult::ConfigPathTooLong: return u"程序路径过长！";
    case StartupResult::ModulesFailed: return u"资源空间不足";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return u"";
}

std::u16string_view instanceRuleOffText() { return u"无法检查程序是否已经打开，可能同时运行多个程序！"; }

AppCore::AppCore(AppCoreOptions options) : options_(std::move(options)) {}

AppCore::~AppCore() { exitInstance(); }

platform::InstanceLock::State AppCore::instanceState() const {
    // instance_ is empty until startUp has run, and that state reads as Unavailable too.
    return instance_ ? instance_->state() : platform::InstanceLock::State::Unavailable;
}

bool AppCore::instanceRuleUnenforced() const {
    return settings_.mutex != 0 && instanceState() == platform::InstanceLock::State::Unavailable;
}

// An early return keeps what the earlier steps set up. After AlreadyRunning, for example, the lock
// object, settings, fault handler and language are in place, but there is no program log and no
// module. exitInstance copes with that because its module steps check for null.
StartupResult AppCore::startUp() {
    // 1. The named lock exists for every instance, whatever Mutex says.
    instance_ = options_.lockFolder ? platform::InstanceLock::acquire(*options_.lockFolder, kApplicationName)
                                    : platform::InstanceLock::acquire(kApplicationName);
    // 2. The configuration file's path; a path that does not fit is refused
    //    rather than cut into another file's name.
    std::optional<std::filesystem::path> ini = platform::configPathFor(options_.programPath);
    // Leaves before any setting is read, so settings_ still holds its defaults.
    if (!ini) return StartupResult::ConfigPathTooLong;
    configPath_ = *ini;
    settings_ = readStartupSettings(configPath_);
    // When the page cannot be set, settings_ takes the one in force, so settings() does not go on
    // naming a page that was refused.
    if (!platform::setAnsiCodePage(settings_.codePage)) settings_.codePage = platform::ansiCodePage();
    // 3. From here on a fault stops the router before the program dies.
    installFaultHandler();
    // 5. Language: a missing library silently leaves the built-in one.
    language_ = loadLanguageLibrary(options_.programPath.parent_path(), settings_.lang);
    // 6. The instance rule.
    if (settings_.mutex != 0 && instance_->alreadyRunning()) return StartupResult::AlreadyRunning;
    // 9. The program log, recreated at every start.
    if (std::optional<std::filesystem::path> logPath =
            platform::derivedPath(platform::logBaseFor(options_.programPath), platform::kProgramLogSuffix))
        log_.Open(*logPath, 3);
    // An unusable lock cannot tell a second instance apart; say so rather
    // than drop the rule unnoticed.
    if (instanceRuleUnenforced())
        log_.WriteText(3, u"Single-instance check off: " + platform::fromUtf8(instance_->reason()) + u".\r\n");
    // 10. The modules.
    if (!createModules()) return StartupResult::ModulesFailed;
    return StartupResult::Ok;
}

// A step fails in three cases treated alike: no factory, a factory that returns false, or one that
// leaves the pointer null. The raw pointer passes to its owning member right after the check, so a
// later failure leaves it for destroyModules to release.
bool AppCore::createModules() {
    const ModuleFactories& f = options_.factories;
    auto fail = [this](Module m) {
        failedModule_ = m;
        return false;
    };
    IPort* port = nullptr;
    if (!f.createPort || !f.createPort(&port, 1) || !port) return fail(Module::MainPort);
    mainPort_.reset(port);
    if (settings_.useMux != 0) {
        // Cleared so that a factory which reports success without writing the pointer is caught
        // here; otherwise the main port would end up with two owners.
        port = nullptr;
        if (!f.createPort(&port, 1) || !port) return fail(Module::SubPort);
        subPort_.reset(port);
    }
    for (std::unique_ptr<PortAttr>* record :
         {&m_pPortAttrMain, &m_pPortAttrSub, &m_pPortAttrVModem1, &m_pPortAttrVModem2, &m_pPortAttrUsbModem}) {
        // A record that already exists keeps its contents. All five are made even when UseMux is
        // 0, so the record pointers in appLink are set in both modes.
        if (!*record) *record = std::make_unique<PortAttr>();  // value-initialised: all zero
    }
    ISms* sms = nullptr;
    if (!f.createSms || !f.createSms(&sms) || !sms) return fail(Module::Sms);
    sms_.reset(sms);
    IPhonebook* phonebook = nullptr;
    if (!f.createPb || !f.createPb(&phonebook) || !phonebook) return fail(Module::Phonebook);
    phonebook_.reset(phonebook);
    IGroups* groups = nullptr;
    if (!f.createPbg || !f.createPbg(&groups) || !groups) return fail(Module::Groups);
    groups_.reset(groups);
    IMemo* memo = nullptr;
    if (!f.createMemo || !f.createMemo(&memo) || !memo) return fail(Module::Memo);
    memo_.reset(memo);
    IAtorix* router = nullptr;
    if (!f.createAtorix || !f.createAtorix(&router) || !router) return fail(Module::Router);
    router_.reset(router);
    // Published only once router_ owns the object; destroyModules withdraws it again before the
    // release.
    setFaultRouter(router);

    logEnabled_ = readLogEnable(configPath_);
    // Must come after the last factory, because giveLogFiles uses the ports, sms_ and phonebook_
    // without null checks.
    if (logEnabled_) giveLogFiles();
    return true;
}

// Needs a complete set of modules. The sub port is touched only when UseMux is not 0, the same
// condition under which createModules makes it.
void AppCore::giveLogFiles() {
    std::filesystem::path base = platform::logBaseFor(options_.programPath);
    // A name that does not fit the buffers leaves that module without a log
    // rather than writing under a cut name.
    auto give = [&](Module module, std::string_view suffix, auto&& setLogFile) {
        std::optional<std::filesystem::path> path = platform::derivedPath(base, suffix);
        if (!path) return;
        std::u16string wide = platform::fromUtf8(path->native());
        // The pointer refers to a local string that ends with this lambda, so it is good for the
        // duration of the call only.
        setLogFile(wide.c_str());
        // Recorded only for names that fitted, so moduleLogFiles() lists just the paths really
        // handed out.
        moduleLogFiles_.push_back({module, *path});
    };
    if (settings_.useMux != 0) {
        // Both port logs carry this start's time, so each start writes a new pair.
        platform::LocalTime now = platform::localNow();
        // The time is read once for both names; two readings could fall on either side of a second
        // and split the pair.
        give(Module::MainPort, platform::muxLogSuffix(now, platform::MuxPort::Main),
             [&](const char16_t* p) { mainPort_->setLogFile(p); });
        give(Module::SubPort, platform::muxLogSuffix(now, platform::MuxPort::Sub),
             [&](const char16_t* p) { subPort_->setLogFile(p); });
    } else {
        give(Module::MainPort, platform::kPortLogSuffix, [&](const char16_t* p) { mainPort_->setLogFile(p); });
    }
    give(Module::Sms, platform::kSmsLogSuffix, [&](const char16_t* p) { sms_->setLogFile(p); });
    give(Module::Phonebook, platform::kPhonebookLogSuffix, [&](const char16_t* p) { phonebook_->setLogFile(p); });
}

// Requires mainPort_, which the last lines use unchecked; destroyModules tests it first. A
// callback from setClosePorts replaces the whole sequence, including the clearing of the connected
// flag.
void AppCore::closePortsForExit() {
    if (closePorts_) {
        closePorts_();
        return;
    }
    // The router stops before either port closes, so it is not left running on a closed port.
    if (router_) router_->stop();
    if (settings_.useMux != 0 && subPort_) subPort_->close();
    mainPort_->close();
    device_.connected = 0;
}

void AppCore::destroyModules() {
    // Runs while the ports and the router still exist. On a second call mainPort_ is already null,
    // so the ports are not closed twice.
    if (mainPort_) closePortsForExit();
    m_pPortAttrMain.reset();
    m_pPortAttrSub.reset();
    m_pPortAttrVModem1.reset();
    m_pPortAttrVModem2.reset();
    m_pPortAttrUsbModem.reset();
    for (ModulePtr<IPort>* port : {&mainPort_, &subPort_}) {
        if (*port) {
            (*port)->closeLogFile();
            port->reset();
        }
    }
    // This block and those below check their pointer because creation may have stopped before that
    // module, and because a repeated call finds it released.
    if (sms_) {
        sms_->closeLog();
        sms_.reset();
    }
    if (groups_) {
        groups_->closeLog();
        groups_.reset();
    }
    if (phonebook_) {
        phonebook_->closeLog();
        phonebook_.reset();
    }
    if (memo_) {
        memo_->closeLog();
        memo_.reset();
    }
    // The fault handler must not reach a released router.
    setFaultRouter(nullptr);
    router_.reset();
}

void AppCore::exitInstance() {
    // Deliveries end before anything is torn down, so none should arrive for a module that is
    // being released.
    if (mainPort_) mainPort_->stopNotification();
    destroyModules();
    log_.Close();
}

// Refills the one link_ object and returns a reference to it. The port and record pointers are
// those of the moment, so call it again after modules are created or destroyed.
link::AppLink& AppCore::appLink() {
    link_.iniPath = configPath_;
    link_.settings = link::LinkSettings{settings_.retryTimes, settings_.retryInternal, settings_.useMux,
                                        settings_.manual,     settings_.port,          settings_.baud};
    link_.records = link::PortRecords{m_pPortAttrMain.get(), m_pPortAttrSub.get(), m_pPortAttrVModem1.get(),
                                      m_pPortAttrVModem2.get(), m_pPortAttrUsbModem.get()};
    // Shared, not a snapshot: what the connection writes here is what device() returns.
    link_.state = &device_;
    link::ConnectModules& m = link_.modules;
    m.mainPort = mainPort_.get();
    m.subPort = subPort_.get();
    // These callbacks look at the member when they run, not now. After the module is released they
    // do nothing.
    m.setSmsPort = [this](IPort* p) { if (sms_) sms_->setPort(p); };
    m.setPhonebookPort = [this](IPort* p) { if (phonebook_) phonebook_->setPort(p); };
    m.setGroupPort = [this](IPort* p) { if (groups_) groups_->setPort(p); };
    m.setMemoPort = [this](IPort* p) { if (memo_) memo_->setPort(p); };
    // Unlike the callbacks around it, this is fixed at the time of the call.
    m.hasRouter = router_ != nullptr;
    m.routerSetPort = [this](IPort* p, int second) { if (router_) router_->setPort(p, second); };
    m.routerSetNotification = [this](platform::MessageTarget* t, int a, int b, unsigned msg) {
        if (router_) router_->setNotification(t, a, b, msg);
    };
    m.routerStop = [this] { if (router_) router_->stop(); };
    return link_;
}

} // namespace korven
