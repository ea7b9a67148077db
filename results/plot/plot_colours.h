// The colours of the graph pages (device colour codes).
#pragma once

constexpr int COLOUR_GRID = 1;  // the frame and the grid
constexpr int COLOUR_CURVE = 2;
constexpr int COLOUR_TEXT = 5;   // text lines and axis labels
constexpr int COLOUR_GHOST = 7;  // the curve as it was before tuning, dotted
