/*
 * Gathers the addresses of the linked modules' create functions in one table, returned by value.
 */
#include "app/gui/ModuleFactoryTable.h"

namespace korven::gui {

ModuleFactories linkedModuleFactories() {
    ModuleFactories f;
    f.createPort = &CreatePort;
    f.createSms = &CreateSMS;
    f.createPb = &CreatePB;
    f.createPbg = &CreatePBG;
    f.createMemo = &CreateMemo;
    f.createAtorix = &CreateAtorix;
    return f;
}

} // namespace korven::gui
