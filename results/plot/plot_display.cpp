#include "results/plot/plot_display.h"

#include <algorithm>
#include <memory>
#include <string>

#include "results/graphics/page_image.h"

std::string live_rows_bytes(const std::vector<LiveRow>& text, int rows, int columns) {
  std::string out;
  int first = rows - static_cast<int>(text.size()) + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const LiveRow& row = text[i];
    out += "\x1b[" + std::to_string(first + static_cast<int>(i)) + ";1H\x1b[0m\x1b[K";
    std::size_t width = static_cast<std::size_t>(std::max(columns, 0));
    // The last column is left empty: writing it could scroll the screen on some terminals.
    if (width > 0) --width;
    std::string shown = row.text.substr(0, std::min(row.text.size(), width));
    std::size_t from = static_cast<std::size_t>(std::max(row.markFrom, 0));
    std::size_t to = from + static_cast<std::size_t>(std::max(row.markLength, 0));
    if (row.markLength <= 0 || from >= shown.size()) {
      out += shown;
      continue;
    }
    to = std::min(to, shown.size());
    out += shown.substr(0, from) + "\x1b[7m" + shown.substr(from, to - from) + "\x1b[27m" +
           shown.substr(to);
  }
  return out;
}

PlotDisplay terminal_plot_display(const TerminalPictureHost& host) {
  PlotDisplay display;
  display.show = [host](const GraphicsState& g) {
    // The setup of the picture last drawn: the bytes that take it down must match it.
    auto drawn = std::make_shared<TermPictureSetup>();
    auto image = std::make_shared<PageImage>();
    host.show(
        [&g, setup = host.setup, drawn, image] {
          if (image->rgb.empty()) *image = page_image(g);
          *drawn = setup();
          return term_picture_render(*image, *drawn);
        },
        [drawn] { return term_picture_remove(*drawn); });
  };
  display.hide = host.hide;
  display.live = host.live;
  display.readKey = host.readKey;
  display.showLive = [host](const GraphicsState& g, const std::vector<LiveRow>& text) {
    // The page is copied now: the next key draws the planes afresh while this one may still be
    // drawn again (after a change of size) until it is replaced.
    auto image = std::make_shared<PageImage>(page_image(g));
    auto drawn = std::make_shared<TermPictureSetup>();
    host.show(
        [image, text, setup = host.setup, drawn] {
          *drawn = setup();
          TermPictureSetup above = *drawn;
          above.rows = std::max(drawn->rows - static_cast<int>(text.size()), 1);
          return term_picture_render(*image, above) +
                 live_rows_bytes(text, drawn->rows, drawn->columns);
        },
        [drawn] { return term_picture_remove(*drawn); });
  };
  return display;
}
