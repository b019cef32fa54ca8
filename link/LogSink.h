#pragma once
// Where the link reports its progress: the program log at level 3. Each line
// arrives as finished text; an adapter must never use it as a format again.
#include <string_view>

namespace korven::link {

class LogSink {
public:
    virtual void logLine(std::u16string_view text) = 0;

protected:
    ~LogSink() = default;
};

} // namespace korven::link
