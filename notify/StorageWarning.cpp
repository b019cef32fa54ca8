/*
 * Tests each reading against the limit and keeps one flag, so a nearly full spell warns once.
 */
#include "notify/StorageWarning.h"

namespace korven::notify {

bool nearlyFull(int used, int total) {
    if (total <= 0 || used < 0) return false;
    // Widened so the products cannot overflow; 9 of 10 gives 90 >= 90, 8 of 10 only 80.
    return static_cast<long long>(used) * 10 >= static_cast<long long>(total) * 9;
}

bool StorageWarning::update(int used, int total) {
    if (!nearlyFull(used, total)) {
        m_warned = false;
        return false;
    }
    if (m_warned) return false;
    m_warned = true;
    return true;
}

}  // namespace korven::notify
