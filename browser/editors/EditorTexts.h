#pragma once
// Texts of the string table as the editors' widgets want them.
#include <QString>
#include <QStringList>

#include "resources/StringTable.h"

namespace korven::browser {

inline QString editorText(unsigned id) { return QString::fromStdU16String(resources::string(id)); }
// The items of a comma-separated string-table entry.
inline QStringList editorTextList(unsigned id) { return editorText(id).split(QLatin1Char(',')); }

}  // namespace korven::browser
