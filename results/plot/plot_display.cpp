#include "results/plot/plot_display.h"

#include <memory>

#include "results/graphics/page_image.h"

PlotDisplay terminal_plot_display(const TerminalPictureHost& host) {
  // The setup in force while a picture is up: the one that took it down must match it.
  auto shown = std::make_shared<TermPictureSetup>();
  PlotDisplay display;
  display.show = [host, shown](const GraphicsState& g) {
    *shown = host.setup();
    host.write(term_picture_render(page_image(g), *shown));
  };
  display.hide = [host, shown] {
    host.write(term_picture_remove(*shown));
    host.repaint();
  };
  return display;
}
