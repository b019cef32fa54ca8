// The message store file reader on any file. A file it accepts is written
// back; that copy reads and writes again to the same bytes.
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "store/InfoStore.h"
#include "store/MessageStoreFile.h"

using namespace korven::store;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korven::fuzz::ScratchFile input("in.msf"), first("first.msf"), second("second.msf");
    CInfoStore store;
    if (!readMessageStore(&store, input.write({reinterpret_cast<const char*>(data), size})).ok) return 0;
    require(writeMessageStore(&store, first.path()).ok, "what was read can be written");
    CInfoStore again;
    require(readMessageStore(&again, first.path()).ok, "a written file reads");
    require(writeMessageStore(&again, second.path()).ok, "what was read can be written");
    require(first.read() == second.read(), "a written file reads back to the same file");
    return 0;
}
