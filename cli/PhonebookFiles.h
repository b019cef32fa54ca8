#pragma once
// The vCard side of "korvenctl phonebook" (cli/phonebook.cpp owns the
// command name and hands these two sub-commands over):
//
//   korvenctl phonebook export FILE.vcf [--storage S] [--from FILE.msf]
//   korvenctl phonebook import FILE.vcf --storage S [--to FILE.msf]
//
// S is me, sm1..sm4, or pc (the computer: a .msf file). Both return the
// exit code: 0 ok, 1 a failure or something not imported, 2 a usage error.
#include "cli/Command.h"

namespace korven::cli {

int runPhonebookExport(const Invocation& inv);
int runPhonebookImport(const Invocation& inv);

}  // namespace korven::cli
