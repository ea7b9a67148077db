// ferrolan88: the earlier edition, 225-line graphs and no group delay.
#include "host/main.h"

int main(int argc, char** argv) { return ferrolan_main(EDITION_FERROLAN88, argc, argv); }
