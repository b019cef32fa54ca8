#pragma once
// One place the system lists serial ports in. The enumerator asks its
// sources in a fixed order and merges what they report.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
    // A folder whose changes mean this source's ports changed (watched for
    // arrivals and removals); none for sources with their own events.
    virtual std::optional<std::filesystem::path> watchedFolder() const { return std::nullopt; }
};

// Sources a program adds after the system's own, e.g. the simulated card's
// registry: link knows them only through this interface. Adding the same
// factory twice (same key) adds it once.
using PortSourceFactory = std::unique_ptr<PortSource> (*)();
void addPortSource(PortSourceFactory factory);

} // namespace korven::link
