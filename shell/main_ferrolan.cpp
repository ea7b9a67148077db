// ferrolan: the 448-line edition with group delay.
#include "shell/shell.h"

int main(int argc, char** argv) { return ferrolan_main(EDITION_FERROLAN, argc, argv); }
