#include "link/MmiHandshake.h"

#include <cstring>
#include <string_view>

#include "link/Port.h"

namespace korven::link {

int CMmiHandshake::exchange(const char* line) {
    if (!port_ || !line || !port_->isOpen()) return 0;
    // At most 127 bytes are filled, so the reply always stays terminated.
    char reply[kReplyBuffer] = {};
    int filled = 0;
    port_->purge();
    port_->write(line, static_cast<int>(std::strlen(line)), 0);

    for (int attempt = 0; attempt < kReads; ++attempt) {
        const int space = kReplyBuffer - 1 - filled;
        int got = 0;
        const int worked = port_->read(reply + filled, space, &got, kReadTimeoutMs);
        if (worked && got > 0) {
            filled += got > space ? space : got;
            const std::string_view text(reply, static_cast<std::size_t>(filled));
            switch (scanMmiReply(text)) {
            case MmiScan::MmiReady:
                return parseMmiVersion(text, state_) == MmiVersionParse::Invalid ? 0 : 1;
            case MmiScan::Ok:
                return 1;
            case MmiScan::Error:
                return 0;
            case MmiScan::Incomplete:
                break;
            }
        }
        if (filled >= kReplyBuffer - 1) break;
    }
    return 0;
}

int CMmiHandshake::checkReady() {
    if (!port_ || !port_->isOpen()) return 0;
    return exchange("AT##MMIREADY?\r\n");
}

int CMmiHandshake::reinitialise() {
    if (!exchange("AT+SIND=0\r\n")) return 0;
    if (!exchange("ATE0\r\n")) return 0;
    return checkReady();
}

} // namespace korven::link
