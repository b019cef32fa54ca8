/*
 * Replaces the card's modules, the card's state and the window by objects that answer from public
 * fields and log what they were asked. A test fills the lists, runs a download and reads the logs.
 * The phonebook and message doubles keep a current storage: selecting sets it, and the following
 * read or listing answers from that storage's list. Failure fields and hooks let a test break a
 * chosen step or change the card's state in the middle of a download.
 */
#pragma once
// Recording doubles of the card's modules and of the window, for the
// download tests. Each module answers from plain lists a test fills in.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "contracts/IGroups.h"
#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "smsvane/testing/SmsDouble.h"
#include "store/DownloadUi.h"

namespace korven::store::test {

// A location the test never filled reads successfully as empty, because the map creates its list
// on first use. Entries are handed out as pointers into these lists, so a list must not change
// while a caller holds one.
struct FakePhonebook final : IPhonebook {
    std::map<int, std::vector<PhonebookEntry>> storages;  // by location
    std::vector<int> failSelect, failRead;
    std::vector<int> unreadable;  // indexes whose entryAt fails
    std::vector<int> selected;
    int current = 0;
    // Called after entryAt(index) when set; lets a test pull the card out.
    std::function<void(int)> onEntry;
    // Called as a storage's read starts, with its location.
    std::function<void(int)> onRead;

    int setLogFile(const char16_t*) override { return 1; }
    int closeLog() override { return 1; }
    int setPort(IPort*) override { return 1; }
    int unusedSlot4() override { return 0; }
    // The location is logged and becomes current even when the selection is made to fail, so
    // selected shows attempts, not successes.
    int selectStorage(int location) override {
        selected.push_back(location);
        current = location;
        return std::find(failSelect.begin(), failSelect.end(), location) == failSelect.end();
    }
    // The hook runs before failRead is consulted, so it can make the very read that is starting
    // fail. A failed read leaves both outputs untouched.
    int read(int* used, int* capacity, int) override {
        if (onRead) onRead(current);
        if (std::find(failRead.begin(), failRead.end(), current) != failRead.end()) return 0;
        *used = int(storages[current].size());
        *capacity = 500;
        return 1;
    }
    int limits(int, int*) override { return 0; }
    int setOption(int, int*) override { return 1; }
    // The hook runs first, so a test can act on an entry that is still delivered. An index in
    // unreadable gives null in whichever storage is current, and so does one past the end; a
    // negative index must not be passed.
    const PhonebookEntry* entryAt(int index) override {
        if (onEntry) onEntry(index);
        if (std::find(unreadable.begin(), unreadable.end(), index) != unreadable.end()) return nullptr;
        auto& list = storages[current];
        return index < int(list.size()) ? &list[std::size_t(index)] : nullptr;
    }
    int unusedSlot10() override { return 0; }
    int unusedSlot11() override { return 0; }
    int unusedSlot12() override { return 0; }
    int addEntry(PhonebookEntry*) override { return 0; }
    int modifyEntry(PhonebookEntry*) override { return 0; }
    int deleteEntry(PhonebookEntry*) override { return 0; }
    void release() override {}
};

// Has one list, and selection succeeds for location 2 alone. Unlike the phonebook double, an index
// out of range throws from at() instead of giving null.
struct FakeMemo final : IMemo {
    std::vector<MemoEntry> memos;
    bool failRead = false;
    int setLogFile(const char16_t*) override { return 1; }
    int closeLog() override { return 1; }
    int setPort(IPort*) override { return 1; }
    int unusedSlot4() override { return 0; }
    int selectStorage(int location) override { return location == 2; }
    int read(int* count, int* capacity) override {
        if (failRead) return 0;
        *count = int(memos.size());
        *capacity = 100;
        return 1;
    }
    int unusedSlot7() override { return 0; }
    int setOption(int, int*) override { return 1; }
    const MemoEntry* entryAt(int index) override { return &memos.at(std::size_t(index)); }
    int addEntry(MemoEntry*) override { return 0; }
    int modifyEntry(MemoEntry*) override { return 0; }
    int deleteEntry(MemoEntry*) override { return 0; }
    const int* cardClock() override { return nullptr; }
    int unusedSlot14() override { return 0; }
    void release() override {}
};

// Works from a single list like the memo double, but accepts whatever location is selected.
struct FakeGroups final : IGroups {
    std::vector<GroupRecord> groups;
    bool failRead = false;
    int setLogFile(const char16_t*) override { return 1; }
    int closeLog() override { return 1; }
    int setPort(IPort*) override { return 1; }
    int prepare() override { return 1; }
    int selectStorage(int) override { return 1; }
    int read(int* count, int* capacity) override {
        if (failRead) return 0;
        *count = int(groups.size());
        *capacity = 20;
        return 1;
    }
    int unusedSlot7() override { return 0; }
    int setOption(int, int*) override { return 1; }
    const GroupRecord* entryAt(int index) override { return &groups.at(std::size_t(index)); }
    int addGroup(GroupRecord*) override { return 0; }
    int modifyGroup(GroupRecord*) override { return 0; }
    int deleteGroup(GroupRecord*) override { return 0; }
    void release() override {}
};

// Listing copies the current storage into last, and recordAt points into that copy. A record
// pointer is therefore good only until the next listing, and later changes to storages do not show
// in it.
struct FakeSms final : korven::testing::SmsDouble {
    std::map<int, std::vector<SmsRecord>> storages;  // 0 card memory, 1..4 SIM
    std::vector<int> activeSims;
    std::vector<int> listed;
    bool failMode = false;
    int failActiveSim = 0;
    // Starts outside the 0..4 used for storages, so a listing made without a selection shows up as
    // 5 in listed.
    int current = 5;
    platform::MessageTarget* progress = nullptr;
    std::vector<SmsRecord> last;

    void setProgressWindow(platform::MessageTarget* w) override { progress = w; }
    int checkConnection() override { return 1; }
    int disableEcho() override { return 1; }
    int networkStatus() override { return 1; }
    // Mode 0 is the one accepted; another fails even without failMode.
    int setMode(int mode) override { return !failMode && mode == 0; }
    int registerIncoming() override { return 1; }
    int selectStorage(int storage) override {
        current = storage;
        return 1;
    }
    int selectStorages(int, int) override { return 1; }
    int listAll(int* count) override {
        listed.push_back(current);
        last = storages[current];
        *count = int(last.size());
        return 1;
    }
    SmsRecord* recordAt(int i) override { return &last.at(std::size_t(i)); }
    // The attempt is logged before it can fail. SIMs count from 1, so the default failActiveSim of
    // 0 refuses none of them.
    int selectActiveSim(int sim) override {
        activeSims.push_back(sim);
        return sim != failActiveSim;
    }
};

// Bit 0 of simMask is SIM1 and bit 3 is SIM4: 0b0101 means SIM1 and SIM3, a count of 2.
struct FakeCard final : CardState {
    bool ready = true;
    bool connected = true;
    int simMask = 1;
    int version = 2;
    bool isDeviceReady() override { return ready; }
    bool isConnected() override { return connected; }
    // With an empty mask slot 1 still counts as present, and simCount agrees by giving 1 instead
    // of 0. Slots outside 1..4 are refused before the shift.
    bool isSimSlotAvailable(int slot) override {
        if (slot == 1 && simMask == 0) return true;
        return slot >= 1 && slot <= 4 && (simMask & (1 << (slot - 1)));
    }
    int simCount() override {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += (simMask >> i) & 1;
        return n ? n : 1;
    }
    int mmiVersion() override { return version; }
};

// Keeps each kind of call in its own list, in call order. Order between different kinds, such as a
// status text and a box, is not recorded.
struct RecordingUi final : DownloadUi {
    struct Box {
        std::u16string text, caption;
        MessageIcon icon;
    };
    std::vector<bool> busy;
    std::vector<std::u16string> status;
    std::vector<Box> boxes;
    std::vector<std::pair<ViewHint, std::uint32_t>> hints;
    std::vector<std::pair<int, int>> progressSteps;
    int modified = 0;
    std::uint32_t category = 0x10001;
    std::function<void()> onStep;  // lets a test act between records (at each progress step)

    void setBusy(bool b) override { busy.push_back(b); }
    void progress(platform::ProgressStep step, int value) override {
        progressSteps.emplace_back(int(step), value);
        // The step is logged before the hook acts, so a card pulled out here goes away after the
        // step was reported.
        if (step == platform::kProgressStep && onStep) onStep();
    }
    void statusText(const std::u16string& text) override { status.push_back(text); }
    void messageBox(const std::u16string& text, const std::u16string& caption, MessageIcon icon) override {
        boxes.push_back({text, caption, icon});
    }
    void updateViews(ViewHint hint, std::uint32_t code) override { hints.emplace_back(hint, code); }
    void setModified() override { ++modified; }
    std::uint32_t currentCategory() override { return category; }
    platform::MessageTarget* progressTarget() override { return nullptr; }
};

} // namespace korven::store::test
