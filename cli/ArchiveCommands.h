#pragma once
// korvenctl's commands over the message archive; they need no card.
#include "cli/Command.h"

namespace korven::cli {

// sms threads | sms thread NUMBER | sms search TEXT [--limit N]
int runArchiveSms(const Invocation& inv);
bool isArchiveSmsSubcommand(const std::string& sub);

}  // namespace korven::cli
