#pragma once
// What the status model changes outside itself: status-bar panes, the
// signal icon and the enable flag of the information synchronisation
// command. The main window implements it; tests record it.
#include <cstdint>
#include <string_view>

namespace korven::status {

// 0x00BBGGRR like a Windows COLORREF; 0 means the pane's default colour.
using Colour = std::uint32_t;
constexpr Colour rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
inline constexpr Colour kDefaultColour = 0;

// Status-bar pane indexes as the main window numbers them.
enum Pane : int {
    PaneMessage = 1,
    PaneRoaming = 2,
    PaneOperator = 3,
    PaneSignal = 4,
    PaneConnection = 5,
};

// Signal icons, no bars to five bars.
inline constexpr int kSignalIconNone = 160;
inline constexpr int kSignalIconFull = 165;

class IStatusFrame {
public:
    // Sets a pane's text and colour and repaints; empty text empties the pane.
    virtual void setPaneText(int pane, std::u16string_view text, Colour colour) = 0;
    // Icon 160..165 in the signal pane.
    virtual void setSignalIcon(int iconId) = 0;
    // Enable flag of command 32773 (the main document's syncEnabled).
    virtual void setSyncEnabled(int enabled) = 0;

protected:
    ~IStatusFrame() = default;
};

} // namespace korven::status
