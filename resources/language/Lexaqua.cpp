// libLexaqua.so: the English texts.
#define KORVEN_LANGUAGE_COLUMN(zh, en, ru) en
#include "resources/language/LanguageTable.h"
