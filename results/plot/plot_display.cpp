#include "results/plot/plot_display.h"

#include <memory>

#include "results/graphics/page_image.h"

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
  return display;
}
