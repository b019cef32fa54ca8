#pragma once
// Contract of the memo component (factory CreateMemo). Slots keep their
// order; the ones the program never calls keep their place.
#include "contracts/MemoEntry.h"

namespace korven {
class IPort;

class IMemo {
public:
    virtual int setLogFile(const char16_t* path) = 0;         // 1
    virtual int closeLog() = 0;                               // 2
    virtual int setPort(IPort* port) = 0;                     // 3
    virtual int unusedSlot4() = 0;                            // 4
    virtual int selectStorage(int location) = 0;              // 5
    virtual int read(int* count, int* capacity) = 0;          // 6
    virtual int unusedSlot7() = 0;                            // 7
    virtual int setOption(int option, int* value) = 0;        // 8
    virtual const MemoEntry* entryAt(int index) = 0;          // 9
    virtual int addEntry(MemoEntry* memo) = 0;                // 10
    virtual int modifyEntry(MemoEntry* memo) = 0;             // 11
    virtual int deleteEntry(MemoEntry* memo) = 0;             // 12
    // Six values owned by the component: two-digit year, month, day, hour,
    // minute, second of the card's clock; null on failure.
    virtual const int* cardClock() = 0;                       // 13
    virtual int unusedSlot14() = 0;                           // 14
    virtual void release() = 0;                               // 15

protected:
    ~IMemo() = default;
};

} // namespace korven

extern "C" int CreateMemo(korven::IMemo** out);
