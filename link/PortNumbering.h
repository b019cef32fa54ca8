#pragma once
// Gives each device a small number that stays the same for as long as the
// numbering lives, however often discovery runs: the number is what the
// list, the duplicate rule and manual mode use in place of a COM number.
#include <map>
#include <string>

namespace korven::link {

class PortNumbering {
public:
    // The number of the device at path (1, 2, ... in order of first sight).
    // Links to one device share its number.
    int numberFor(const std::string& path);

private:
    std::map<std::string, int> numbers_;
    int next_ = 1;
};

} // namespace korven::link
