#include "app/gui/ModuleFactoryTable.h"

namespace korven::gui {

ModuleFactories linkedModuleFactories() {
    ModuleFactories f;
#ifdef KORVEN_HAVE_CABLET
    f.createPort = &CreatePort;
#endif
#ifdef KORVEN_HAVE_SMSVANE
    f.createSms = &CreateSMS;
#endif
#ifdef KORVEN_HAVE_BOOKWELL
    f.createPb = &CreatePB;
#endif
#ifdef KORVEN_HAVE_GROUPLEX
    f.createPbg = &CreatePBG;
#endif
#ifdef KORVEN_HAVE_NOTARA
    f.createMemo = &CreateMemo;
#endif
#ifdef KORVEN_HAVE_ATORIX
    f.createAtorix = &CreateAtorix;
#endif
    return f;
}

} // namespace korven::gui
