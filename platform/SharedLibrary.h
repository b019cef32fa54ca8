#pragma once
// A system library opened the first time it is needed instead of linked, so
// runs that never need it do not load it: its functions are looked up by name
// into typed pointers.
#include <dlfcn.h>

namespace korven::platform {

// The library's handle, or nullptr. Never closed: what it made may outlive
// its user.
inline void* openSharedLibrary(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// fn set to the library's function of that name; false when it has none.
template <typename Fn>
bool bindFunction(void* library, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(::dlsym(library, name));
    return fn != nullptr;
}

}  // namespace korven::platform
