/*
 * Builds the module objects a core test runs against and writes down the order in which the core
 * uses them. The function pointers from fakeFactories lead to makeFake, which journals the
 * creation and then either reports failure or hands out a new heap object. The fakes append to
 * whatever Journal g_journal points to, so a test must set that pointer before the first factory
 * call and keep the Journal alive until the last object is released. Each fake deletes itself in
 * release, so the core must not touch it afterwards.
 */
#pragma once
// Recording doubles of the seven module objects: every call the core makes
// on them lands in one shared journal, in order, as "<object>.<operation>".
#include <string>
#include <vector>

#include "core/Modules.h"
#include "smsvane/testing/SmsDouble.h"

namespace korven::test {

// Both lists are shared by all the objects: calls keeps the overall order, while logFiles keeps
// the paths alone, in the order the setLogFile calls came. The factory count runs on across every
// kind of factory, so a test needs a fresh Journal for failAt to count from 0 again.
struct Journal {
    std::vector<std::string> calls;
    std::vector<std::u16string> logFiles;
    // With -1 no factory fails, because factoryCalls starts at 0 and counts upwards.
    int failAt = -1;  // factory number (0-based, in call order) that fails
    int factoryCalls = 0;
    // Compares first and counts afterwards: with failAt 2, calls 0 and 1 succeed, call 2 fails and
    // call 3 succeeds again. It has to be asked exactly once per factory call, or the numbering
    // shifts.
    bool nextFactoryFails() { return factoryCalls++ == failAt; }
    void add(const std::string& s) { calls.push_back(s); }
};

// The factories are plain function pointers: they reach the journal here.
inline Journal* g_journal = nullptr;

// One class serves both ports; the name given at construction is the prefix that keeps their
// entries apart, as in "port1.open" and "port2.open".
class FakePort final : public IPort {
public:
    explicit FakePort(std::string name) : name_(std::move(name)) {}
    int setLogFile(const char16_t* path) override {
        g_journal->add(name_ + ".setLogFile");
        // The text is copied into the journal, so the caller's buffer may go away afterwards, but
        // path must be non-null and terminated.
        g_journal->logFiles.push_back(path);
        return 1;
    }
    int closeLogFile() override { return note("closeLogFile"); }
    int open(const PortAttr*) override { return note("open"); }
    int purge() override { return note("purge"); }
    // Answers 0 even after open, and leaves no entry, so asking for the state does not change the
    // order a test expects.
    int isOpen() override { return 0; }
    int read(char*, int, int*, int) override { return note("read"); }
    int write(const char*, int, int) override { return note("write"); }
    // The call is journaled, but there is no answer text: the caller gets null.
    const char* sendCommand(const char*, int, int) override {
        note("sendCommand");
        return nullptr;
    }
    int setNotification(platform::MessageTarget*, int, int, unsigned) override { return note("setNotification"); }
    int stopNotification() override { return note("stopNotification"); }
    int close() override { return note("close"); }
    void release() override {
        // Journaled before the delete, because note still reads name_ from this object.
        note("release");
        delete this;
    }
    int handBack(const char*, int) override { return note("handBack"); }

private:
    // The 1 is the result of every operation that returns note's value. That includes read, which
    // fills neither its buffer nor its count.
    int note(const char* op) {
        g_journal->add(name_ + "." + op);
        return 1;
    }
    std::string name_;
};

// Overrides just the calls whose order matters here; the rest of the interface comes from
// SmsDouble.
class FakeSms final : public korven::testing::SmsDouble {
public:
    void setLogFile(const char16_t* path) override {
        g_journal->add("sms.setLogFile");
        g_journal->logFiles.push_back(path);
    }
    void closeLog() override { g_journal->add("sms.closeLog"); }
    void setPort(IPort*) override { g_journal->add("sms.setPort"); }
    void release() override {
        g_journal->add("sms.release");
        destroy();
    }
    // Leaves no entry of its own: "sms.release" appears only when the object goes through release.
    void destroy() override { delete this; }
};

// Journals the log calls and release. setPort succeeds without an entry, and the remaining calls
// answer 0 or null and leave their out parameters as they were.
class FakePhonebook final : public IPhonebook {
public:
    int setLogFile(const char16_t* path) override {
        g_journal->add("pb.setLogFile");
        g_journal->logFiles.push_back(path);
        return 1;
    }
    int closeLog() override {
        g_journal->add("pb.closeLog");
        return 1;
    }
    int setPort(IPort*) override { return 1; }
    int unusedSlot4() override { return 0; }
    int selectStorage(int) override { return 0; }
    int read(int*, int*, int) override { return 0; }
    int limits(int, int*) override { return 0; }
    int setOption(int, int*) override { return 0; }
    const PhonebookEntry* entryAt(int) override { return nullptr; }
    int unusedSlot10() override { return 0; }
    int unusedSlot11() override { return 0; }
    int unusedSlot12() override { return 0; }
    int addEntry(PhonebookEntry*) override { return 0; }
    int modifyEntry(PhonebookEntry*) override { return 0; }
    int deleteEntry(PhonebookEntry*) override { return 0; }
    void release() override {
        g_journal->add("pb.release");
        delete this;
    }
};

// Differs from the phonebook double in its fixed answers: prepare, selectStorage and setOption
// give 1 here, while read and the group changes give 0.
class FakeGroups final : public IGroups {
public:
    int setLogFile(const char16_t* path) override {
        g_journal->add("pbg.setLogFile");
        g_journal->logFiles.push_back(path);
        return 1;
    }
    int closeLog() override {
        g_journal->add("pbg.closeLog");
        return 1;
    }
    int setPort(IPort*) override { return 1; }
    int prepare() override { return 1; }
    int selectStorage(int) override { return 1; }
    int read(int*, int*) override { return 0; }
    int unusedSlot7() override { return 0; }
    int setOption(int, int*) override { return 1; }
    const GroupRecord* entryAt(int) override { return nullptr; }
    int addGroup(GroupRecord*) override { return 0; }
    int modifyGroup(GroupRecord*) override { return 0; }
    int deleteGroup(GroupRecord*) override { return 0; }
    void release() override {
        g_journal->add("pbg.release");
        delete this;
    }
};

// Accepts a port and log files, but storage selection, reads, options and changes all answer 0,
// and cardClock gives null.
class FakeMemo final : public IMemo {
public:
    int setLogFile(const char16_t* path) override {
        g_journal->add("memo.setLogFile");
        g_journal->logFiles.push_back(path);
        return 1;
    }
    int closeLog() override {
        g_journal->add("memo.closeLog");
        return 1;
    }
    int setPort(IPort*) override { return 1; }
    int unusedSlot4() override { return 0; }
    int selectStorage(int) override { return 0; }
    int read(int*, int*) override { return 0; }
    int unusedSlot7() override { return 0; }
    int setOption(int, int*) override { return 0; }
    const MemoEntry* entryAt(int) override { return nullptr; }
    int addEntry(MemoEntry*) override { return 0; }
    int modifyEntry(MemoEntry*) override { return 0; }
    int deleteEntry(MemoEntry*) override { return 0; }
    const int* cardClock() override { return nullptr; }
    int unusedSlot14() override { return 0; }
    void release() override {
        g_journal->add("memo.release");
        delete this;
    }
};

// Has no log file, so it adds nothing to logFiles; stop and release are the calls that show in the
// journal, which lets a test check which came first.
class FakeRouter final : public IAtorix {
public:
    int setPort(IPort*, int) override { return 1; }
    const char* send(int, std::int32_t, const char16_t*, int) override { return nullptr; }
    int setNotification(platform::MessageTarget*, int, int, unsigned) override { return 1; }
    int stop() override {
        g_journal->add("router.stop");
        return 1;
    }
    void release() override {
        g_journal->add("router.release");
        delete this;
    }
};

// Each factory records its call and fails when the journal says so.
template <typename Interface, typename Fake>
int makeFake(Interface** out, const std::string& name, Fake* (*make)()) {
    // Recorded before the failure is decided, so a creation that fails still shows in calls, with
    // no later entry from that object.
    g_journal->add("Create" + name);
    if (g_journal->nextFactoryFails()) {
        *out = nullptr;
        return 0;
    }
    *out = make();
    return 1;
}

// A version other than 1 is refused before anything is journaled or counted, so it does not use up
// a factory number, and out stays untouched.
inline int fakeCreatePort(IPort** out, int version) {
    // The main port is made first; a second call makes the second port.
    if (version != 1) return 0;
    // Must be read before makeFake raises the count. Any port made after another factory call is
    // "port2", even if that earlier call failed.
    bool main = g_journal->factoryCalls == 0;
    // The unary plus turns each captureless lambda into the plain function pointer makeFake takes.
    // Nothing can be captured, which is why the two names are written out in separate lambdas.
    return makeFake<IPort, FakePort>(out, "Port", main ? +[] { return new FakePort("port1"); }
                                                      : +[] { return new FakePort("port2"); });
}
inline int fakeCreateSms(ISms** out) { return makeFake<ISms, FakeSms>(out, "SMS", +[] { return new FakeSms; }); }
inline int fakeCreatePb(IPhonebook** out) {
    return makeFake<IPhonebook, FakePhonebook>(out, "PB", +[] { return new FakePhonebook; });
}
inline int fakeCreatePbg(IGroups** out) {
    return makeFake<IGroups, FakeGroups>(out, "PBG", +[] { return new FakeGroups; });
}
inline int fakeCreateMemo(IMemo** out) { return makeFake<IMemo, FakeMemo>(out, "Memo", +[] { return new FakeMemo; }); }
inline int fakeCreateAtorix(IAtorix** out) {
    return makeFake<IAtorix, FakeRouter>(out, "Atorix", +[] { return new FakeRouter; });
}

// One createPort entry serves both ports. The table holds no state itself, so copies of it all
// lead to the same g_journal.
inline ModuleFactories fakeFactories() {
    ModuleFactories f;
    f.createPort = fakeCreatePort;
    f.createSms = fakeCreateSms;
    f.createPb = fakeCreatePb;
    f.createPbg = fakeCreatePbg;
    f.createMemo = fakeCreateMemo;
    f.createAtorix = fakeCreateAtorix;
    return f;
}

} // namespace korven::test
