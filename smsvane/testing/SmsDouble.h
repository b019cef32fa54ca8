/*
 * Gives tests an SMS object that needs no card or port: the overrides are inline, ignore their
 * arguments and return a constant. No state links the calls, so their order does not matter and a
 * setter has no effect on a later getter. undecodedAt and sentReference have no override here and
 * stay as ISms has them.
 */
#pragma once
// Base for test doubles of ISms: every operation fails (the network status
// is 4, as on failure) and nothing is owned, so a double overrides only the
// operations its test cares about.
#include "contracts/ISms.h"

namespace korven::testing {

class SmsDouble : public ISms {
public:
    void setLogFile(const char16_t*) override {}
    void closeLog() override {}
    void setProgressWindow(platform::MessageTarget*) override {}
    void setProgressThread(platform::MessageTarget*) override {}
    void setPort(IPort*) override {}
    // Null even after setPort, which does not keep its argument.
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
    // The count is not written, so a caller must initialise it or check the result first.
    int listAll(int*) override { return 0; }
    SmsRecord* recordAt(int) override { return nullptr; }
    int readOne(int, SmsRecord*) override { return 0; }
    int send(SmsRecord*, int) override { return 0; }
    int deleteOne(int) override { return 0; }
    int deleteAll() override { return 0; }
    void setStatusReportRequest(int) override {}
    // Stays 0 although the operations report failure.
    int lastError() override { return 0; }
    void release() override {}
    int nextFreeReference() override { return 0; }
    int selectActiveSim(int) override { return 0; }
    int parseDeliver(const char*, SmsRecord*) override { return 0; }
    int parseStatusReport(const char*, SmsRecord*) override { return 0; }
    int holdLongMessageLink(const char*) override { return 0; }
    // Deletes nothing, so a double may live on the stack.
    void destroy() override {}
};

} // namespace korven::testing
