// The program entry of both editions, over the process host.
#pragma once

#include "console/console.h"

// Options, the host of this process, then the session; returns the exit status.
int ferrolan_main(const Edition& edition, int argc, char** argv);
