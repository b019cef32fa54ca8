#pragma once
// Contract of the phonebook-group library (factory CreatePBG). The program
// calls these operations in slot order; the object is ended with release().
#include <cstddef>
#include <cstdint>

namespace korven {
class IPort;

// One phonebook group as the library hands it out and the store keeps it.
// The library owns the record it returns from entryAt; callers copy it.
struct GroupRecord {
    std::uint8_t reserved[8];     // zero
    std::uint32_t id;             // 1..; the program adds 16..19 for SIM4..SIM1
    std::uint32_t storage;        // 2 card memory, 4 SIM1
    std::uint32_t attribute;      // the card's attribute octet, carried unchanged
    std::uint32_t wideName;       // 1 when the name holds a character above U+00FF
    std::uint32_t memberCount;
    char16_t name[18];            // UTF-16, at most 17 characters, NUL-terminated
};
static_assert(sizeof(GroupRecord) == 64);
static_assert(offsetof(GroupRecord, id) == 8);
static_assert(offsetof(GroupRecord, storage) == 12);
static_assert(offsetof(GroupRecord, attribute) == 16);
static_assert(offsetof(GroupRecord, wideName) == 20);
static_assert(offsetof(GroupRecord, memberCount) == 24);
static_assert(offsetof(GroupRecord, name) == 28);

class IGroups {
public:
    virtual int setLogFile(const char16_t* path) = 0;            // 1 creates or empties the log
    virtual int closeLog() = 0;                                  // 2
    virtual int setPort(IPort* port) = 0;                        // 3 after each connection
    virtual int prepare() = 0;                                   // 4 makes the record buffer
    virtual int selectStorage(int storage) = 0;                  // 5 2 card memory, 4 SIM1
    virtual int read(int* count, int* capacity) = 0;             // 6 lists the group ids
    virtual int unusedSlot7() = 0;                               // 7 never called
    virtual int setOption(int key, int* value) = 0;              // 8 key 1: handshake version
    virtual const GroupRecord* entryAt(int index) = 0;           // 9 null on failure
    virtual int addGroup(GroupRecord* record) = 0;               // 10 assigns the lowest free id
    virtual int modifyGroup(GroupRecord* record) = 0;            // 11
    virtual int deleteGroup(GroupRecord* record) = 0;            // 12
    virtual void release() = 0;                                  // 13 destroys the object

protected:
    virtual ~IGroups() = default;                                // 14 destroy
};

// setOption(kGroupOptionMmiVersion, &version): 1, 2 or 101.
inline constexpr int kGroupOptionMmiVersion = 1;

} // namespace korven

// Stores a new object in *out; nonzero when it was made.
extern "C" int CreatePBG(korven::IGroups** out);
