// libFuzzer target for the circuit file reader: any bytes are read as a circuit file, the result
// must be a circuit the program can hold, and writing and re-reading it must stay in bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "circuit/circuit_file.h"
#include "circuit/listing.h"

// Stops the run when a loaded record breaks what the rest of the program relies on.
static void require(bool holds) {
  if (!holds) std::abort();
}

static void check_circuit(const Circuit& c) {
  require(c.title.size() <= static_cast<size_t>(FILE_TITLE_MAX));
  for (char ch : c.title) require(static_cast<unsigned char>(ch) >= 32 && ch != 127);
  require(c.source.node >= 0 && c.source.node <= 99);
  require(c.load.node >= 0 && c.load.node <= 99);
  for (const Element& e : c.elements) {
    require(e.type >= EL_RES && e.type <= EL_TRANS);
    require(e.name.size() <= 10);
    for (int n : e.nodes) require(n >= 0 && n <= 99);
  }
  for (const FreqSweep& f : c.sweeps) {
    require(f.kind >= SWEEP_LIN && f.kind <= SWEEP_SINGLE);
    require(f.start > 0 && f.start != INF_VALUE);
    if (f.kind == SWEEP_LOG) require(f.stepCount >= 1);
    if (f.kind == SWEEP_LIN) require(f.step > 0 || f.stop == f.start);
  }
}

static Circuit read_bytes(const uint8_t* data, size_t size) {
  Circuit c;
  FileReader r;
  r.bytes.assign(reinterpret_cast<const char*>(data), size);
  read_circuit_text(r, c);
  return c;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Circuit c = read_bytes(data, size);
  check_circuit(c);

  Console con;
  con.host.write = [](std::string_view) {};
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  if (out == nullptr) return 0;
  circuit_listing(con, c, OutStream{out}, false);
  std::fclose(out);
  Circuit again = read_bytes(reinterpret_cast<const uint8_t*>(buffer), length);
  check_circuit(again);
  std::free(buffer);
  return 0;
}
