// The tables of a fixed set of circuits, every bit of every row, against the stored record in
// tests/golden/engine_tables.txt: the engine's figures stay what they were whatever is done to
// its speed. Each circuit is analysed through the driver with one thread and with several; both
// must give the stored rows. A line of the record is the circuit's name, its number of rows
// and a 64-bit digest of the rows' bits (not-a-numbers counted as one value).
// FERROLAN_UPDATE_GOLDEN=1 rewrites the record from the program's rows.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "tests/engine_circuits.h"
#include "tests/fixtures.h"
#include "tests/session.h"

namespace {

struct NamedCircuit {
  std::string name;
  Circuit circuit;
};

// The example circuit of every element kind (tests/golden/example.ckt) with its three entries.
Circuit example_circuit() {
  Circuit c = ported_circuit(1, 50, 3, 0);
  c.elements = {res(1, 2, 50),
                cap(2, 0, 10e-12, 200, 1e6),
                ind(2, 3, 2.2e-6),
                line(EL_LINE, 3, 0, 50, 0.25, 100e6),
                xfrmr(1, 0, 2, 0, 1e-6, 4e-6, 0.95),
                xtal(2, 3, 5e-15, 20e-3, 4e-12, 0),
                trans(1, 2, 0, 1e3, 40e-3, 10e-12, 1e-12, 25)};
  c.sweeps = {lin_sweep(1e6, 10e6, 1e6), log_sweep(1e3, 1e9, 60), single_sweep(14.3182e6)};
  return c;
}

std::vector<NamedCircuit> table_circuits() {
  std::vector<NamedCircuit> all;
  // The example with every pair of responses.
  for (int input = 1; input <= 5; ++input) {
    for (int gain = 1; gain <= 5; ++gain) {
      Circuit c = example_circuit();
      c.inputResponse = input;
      c.gainResponse = gain;
      all.push_back({"example-" + std::to_string(input) + std::to_string(gain), c});
    }
  }
  // The benchmark's networks with its 202 points, and long sweeps that the workers share.
  for (int nodes : {5, 10, 20, 50}) {
    for (bool dense : {false, true}) {
      Circuit c = dense ? dense_network(nodes) : lc_ladder(nodes, 100e-9, 40e-12);
      c.sweeps = {lin_sweep(1e6, 100e6, 495e3), log_sweep(1e5, 1e9, 200),
                  lin_sweep(1e6, 100e6, 99e6 / 200)};
      if (nodes == 50 && !dense) c.sweeps.push_back(lin_sweep(1e6, 100e6, 4950));
      all.push_back({std::string(dense ? "dense-" : "ladder-") + std::to_string(nodes), c});
    }
  }
  // Random circuits of every element kind, sizes and values, short and long entries.
  std::mt19937_64 rng(20261225);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 240; ++trial) {
    const int nodes = 3 + static_cast<int>(unit(rng) * 47);
    const int elements = 1 + static_cast<int>(unit(rng) * unit(rng) * 4 * nodes * (trial % 3 + 1));
    Circuit c = random_circuit(rng, nodes, elements);
    c.inputResponse = 1 + trial % 5;
    c.gainResponse = 1 + (trial / 5) % 5;
    const double start = std::pow(10.0, 3 + 5 * unit(rng));
    c.sweeps = {lin_sweep(start, start * 3, start * 3 / (10 + 200 * unit(rng))),
                single_sweep(start * 2),
                log_sweep(start, start * 1000, 2 + static_cast<int>(198 * unit(rng))),
                lin_sweep(start, start * 1.5, start / 300)};
    all.push_back({"random-" + std::to_string(trial), c});
  }
  return all;
}

// FNV-1a over the bytes of one 64-bit word.
void digest(uint64_t* h, uint64_t word) {
  for (int b = 0; b < 8; ++b) {
    *h ^= (word >> (8 * b)) & 0xFF;
    *h *= 0x100000001B3ULL;
  }
}

uint64_t bits_of(double v) {
  return std::isnan(v) ? 0x7FF8000000000000ULL : std::bit_cast<uint64_t>(v);
}

// "name rows digest" for one analysis with FERROLAN_THREADS at `threads`.
std::string table_line(const NamedCircuit& n, const char* threads) {
  TestSession t;
  t.env["FERROLAN_THREADS"] = threads;
  uint64_t h = 0xCBF29CE484222325ULL;
  long rows = 0;
  SweepConsumer s;
  s.begin = [&](const FreqSweep&) {
    digest(&h, 1);
    return 1;
  };
  s.row = [&](const PointResult& r, int kind) {
    ++rows;
    digest(&h, static_cast<uint64_t>(kind));
    for (double v : {r.frequency, r.input.value, r.input.angle, r.gain.value, r.gain.angle,
                     r.output.value, r.output.angle}) {
      digest(&h, bits_of(v));
    }
  };
  s.end = [&] { digest(&h, 2); };
  s.abort = [&] { digest(&h, 3); };
  analyze(t.shell.con, n.circuit, 0, s);
  char line[128];
  std::snprintf(line, sizeof line, "%s %ld %016" PRIx64 "\n", n.name.c_str(), rows, h);
  return line;
}

const std::filesystem::path RECORD =
    std::filesystem::path(FERROLAN_SOURCE_DIR) / "tests" / "golden" / "engine_tables.txt";

}  // namespace

TEST(EngineTables, EveryRowBitForBitAsRecorded) {
  const std::vector<NamedCircuit> circuits = table_circuits();
  std::string one, many;
  for (const NamedCircuit& n : circuits) {
    one += table_line(n, "1");
    many += table_line(n, "4");
  }
  if (std::getenv("FERROLAN_UPDATE_GOLDEN") != nullptr) {
    ASSERT_EQ(one, many);
    EXPECT_TRUE(write_file(RECORD, one)) << "cannot rewrite " << RECORD;
    return;
  }
  const std::string recorded = read_file(RECORD);
  std::istringstream want(recorded), got_one(one), got_many(many);
  std::string w, a, b;
  int count = 0;
  while (std::getline(want, w)) {
    ++count;
    ASSERT_TRUE(std::getline(got_one, a) && std::getline(got_many, b)) << "missing after " << w;
    EXPECT_EQ(a, w) << "one thread";
    EXPECT_EQ(b, w) << "four threads";
  }
  EXPECT_EQ(count, static_cast<int>(circuits.size()));
  EXPECT_FALSE(std::getline(got_one, a)) << "more tables than recorded";
}
