// ferrolan: the 448-line edition with group delay.
#include "host/main.h"

int main(int argc, char** argv) { return ferrolan_main(EDITION_FERROLAN, argc, argv); }
