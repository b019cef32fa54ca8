/*
 * Lets callers work with a phonebook through an abstract object from CreatePB, without knowing the
 * class behind it. Entries cross as pointers to the fixed-layout PhonebookEntry, and settings as
 * an option key with a pointer to the value.
 */
#pragma once
// Contract of the phonebook component (factory CreatePB). Slots keep their
// order; the ones the program never calls keep their place.
#include "contracts/PhonebookEntry.h"

namespace korven {
class IPort;

class IPhonebook {
public:
    virtual int setLogFile(const char16_t* path) = 0;              // 1
    virtual int closeLog() = 0;                                    // 2
    virtual int setPort(IPort* port) = 0;                          // 3
    virtual int unusedSlot4() = 0;                                 // 4
    virtual int selectStorage(int location) = 0;                   // 5
    virtual int read(int* used, int* capacity, int loadEntries) = 0; // 6
    virtual int limits(int reserved, int* out3) = 0;               // 7
    virtual int setOption(int option, int* value) = 0;             // 8
    // The record comes back const, while modifyEntry and deleteEntry take a mutable one, so a
    // caller edits and passes its own copy.
    virtual const PhonebookEntry* entryAt(int index) = 0;          // 9
    virtual int unusedSlot10() = 0;                                // 10
    virtual int unusedSlot11() = 0;                                // 11
    virtual int unusedSlot12() = 0;                                // 12
    virtual int addEntry(PhonebookEntry* entry) = 0;               // 13
    virtual int modifyEntry(PhonebookEntry* entry) = 0;            // 14
    virtual int deleteEntry(PhonebookEntry* entry) = 0;            // 15
    virtual void release() = 0;                                    // 16

protected:
    // Being protected, it keeps callers from using delete on an interface pointer; release() ends
    // the object instead.
    ~IPhonebook() = default;
};

// setOption(kOptionMmiVersion, &version): the handshake version 1, 2 or 101.
inline constexpr int kOptionMmiVersion = 1;

} // namespace korven

extern "C" int CreatePB(korven::IPhonebook** out);
