#pragma once
// The pictures the build-time drawing tool adds to the program's own: the
// information window's tree categories and tool-bar commands, and the
// docking bars' sizing cursors. Each picture is drawn (not scaled) at every
// size it is asked for, on a 16-unit grid, so 16 and 32 pixels are both crisp.
#include <QImage>
#include <cstdint>
#include <vector>

namespace korven::images {

// The category codes that have a picture of their own; a group's node
// (kind 4) shares the one of code kGroupPicture.
std::vector<std::uint32_t> pictureCategories();
inline constexpr std::uint32_t kGroupPicture = 0x40000;
QImage categoryPicture(std::uint32_t code, int size);

// The commands of the information window's tool bar.
std::vector<unsigned> pictureCommands();
QImage commandPicture(unsigned command, int size);

// Resource 147 sizes a docking bar by its left or right edge, 148 by its
// top or bottom edge; 32 x 32 with the hot spot in the middle.
QImage sizingCursor(unsigned id);

}  // namespace korven::images
