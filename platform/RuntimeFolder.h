#pragma once
// The user's private runtime folder: the single-instance lock and the
// simulated card's registry live here. $XDG_RUNTIME_DIR when it is a folder
// of this user that nobody else may enter, else /tmp/korven-<uid> (created
// 0700). A folder that fails those checks is not trusted: nullopt.
#include <filesystem>
#include <optional>

namespace korven::platform {

std::optional<std::filesystem::path> runtimeFolder();

// The check behind it: a real folder (not a link), owned by the user, with
// no access for group or others.
bool isPrivateFolder(const std::filesystem::path& folder);

} // namespace korven::platform
