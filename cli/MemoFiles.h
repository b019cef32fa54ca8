#pragma once
// The vCalendar side of "korvenctl memo", shared with the memo command's
// dispatcher (cli/memo.cpp owns the "memo" command name and hands these two
// sub-commands over; they register nothing themselves).
//
//   korvenctl memo export DIR [--from FILE.msf]   one .vcs file per memo
//   korvenctl memo import FILE.vcs...             prints the memos read
//
// args: the words after "export" / "import"; json as given to korvenctl.
// Both return the exit code: 0 ok, 1 a failure, 2 a usage error.
#include "cli/Command.h"

namespace korven::cli {

int runMemoExport(const Invocation& inv);
int runMemoImport(const Invocation& inv);

} // namespace korven::cli
