#pragma once
// "korvenctl phonebook duplicates [--msf FILE.msf]": the contacts kept more
// than once across the card's memory and its SIMs (and the computer's
// entries of a backup file), handed over by the phonebook dispatcher.
// args: the words after "duplicates". Returns 0 when every storage was
// read, 1 when one could not be, 2 on a usage error.
#include "cli/Command.h"

namespace korven::cli {

int runPhonebookDuplicates(const Invocation& inv);

}  // namespace korven::cli
