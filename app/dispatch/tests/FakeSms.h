/*
 * Lets a test drive code that needs an ISms without a card. Both line parsers go through one
 * helper, which logs the call and fills the caller's record from the preset fields; the remaining
 * methods are inert stubs that neither write their output parameters nor keep what they are given.
 */
#pragma once
// An ISms whose line parsers fill a record with preset address and text and
// remember the chunk they were given; every other operation fails.
#include <string>
#include <vector>

#include "smsvane/ISms.h"

namespace korven::dispatch::test {

class FakeSms final : public ISms {
public:
    // Set before the parse call; the values stay in place and fill each later record too.
    std::u16string address;
    std::u16string text;  // body of a "+CMT:" or status of a "+CDS:"
    // One entry per call in call order, with "cmt:" or "cds:" in front to tell which parser was
    // used.
    std::vector<std::string> parsed;

    int parseDeliver(const char* chunk, SmsRecord* out) override { return fill("cmt:", chunk, out); }
    int parseStatusReport(const char* chunk, SmsRecord* out) override { return fill("cds:", chunk, out); }

    void setLogFile(const char16_t*) override {}
    void closeLog() override {}
    void setProgressWindow(platform::MessageTarget*) override {}
    void setProgressThread(platform::MessageTarget*) override {}
    void setPort(IPort*) override {}
    IPort* port() override { return nullptr; }
    int checkConnection() override { return 0; }
    int disableEcho() override { return 0; }
    int networkStatus() override { return 4; }
    const char16_t* queryServiceCentre() override { return nullptr; }
    int setServiceCentre(const char16_t*) override { return 0; }
    int setMode(int) override { return 0; }
    int registerIncoming() override { return 0; }
    int selectStorage(int) override { return 0; }
    int selectStorages(int, int) override { return 0; }
    int capacity(int*, int*) override { return 0; }
    const char* capacityText() override { return nullptr; }
    void discardPending() override {}
    int nextPending(int*) override { return 0; }
    int listAll(int*) override { return 0; }
    SmsRecord* recordAt(int) override { return nullptr; }
    int readOne(int, SmsRecord*) override { return 0; }
    int send(SmsRecord*, int) override { return 0; }
    int deleteOne(int) override { return 0; }
    int deleteAll() override { return 0; }
    void setStatusReportRequest(int) override {}
    int lastError() override { return 0; }
    void release() override {}
    int nextFreeReference() override { return 0; }
    int selectActiveSim(int) override { return 0; }
    int holdLongMessageLink(const char*) override { return 0; }
    // Frees nothing, so the test keeps ownership and may hold the fake as a plain local object.
    void destroy() override {}

private:
    int fill(const char* kind, const char* chunk, SmsRecord* out) {
        // The chunk is appended as a C string, so it must not be null and is recorded only up to
        // its first zero.
        parsed.push_back(std::string(kind) + chunk);
        *out = SmsRecord{};
        // copy adds no terminator and cuts off what does not fit. Leaving out the last element
        // keeps the zero that the reset above put there.
        address.copy(out->address, std::size(out->address) - 1);
        text.copy(out->text, std::size(out->text) - 1);
        // Reports success even when address and text are empty.
        return 1;
    }
};

} // namespace korven::dispatch::test
