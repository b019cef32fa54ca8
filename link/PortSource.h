#pragma once
// One place the system lists serial ports in. The enumerator asks its
// sources in a fixed order and merges what they report.
#include <functional>
#include <string>
#include <string_view>

#include "link/PortInfo.h"

namespace korven::link {

class PortSource {
public:
    using Insert = std::function<void(const PortCandidate&)>;
    using Report = std::function<void(std::u16string_view line)>;

    virtual ~PortSource() = default;
    // Log lines around this source's turn, e.g. "udev begin." / "udev end.".
    virtual std::u16string beginLine() const = 0;
    virtual std::u16string endLine() const = 0;
    // Inserts every port in the system's order. A source that cannot be
    // read inserts nothing and reports why; the next source runs anyway.
    virtual void enumerate(const Insert& insert, const Report& report) = 0;
};

} // namespace korven::link
