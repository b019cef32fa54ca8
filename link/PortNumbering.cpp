/*
 * Numbers devices by resolved path, so links share one number; a path that cannot be resolved is
 * its own key.
 */
#include "link/PortNumbering.h"

#include <climits>
#include <cstdlib>

namespace korven::link {

int PortNumbering::numberFor(const std::string& path) {
    std::string key = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        key = real;
        std::free(real);
    }
    // A known key keeps its number and next_ stays put.
    auto [it, added] = numbers_.try_emplace(key, next_);
    if (added && next_ < INT_MAX) ++next_;
    return it->second;
}

} // namespace korven::link
