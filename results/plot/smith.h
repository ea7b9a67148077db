// Smith chart page: the reflection coefficient of a port's impedance against the port's
// termination, drawn on the chart of constant resistance and reactance in one call.
#pragma once

#include <string>
#include <vector>

#include "analysis/complex.h"
#include "results/graphics/graphics.h"
#include "results/plot/view.h"

// The circles and arcs of the chart: constant resistance r and reactance +-x, normalized.
inline constexpr double SMITH_VALUES[5] = {0.2, 0.5, 1, 2, 5};
constexpr double SMITH_VSWR_CIRCLE = 2;  // the VSWR drawn dotted about the centre
// The chart's window reaches this far above and below the centre, in reflection units: room
// for the reactance values outside the unit circle.
constexpr double SMITH_REACH = 1.1;
// How many times taller than wide a pixel is seen when the whole screen stands at 4:3.
double smith_pixel_aspect(const GraphicsState& g);  // 1.07 (448 rows) or 2.13 (225 rows)

// One point of the locus: its frequency and the port impedance there.
struct SmithPoint {
  double frequency = 0;  ///< hertz
  Complex z{0, 0};       ///< ohms; a part that is not a number leaves the point undefined
};

// What one chart page shows.
struct SmithPage {
  std::string title;     ///< the circuit's title
  std::string date;      ///< the date text of the page head
  std::string response;  ///< the response line, "Input Smith Chart (RS = 50.000 ohms)"
  double start = 0;      ///< the entry's frequencies, for the frequency line
  double stop = 0;
  double resistance = 50;  ///< the termination the impedances are normalized to, ohms
  std::vector<SmithPoint> points;
};

// The reflection (z - R) / (z + R) of an impedance, as the responses compute it; an impedance
// infinite in magnitude (an open) is 1, one with a part that is not a number gives NaN parts.
Complex smith_reflection(Complex z, double resistance);
// The response line of a chart of the input (true) or output port against resistance R.
std::string smith_response_line(bool input, double resistance);
// The window of the chart on the open device: the reflection plane with its centre in the
// middle of the chart's area, round as seen at 4:3; the texts' rows above and below it.
void smith_view(ViewState& v, const GraphicsState& g);
// Draws the whole page on the open device (the planes as gfx_open left them): the chart with
// its values, the dotted VSWR circle, the locus broken at undefined points and clipped at the
// chart's area, markers at the first and last points with their frequencies, the page's text
// lines and, under the chart, the impedance and VSWR at the two markers.
void smith_draw(GraphicsState& g, ViewState& v, const SmithPage& page);
// The line under the chart for one marker: "1.0000M  Z = 50.000 + j12.340 ohms  VSWR 1.28", or
// "1.0000M  UNDEF" where the impedance is undefined.
std::string smith_marker_line(const SmithPoint& point, double resistance);
