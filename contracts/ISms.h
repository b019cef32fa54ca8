#pragma once
// The SMS library's interface: one object made by CreateSMS, its operations
// in a fixed slot order that callers rely on. Nonzero results mean success;
// no exception leaves the library.
#include <cstddef>
#include <cstdint>

#include "contracts/Port.h"

namespace korven::platform { class MessageTarget; }

namespace korven {

// One short message as it crosses the interface. 496 bytes, zero-filled
// before use; every text is UTF-16 and NUL-terminated.
struct SmsRecord {
    // Originator (received) or destination (to send); may begin with '+'.
    // An address field holds up to 20 octets: 40 digits after the '+'.
    char16_t address[42];
    std::int32_t ucs2;          // 1: body is 16-bit; 0: 7-bit or 8-bit
    std::int32_t length;        // characters (octets for 8-bit and 16-bit bodies read from the card)
    char16_t text[162];         // body, at most 161 characters
    std::int32_t concatenated;  // 1 when the message carries a concatenation header
    std::int32_t reference;  // concatenation reference 0..255, or 0..65535 when received with a 16-bit element
    std::int32_t parts;         // number of parts
    std::int32_t sequence;      // this part's number, from 1
    std::int32_t statusReport;  // requested (sending) or indicated (received)
    std::int32_t validity;      // hours when sending; the raw octet of a stored outgoing message
    std::int32_t index;         // index in the card's storage
    char16_t timestamp[20];     // "yy-MM-dd hh:mm:ss"
    std::int32_t storage;       // 0 card memory, 1..4 SIM1..SIM4
    std::int32_t status;        // 0 unread, 1 read, 2 stored unsent, 3 stored sent
    std::int32_t hasSmsc;       // 1 when the listed PDU carried a service-centre address
};
static_assert(sizeof(SmsRecord) == 496);
static_assert(offsetof(SmsRecord, address) == 0);
static_assert(offsetof(SmsRecord, ucs2) == 84);
static_assert(offsetof(SmsRecord, length) == 88);
static_assert(offsetof(SmsRecord, text) == 92);
static_assert(offsetof(SmsRecord, concatenated) == 416);
static_assert(offsetof(SmsRecord, reference) == 420);
static_assert(offsetof(SmsRecord, parts) == 424);
static_assert(offsetof(SmsRecord, sequence) == 428);
static_assert(offsetof(SmsRecord, statusReport) == 432);
static_assert(offsetof(SmsRecord, validity) == 436);
static_assert(offsetof(SmsRecord, index) == 440);
static_assert(offsetof(SmsRecord, timestamp) == 444);
static_assert(offsetof(SmsRecord, storage) == 484);
static_assert(offsetof(SmsRecord, status) == 488);
static_assert(offsetof(SmsRecord, hasSmsc) == 492);

// A status report decoded from its PDU: the recipient as address, the
// status octet's two hex digits as text, the discharge time as
// "yy-MM-dd(hh:mm:ss)" and the reported message's TP-MR as reference. A received message whose sender asked for a report
// has the flag too, with a plain time stamp.
inline bool isDecodedStatusReport(const SmsRecord& r) { return r.statusReport && r.timestamp[8] == u'('; }

// Error codes kept by lastError(); a failing operation sets its own.
enum SmsError : int {
    kSmsErrNone = 0,
    kSmsErrCheckConnection = 1,
    kSmsErrDisableEcho = 2,
    kSmsErrSetMode = 3,
    kSmsErrNetworkStatus = 4,
    kSmsErrQueryServiceCentre = 11,
    kSmsErrSetServiceCentre = 12,
    kSmsErrRegisterIncoming = 13,
    kSmsErrSelectStorage = 14,
    kSmsErrCapacity = 15,
    kSmsErrListAll = 16,
    kSmsErrReadOne = 17,
    kSmsErrSend = 18,
    kSmsErrDeleteOne = 19,
    kSmsErrDeleteAll = 20,
    kSmsErrSelectActiveSim = 21,
};

// Why a listed entry's PDU gave no message (undecodedAt).
enum SmsUndecodedReason : int {
    kSmsUndecodedNone = 0,
    kSmsUndecodedLengths = 1,  // the PDU is not as long as its TPDU length says
    kSmsUndecodedReservedType = 2,  // a reserved message type
    kSmsUndecodedCutShort = 3,  // the PDU ends before its body
    kSmsUndecodedCompressed = 4,  // a compressed body, which is not read
    kSmsUndecodedBadBody = 5,  // the body is not what its coding scheme says
};

// A listed entry whose PDU gave no message: the PDU as the card sent it
// (hex, NUL-terminated) and why. Owned by the library until its next list.
struct SmsUndecoded {
    const char* pdu;
    int reason;  // SmsUndecodedReason
};

class ISms {
public:
    virtual void setLogFile(const char16_t* path) = 0;                         // 1  creates or empties; null ignored
    virtual void closeLog() = 0;                                               // 2
    virtual void setProgressWindow(platform::MessageTarget* window) = 0;       // 3  progress: message 1627
    virtual void setProgressThread(platform::MessageTarget* thread) = 0;       // 4  used when no window is set
    virtual void setPort(IPort* port) = 0;                                     // 5  not owned
    virtual IPort* port() = 0;                                                 // 6
    virtual int checkConnection() = 0;                                         // 7  "AT"
    virtual int disableEcho() = 0;                                             // 8  "ATE0"
    virtual int networkStatus() = 0;                                           // 9  +CREG stat; 4 on failure
    virtual const char16_t* queryServiceCentre() = 0;                          // 10 owned by the library until the next query
    virtual int setServiceCentre(const char16_t* number) = 0;                  // 11 optional '+' and digits only
    virtual int setMode(int mode) = 0;                                         // 12 0 PDU, 1 text
    virtual int registerIncoming() = 0;                                        // 13 "AT+CNMI=3,3,0,1"
    virtual int selectStorage(int storage) = 0;                                // 14 0 card memory, 1..4 SIM
    virtual int selectStorages(int readStorage, int writeStorage) = 0;         // 15
    virtual int capacity(int* total, int* used) = 0;                           // 16
    virtual const char* capacityText() = 0;                                    // 17 raw +CPMS? reply or null
    virtual void discardPending() = 0;                                         // 18
    virtual int nextPending(int* index) = 0;                                   // 19
    virtual int listAll(int* count) = 0;                                       // 20
    virtual SmsRecord* recordAt(int i) = 0;                                    // 21 of the last list; null past its record slots
    virtual int readOne(int index, SmsRecord* out) = 0;                        // 22
    virtual int send(SmsRecord* message, int length) = 0;                      // 23 length: text mode only
    virtual int deleteOne(int index) = 0;                                      // 24
    virtual int deleteAll() = 0;                                               // 25
    virtual void setStatusReportRequest(int flag) = 0;                         // 26 text mode
    virtual int lastError() = 0;                                               // 27
    virtual void release() = 0;                                                // 28 ends the object (closeLog first)
    virtual int nextFreeReference() = 0;                                       // 29 lowest clear 0..255, else 255
    virtual int selectActiveSim(int sim) = 0;                                  // 30 1..4
    virtual int parseDeliver(const char* text, SmsRecord* out) = 0;            // 31 a "+CMT:" chunk (NUL-terminated)
    virtual int parseStatusReport(const char* text, SmsRecord* out) = 0;       // 32 a "+CDS:" chunk (NUL-terminated)
    virtual int holdLongMessageLink(const char* value) = 0;                    // 33 "AT+CMMS=<digits>"
    virtual void destroy() = 0;                                                // 34
    // The card's message reference (+CMGS: <mr>, 0..255) of the last send
    // that succeeded, so a status report (its TP-MR in reference) can be
    // matched to the message part it is about; -1 when the card gave none.
    virtual int sentReference() { return -1; }  // 35
    // The record at i of the last list is an entry whose PDU gave no
    // message (its index, status and storage are set, its text empty): its
    // PDU and why; null for a message.
    virtual const SmsUndecoded* undecodedAt(int) { return nullptr; }  // 36

protected:
    ~ISms() = default;
};

} // namespace korven

// Makes the library's object; *out is null when none was made.
extern "C" int CreateSMS(korven::ISms** out);
