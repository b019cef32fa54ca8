/*
 * Fills a ModuleFactories table by symbol name. For each entry the running process is asked first,
 * then the library folders in turn until a file both loads and exports the symbol. A miss is no
 * error here: the slot stays null and AppCore::createModules fails at it.
 */
#include "core/FactoryLookup.h"

#include <dlfcn.h>

#include "core/LibraryFolders.h"

namespace korven {

ModuleFactories findModuleFactories(const std::filesystem::path& folder, std::vector<FactorySource>* sources) {
    ModuleFactories f;
    struct Entry {
        const char* symbol;
        const char* library;
        void** slot;
    };
    // Each slot is the address of a member of f, so storing the dlsym result through it sets that
    // factory directly.
    const Entry entries[] = {
        {"CreatePort", "libCablet.so", reinterpret_cast<void**>(&f.createPort)},
        {"CreateSMS", "libSmsvane.so", reinterpret_cast<void**>(&f.createSms)},
        {"CreatePB", "libBookwell.so", reinterpret_cast<void**>(&f.createPb)},
        {"CreatePBG", "libGrouplex.so", reinterpret_cast<void**>(&f.createPbg)},
        {"CreateMemo", "libNotara.so", reinterpret_cast<void**>(&f.createMemo)},
        {"CreateAtorix", "libAtorix.so", reinterpret_cast<void**>(&f.createAtorix)},
    };
    for (const Entry& e : entries) {
        std::string from;
        // Libraries loaded below with RTLD_GLOBAL join this search, so a symbol that one of them
        // exports would count as "linked" for a later entry.
        if (void* symbol = dlsym(RTLD_DEFAULT, e.symbol)) {
            *e.slot = symbol;
            from = "linked";
        } else if (!folder.empty()) {
            for (const auto& where : libraryFolders(folder)) {
                std::filesystem::path file = where / e.library;
                // A linker that drops unreferenced libraries leaves them out of
                // the process: load them here. Never closed: the objects live in it.
                void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
                if (!handle) continue;
                if (void* symbol = dlsym(handle, e.symbol)) {
                    *e.slot = symbol;
                    from = file.string();
                    break;
                }
                // The file loaded but lacks the symbol, so nothing from it is in use and the next
                // folder gets its turn.
                dlclose(handle);
            }
        }
        if (sources) sources->push_back({e.symbol, e.library, from});
    }
    return f;
}

} // namespace korven
