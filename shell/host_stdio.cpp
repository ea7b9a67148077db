// The process host. The signal handler only records Ctrl-Break; the reader that was interrupted
// acts on it in normal code.
#include "shell/host_stdio.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

static volatile sig_atomic_t break_pending = 0;

static void on_sigint(int) { break_pending = 1; }

static std::string out_buffer;

void stdio_host_flush() {
  size_t done = 0;
  while (done < out_buffer.size()) {
    ssize_t n = ::write(1, out_buffer.data() + done, out_buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // output errors on the console are not detected
    }
    done += static_cast<size_t>(n);
  }
  out_buffer.clear();
}

static void host_write(std::string_view bytes) {
  out_buffer.append(bytes);
  if (out_buffer.size() >= 8192) stdio_host_flush();
}

static unsigned char in_buffer[4096];
static size_t in_pos = 0;
static size_t in_len = 0;

static int host_read_char() {
  stdio_host_flush();
  while (in_pos == in_len) {
    if (break_pending) {
      break_pending = 0;
      return HOST_BREAK;
    }
    ssize_t n = ::read(0, in_buffer, sizeof in_buffer);
    if (n > 0) {
      in_pos = 0;
      in_len = static_cast<size_t>(n);
    } else if (n == 0) {
      return HOST_EOF;
    } else if (errno != EINTR) {
      return HOST_EOF;
    }
  }
  return in_buffer[in_pos++];
}

static bool host_take_break() {
  if (!break_pending) return false;
  break_pending = 0;
  // A Ctrl-Break at the terminal throws away what was typed ahead.
  in_pos = in_len;
  return true;
}

Host make_stdio_host() {
  struct sigaction sa {};
  sa.sa_handler = on_sigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocked read returns so the reader can act
  sigaction(SIGINT, &sa, nullptr);

  Host host;
  host.write = host_write;
  host.read_char = host_read_char;
  host.take_break = host_take_break;
  host.now = [] { return std::time(nullptr); };
  host.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  return host;
}
