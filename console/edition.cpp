// The two editions: their names, banners, graph modes and plot parts.
#include "console/console.h"

const Edition EDITION_FERROLAN = {
    "ferrolan", "Ferrolan           10/3/89", 0, true, KW_PLOT_PARTS, "10/3/89", 6};
const Edition EDITION_FERROLAN88 = {
    "ferrolan88", "Ferrolan   8/15/88", 1, false, KW_PLOT_PARTS_88, "8/15/88", 5};
