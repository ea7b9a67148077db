// ferrolan88: the earlier edition, 225-line graphs and no group delay.
#include "shell/shell.h"

int main(int argc, char** argv) { return ferrolan_main(EDITION_FERROLAN88, argc, argv); }
