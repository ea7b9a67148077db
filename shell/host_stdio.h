// The host of a real process: standard input and output, SIGINT as Ctrl-Break, the clock and
// the environment.
#pragma once

#include "console/console.h"

// A Host over file descriptors 0 and 1. Installs the SIGINT handler (which only records the
// event); reads return HOST_BREAK when a Ctrl-Break interrupts them.
Host make_stdio_host();
// Writes out what the host has buffered for standard output.
void stdio_host_flush();
