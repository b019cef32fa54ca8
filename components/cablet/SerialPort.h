#pragma once
// The port component: an AT port on a POSIX terminal device (raw 8N1), with
// reply collection for commands and delivery of unsolicited data to the
// notification target through the program's event loop. Safe to call from
// any thread: one lock serialises every call, and a hold keeps it for the
// holding thread until its exchange ends, so the watch on the card thread
// and a call on the window's thread never interleave.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <termios.h>

#include "components/cablet/PortLog.h"
#include "contracts/Port.h"
#include "platform/EventLoop.h"

namespace korven::cablet {

class SerialPort final : public IPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int setLogFile(const char16_t* path) override;
    int closeLogFile() override;
    int open(const PortAttr* attr) override;
    int purge() override;
    int isOpen() override;
    int read(char* buffer, int capacity, int* count, int timeoutMs) override;
    int write(const char* bytes, int length, int flags) override;
    const char* sendCommand(const char* line, int timeoutMs, int raw) override;
    int setNotification(platform::MessageTarget* target, int, int, unsigned message) override;
    int stopNotification() override;
    int close() override;
    void release() override;
    int handBack(const char* bytes, int length) override;
    int hold(int on) override;

private:
    // Marks a read or command in progress: no delivery may interleave.
    class Busy;
    // The lock, and the port while it lives: the watch and posted tasks
    // check it under the lock, so the port's end waits for them.
    struct Line {
        std::recursive_mutex mutex;
        SerialPort* port = nullptr;
    };
    enum class Intake { Data, Nothing, HungUp };

    bool openDevice(const std::string& path, std::uint32_t baud);
    // Reads whatever is there without waiting.
    Intake takeAvailable(std::string& into);
    bool writeAll(const char* bytes, size_t length);
    void hangUp();
    void startWatch();
    void stopWatch();
    void onReadable();
    void scheduleDelivery();
    void deliverPending();

    int fd_ = -1;
    std::string device_;
    std::optional<termios> foundSettings_;  // the terminal's settings before open, restored at close
    PortLog log_;
    platform::MessageTarget* target_ = nullptr;
    unsigned message_ = 0;
    platform::EventLoop* watchLoop_ = nullptr;
    platform::EventLoop::WatchId watch_ = 0;
    int busy_ = 0;
    int holds_ = 0;
    bool deliveryPosted_ = false;
    std::string pending_;      // received, owed to the notification target
    std::string unfinished_;  // received by the watch after the last line end
    std::string reply_;        // sendCommand's answer, valid until the next call
    std::shared_ptr<Line> line_;
};

} // namespace korven::cablet
