// The handshake's reading of whatever answers AT##MMIREADY?: never a crash,
// and a parsed version always one the program knows with a mask in range.
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "link/MmiReply.h"

using namespace korven::link;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    scanMmiReply(reply);
    MmiVersion version;
    if (parseMmiVersion(reply, version) == MmiVersionParse::Parsed) {
        require(version.version == 1 || version.version == 2 || version.version == 101, "a known version");
        require(version.simMask >= 0 && version.simMask <= 15, "a mask of four slots");
        require(version.simCount >= 1 && version.simCount <= 4, "one to four SIMs");
    }
    return 0;
}
