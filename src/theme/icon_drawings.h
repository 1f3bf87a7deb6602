#pragma once

#include <array>

namespace orvane::theme {

// One line icon: its name and the inner elements of its drawing on a 24 x 24 grid. Elements are
// stroked by the root element; any "currentColor" in them is replaced by the icon colour.
struct IconDrawing {
    const char* name;
    const char* elements;
};

extern const std::array<IconDrawing, 38> ICON_DRAWINGS;

}  // namespace orvane::theme
