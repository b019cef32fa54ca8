#pragma once
// The port's traffic log. Bytes are written a whole line at a time (a line
// ends at CR, LF, Ctrl-Z or Esc), so a PIN split across two reads is still
// masked; an unfinished line is written when the log or the port closes.
#include <cstdio>
#include <string>
#include <string_view>

namespace korven::cablet {

class PortLog {
public:
    PortLog() = default;
    PortLog(const PortLog&) = delete;
    PortLog& operator=(const PortLog&) = delete;
    ~PortLog() { close(); }

    // Appends to path (created 0600: the traffic holds messages and numbers).
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    void sent(std::string_view bytes) { traffic(sent_, bytes, ">>"); }
    void received(std::string_view bytes) { traffic(received_, bytes, "<<"); }
    void event(std::string_view text);
    // Writes the lines that are complete (a PIN cut off by a read stays
    // unwritten until its line ends).
    void flushCompleteLines();
    // Writes everything, unfinished lines too (when the port or log closes).
    void flush();

    // One logged line's text: control bytes as \r, \n, \xHH.
    static std::string printable(std::string_view bytes);

private:
    void traffic(std::string& pending, std::string_view bytes, const char* tag);
    void writeLine(const char* tag, std::string_view text);

    std::FILE* file_ = nullptr;
    std::string sent_;
    std::string received_;
};

} // namespace korven::cablet
