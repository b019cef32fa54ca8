// Stands in for libLexterra.so: one text for one id.
#include "resources/LanguageAbi.h"

extern "C" const char16_t* KorvenLanguageText(unsigned id) { return id == 61976 ? u"Таво" : nullptr; }
