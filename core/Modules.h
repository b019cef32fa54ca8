#pragma once
// The seven module objects of the application and the factories that make
// them. The core does not link the libraries: the program and korvenctl
// hand it the real factories, the tests hand it doubles.
#include <memory>
#include <string_view>

#include "contracts/IAtorix.h"
#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "contracts/IGroups.h"
#include "contracts/Port.h"
#include "contracts/ISms.h"

namespace korven {

struct ModuleFactories {
    int (*createPort)(IPort** out, int version) = nullptr;
    int (*createSms)(ISms** out) = nullptr;
    int (*createPb)(IPhonebook** out) = nullptr;
    int (*createPbg)(IGroups** out) = nullptr;
    int (*createMemo)(IMemo** out) = nullptr;
    int (*createAtorix)(IAtorix** out) = nullptr;
};

// The modules in the order they are created.
enum class Module { MainPort, SubPort, Sms, Phonebook, Groups, Memo, Router };
std::string_view moduleName(Module module);

// Ends a module object with its own release operation.
template <typename T>
struct ModuleRelease {
    void operator()(T* object) const { object->release(); }
};
template <typename T>
using ModulePtr = std::unique_ptr<T, ModuleRelease<T>>;

} // namespace korven
