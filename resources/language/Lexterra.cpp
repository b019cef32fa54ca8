// libLexterra.so: the Russian texts.
#define KORVEN_LANGUAGE_COLUMN(zh, en, ru) ru
#include "resources/language/LanguageTable.h"
