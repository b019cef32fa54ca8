// The PresetSMS.dat reader on any file. A file it accepts is written back;
// that copy reads and writes again to the same bytes.
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "store/InfoStore.h"
#include "store/PresetFile.h"

using namespace korven::store;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korven::fuzz::ScratchFile input("in.dat"), first("first.dat"), second("second.dat");
    CInfoStore store;
    if (!readPresetFile(&store, input.write({reinterpret_cast<const char*>(data), size})).ok) return 0;
    require(writePresetFile(&store, first.path()).ok, "what was read can be written");
    CInfoStore again;
    require(readPresetFile(&again, first.path()).ok, "a written file reads");
    require(again.presetCount() == store.presetCount(), "every preset reads back");
    require(writePresetFile(&again, second.path()).ok, "what was read can be written");
    require(first.read() == second.read(), "a written file reads back to the same file");
    return 0;
}
