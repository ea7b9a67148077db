// The engine's physics checked against an independent simulator: each circuit is also written as
// a SPICE deck, ngspice's AC analysis gives the node voltages, and the input impedance, the output
// impedance, the voltage gain and the transducer gain must agree to 1e-6 relative; its
// S-parameter analysis gives the S-parameters, which must agree as closely.
//
// Where the models deliberately differ from the exact network, the difference is tested instead:
// - Mxtal adds its transfer admittance with a plus sign: its transfer has the opposite sign.
// - Line bridges its two ends with 1e-7 / Z0 below a quarter wave; stubs use the eight-digit
//   pi; both are far below the tolerance except at a resonance (tested in models_test.cpp).
// - A Q is a series resistance computed at each frequency; ngspice gets that resistance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/matrix.h"
#include "analysis/responses.h"
#include "analysis/sparams.h"
#include "tests/engine_circuits.h"
#include "tests/fixtures.h"

using Cx = std::complex<double>;

static bool ngspice_on_path() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/ngspice").c_str(), X_OK) == 0) return true;
  }
  return false;
}

static std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

static std::string node_name(int n) {
  return n == 0 ? "0" : std::string("n").append(std::to_string(n));
}

// The SPICE lines of one element at frequency f; internal nodes are numbered from *next.
static std::string spice_element(const Element& e, double f, int* next) {
  const double w = 6.283185307179586 * f;
  const std::string a = node_name(e.nodes[0]);
  const std::string b = node_name(e.nodes[1]);
  const std::string c = node_name(e.nodes[2]);
  const std::string d = node_name(e.nodes[3]);
  const std::string id = std::to_string((*next)++);
  auto inner = [&] { return std::string("x").append(std::to_string((*next)++)); };
  const double* v = e.values;
  std::string s;
  switch (e.type) {
    case EL_RES: s = "R" + id + " " + a + " " + b + " " + num(v[0]) + "\n"; break;
    case EL_CAP:
    case EL_IND: {
      const bool is_cap = e.type == EL_CAP;
      const std::string letter = is_cap ? "C" : "L";
      if (v[1] == NOT_GIVEN) {
        s = letter + id + " " + a + " " + b + " " + num(v[0]) + "\n";
        break;
      }
      double q = v[1];
      if (v[2] != NOT_GIVEN) q = is_cap ? q * std::pow(v[2] / f, 1.5) : q * std::sqrt(f / v[2]);
      const double r = is_cap ? 1 / (w * v[0] * q) : w * v[0] / q;
      const std::string x = inner();
      s = letter + id + " " + a + " " + x + " " + num(v[0]) + "\nRq" + id + " " + x + " " + b +
          " " + num(r) + "\n";
      break;
    }
    case EL_GM:  // delivered into the third node, taken from the fourth
      s = "G" + id + " " + d + " " + c + " " + a + " " + b + " " + num(v[0]) + "\n";
      break;
    case EL_LINE:
      s = "T" + id + " " + a + " 0 " + b + " 0 Z0=" + num(v[0]) + " TD=" + num(v[1] / v[2]) + "\n";
      break;
    case EL_OSTUB:
    case EL_SSTUB: {
      const std::string x = inner();
      s = "T" + id + " " + a + " " + b + " " + x + " " + b + " Z0=" + num(v[0]) +
          " TD=" + num(v[1] / v[2]) + "\n";
      s += e.type == EL_OSTUB ? "Ro" + id + " " + x + " " + b + " 1e15\n"
                              : "Vs" + id + " " + x + " " + b + " 0\n";
      break;
    }
    case EL_XFRMR:
      s = "La" + id + " " + a + " " + b + " " + num(v[0]) + "\nLb" + id + " " + c + " " + d + " " +
          num(v[1]) + "\nK" + id + " La" + id + " Lb" + id + " " + num(v[2]) + "\n";
      break;
    case EL_XTAL: {
      const std::string x = inner(), y = inner();
      s = "Cm" + id + " " + a + " " + x + " " + num(v[0]) + "\nLm" + id + " " + x + " " + y + " " +
          num(v[1]) + "\nRm" + id + " " + y + " " + b + " " + num(v[3] == 0 ? 1e-9 : v[3]) +
          "\nC0" + id + " " + a + " " + b + " " + num(v[2]) + "\n";
      break;
    }
    case EL_MXTAL: {
      const std::string j = inner();
      auto branch = [&](const std::string& from, const std::string& to, const std::string& tag) {
        const std::string x = inner(), y = inner();
        return "Cm" + tag + id + " " + from + " " + x + " " + num(v[0]) + "\nLm" + tag + id + " " +
               x + " " + y + " " + num(v[1]) + "\nRm" + tag + id + " " + y + " " + to + " " +
               num(v[4] == 0 ? 1e-9 : v[4]) + "\n";
      };
      s = branch(a, j, "a") + branch(j, b, "b") + "Cc" + id + " " + j + " 0 " + num(v[2]) +
          "\nC0a" + id + " " + a + " 0 " + num(v[3]) + "\nC0b" + id + " " + b + " 0 " + num(v[3]) +
          "\n";
      break;
    }
    case EL_TRANS: {  // base a, collector b, emitter c; rb from the base to the inner base
      const std::string bi = v[4] == 0 ? a : inner();
      if (v[4] != 0) s += "Rb" + id + " " + a + " " + bi + " " + num(v[4]) + "\n";
      s += "Rpi" + id + " " + bi + " " + c + " " + num(v[0]) + "\nCpi" + id + " " + bi + " " + c +
           " " + num(v[2]) + "\nCmu" + id + " " + bi + " " + b + " " + num(v[3]) + "\nGm" + id +
           " " + b + " " + c + " " + bi + " " + c + " " + num(v[1]) + "\n";
      break;
    }
  }
  return s;
}

// What one batch run of ngspice gave: the deck's text and the data file it wrote.
struct NgspiceRun {
  bool ran = false;  ///< false after a failure it has reported
  std::string deck;
  std::string data;
};

// Runs ngspice in batch mode in a temporary directory named after what, on the deck that
// deck_for gives for the data file's path, and reads the data file back.
static NgspiceRun run_deck(const char* what,
                           const std::function<std::string(const std::string& out)>& deck_for) {
  NgspiceRun run;
  TempDir dir(what);
  if (dir.path.empty()) {
    ADD_FAILURE() << "no temporary directory";
    return run;
  }
  const std::string deck = dir.path + "/deck.cir";
  const std::string out = dir.path + "/out.txt";
  run.deck = deck_for(out);
  if (!write_file(deck, run.deck)) {
    ADD_FAILURE() << "cannot write " << deck;
    return run;
  }
  const std::string command = "ngspice -b '" + deck + "' >/dev/null 2>&1";
  // Batch mode ends with status 1 when the deck has no .print line; the data file tells.
  (void)std::system(command.c_str());
  run.data = read_file(out);
  run.ran = true;
  return run;
}

struct SpicePoint {
  Cx source;  ///< voltage at the source node
  Cx load;    ///< voltage at the load node
};

// Runs one deck and reads the two node voltages at frequency f. drive_load: instead of the
// 1 V source behind RS, a 1 A current into the load node with no load resistor.
static SpicePoint run_ngspice(const Circuit& c, double f, bool drive_load) {
  const NgspiceRun run = run_deck("ngspice", [&](const std::string& out) {
    std::ostringstream d;
    d << "ferrolan comparison\n";
    const std::string s = node_name(c.source.node);
    const std::string l = node_name(c.load.node);
    if (drive_load) {
      d << "Ii 0 " << l << " AC 1\n";
      d << "Rs " << s << " 0 " << num(1 / c.source.conductance) << "\n";
    } else {
      d << "Vi vin 0 AC 1\nRs vin " << s << " " << num(1 / c.source.conductance) << "\n";
      d << "Rl " << l << " 0 " << num(1 / c.load.conductance) << "\n";
    }
    int next = 1;
    for (const Element& e : c.elements) d << spice_element(e, f, &next);
    d << ".ac lin 1 " << num(f) << " " << num(f) << "\n";
    d << ".control\nset numdgt=16\noption numdgt=16\nrun\nwrdata " << out << " v(" << s << ") v("
      << l << ")\n.endc\n.end\n";
    return d.str();
  });
  if (!run.ran) return {};
  SpicePoint p{};
  std::istringstream in(run.data);
  double f1, r1, i1, f2, r2, i2;
  if (!(in >> f1 >> r1 >> i1 >> f2 >> r2 >> i2)) {
    ADD_FAILURE() << "ngspice gave no result for the deck\n" << run.deck;
    return p;
  }
  p.source = {r1, i1};
  p.load = {r2, i2};
  return p;
}

struct EnginePoint {
  Cx zin, zout, voltage_gain, transducer;
};

static EnginePoint run_engine(Circuit c, double f) {
  Analysis a;
  EXPECT_TRUE(map_nodes(a, c));
  EXPECT_TRUE(allocate_matrix(a));
  set_frequency(a, f);
  build_matrix(a);
  EnginePoint e;
  e.zin = {a.port.zin.re, a.port.zin.im};
  e.zout = {a.port.zout.re, a.port.zout.im};
  auto gain = [&](int selection) {
    c.gainResponse = selection;
    const Polar p = compute_responses(a.port, c, f).gain;
    return std::polar(p.value, p.angle * 0.017453292519943295);
  };
  e.voltage_gain = gain(2);
  e.transducer = gain(1);
  return e;
}

static void expect_close(Cx engine, Cx spice, const char* what) {
  EXPECT_LE(std::abs(engine - spice), 1e-6 * std::abs(spice))
      << what << ": engine " << engine << " ngspice " << spice;
}

// The engine against ngspice at each frequency; transfer_sign -1 for a model whose transfer
// has the opposite sign by design.
static void compare(const Circuit& c, std::initializer_list<double> frequencies,
                    double transfer_sign = 1) {
  if (!ngspice_on_path()) GTEST_SKIP() << "ngspice is not installed: the physics check needs it";
  const double rs = 1 / c.source.conductance;
  const double rl = 1 / c.load.conductance;
  for (double f : frequencies) {
    SCOPED_TRACE(testing::Message() << "at " << f << " Hz");
    const EnginePoint e = run_engine(c, f);
    const SpicePoint driven = run_ngspice(c, f, false);
    const SpicePoint back = run_ngspice(c, f, true);
    expect_close(e.zin, driven.source * rs / (1.0 - driven.source), "input impedance");
    expect_close(e.zout, back.load, "output impedance");
    expect_close(e.voltage_gain, transfer_sign * driven.load / driven.source, "voltage gain");
    expect_close(e.transducer, transfer_sign * 2.0 * std::sqrt(rs / rl) * driven.load,
                 "transducer gain");
  }
}

// The cross-check circuits.
static Circuit l_match() {
  // 50 ohm up to 200 ohm at 10 MHz: shunt C at the load, series L.
  Circuit c = ported_circuit(1, 50, 2, 200);
  c.elements = {ind(1, 2, 1.378e-6), cap(2, 0, 137.8e-12)};
  return c;
}

static Circuit lossy_ladder() {
  Circuit c = ported_circuit(1, 50, 4, 50);
  c.elements = {cap(1, 0, 318e-12, 200), ind(1, 3, 1.59e-6, 80, 10e6), cap(3, 0, 636e-12),
                ind(3, 4, 1.59e-6), cap(4, 0, 318e-12, 150, 5e6)};
  return c;
}

static Circuit line_transformer_with_stubs() {
  // A quarter-wave 70.7 ohm line from 50 to 100 ohm, with a shorted stub and an open stub
  // across the load end.
  Circuit c = ported_circuit(1, 50, 2, 100);
  c.elements = {line(EL_LINE, 1, 2, 70.7, 0.25, 100e6), line(EL_SSTUB, 2, 0, 50, 0.25, 100e6),
                line(EL_OSTUB, 2, 0, 75, 0.1, 100e6)};
  return c;
}

static Circuit coupled_transformer() {
  Circuit c = ported_circuit(1, 50, 2, 450);
  c.elements = {xfrmr(1, 0, 2, 0, 2e-6, 18e-6, 0.95), cap(2, 0, 20e-12)};
  return c;
}

static Circuit crystal() {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {xtal(1, 2, 0.02e-12, 0.05066, 5e-12, 25)};
  return c;
}

static Circuit transistor_stage() {
  // Common emitter with an emitter resistor, base resistance and a collector load; a Gm stage
  // behind it to the load.
  Circuit c = ported_circuit(1, 50, 2, 1000);
  c.elements = {res(1, 0, 4700),      trans(1, 3, 4, 2500, 0.04, 20e-12, 2e-12, 60),
                res(4, 0, 22),        res(3, 0, 1500),
                cap(3, 5, 1e-9),      res(5, 0, 10e3),
                gm(5, 0, 2, 0, 0.01), res(2, 0, 2000)};
  return c;
}

static Circuit two_resonator_filter() {
  Circuit c = ported_circuit(1, 500, 2, 500);
  c.elements = {mxtal(1, 2, 0.02e-12, 0.05066, 100e-12, 5e-12, 25)};
  return c;
}

TEST(PhysicsAgainstNgspice, LMatch) { compare(l_match(), {1e6, 10e6, 37e6}); }

TEST(PhysicsAgainstNgspice, LadderLowPassWithLossyParts) {
  compare(lossy_ladder(), {1e6, 8e6, 14e6, 30e6});
}

TEST(PhysicsAgainstNgspice, LineTransformerWithAStub) {
  // (At 250 MHz the open stub is a quarter wave, a short that the stub clamp holds at
  // -10000000 / Z0 siemens instead of an infinite admittance.)
  compare(line_transformer_with_stubs(), {30e6, 95e6, 133e6, 210e6});
}

TEST(PhysicsAgainstNgspice, CoupledTransformer) {
  compare(coupled_transformer(), {0.5e6, 3e6, 20e6});
}

TEST(PhysicsAgainstNgspice, CrystalNearItsResonances) {
  compare(crystal(), {4.99e6, 5.0e6, 5.0005e6, 5.01e6, 5.02e6});
}

TEST(PhysicsAgainstNgspice, TransistorStage) { compare(transistor_stage(), {100e3, 5e6, 60e6}); }

TEST(PhysicsAgainstNgspice, TwoResonatorFilterTransferHasTheOppositeSign) {
  // The magnitudes and impedances agree; the transfer of Mxtal is +yt by design, the opposite
  // sign of the physical network.
  compare(two_resonator_filter(), {4.995e6, 5.0e6, 5.005e6}, -1);
}

struct SpiceS {
  Cx s11, s21, s12, s22;
};

// ngspice's S-parameter analysis of the circuit at frequency f, port 1 at the source node on
// reference r1, port 2 at the load node on r2 (the circuit's terminations are not in the deck).
static SpiceS run_ngspice_sp(const Circuit& c, double f, double r1, double r2) {
  const NgspiceRun run = run_deck("ngspice-sp", [&](const std::string& out) {
    std::ostringstream d;
    d << "ferrolan s-parameters\n";
    d << "Vp1 " << node_name(c.source.node) << " 0 dc 0 ac 1 portnum 1 z0 " << num(r1) << "\n";
    d << "Vp2 " << node_name(c.load.node) << " 0 dc 0 ac 1 portnum 2 z0 " << num(r2) << "\n";
    int next = 1;
    for (const Element& e : c.elements) d << spice_element(e, f, &next);
    d << ".sp lin 1 " << num(f) << " " << num(f) << "\n";
    d << ".control\nset numdgt=16\nrun\nwrdata " << out
      << " s_1_1 s_2_1 s_1_2 s_2_2\n.endc\n.end\n";
    return d.str();
  });
  if (!run.ran) return {};
  std::istringstream in(run.data);
  double v[12];
  for (double& x : v) {
    if (!(in >> x)) {
      ADD_FAILURE() << "ngspice gave no S-parameters for the deck\n" << run.deck;
      return {};
    }
  }
  return {{v[1], v[2]}, {v[4], v[5]}, {v[7], v[8]}, {v[10], v[11]}};
}

// Every cross-check circuit and the active stage, on its own terminations (mostly unequal)
// and on 50 ohm at both ports; transfer_sign as in compare.
TEST(SParametersAgainstNgspice, CrossCheckCircuitsOnEqualAndUnequalReferences) {
  if (!ngspice_on_path()) GTEST_SKIP() << "ngspice is not installed: the physics check needs it";
  struct Case {
    const char* name;
    Circuit circuit;
    std::vector<double> frequencies;
    double transfer_sign;
  };
  const Case cases[] = {
      {"L match", l_match(), {1e6, 37e6}, 1},
      {"lossy ladder", lossy_ladder(), {8e6, 30e6}, 1},
      {"line and stubs", line_transformer_with_stubs(), {30e6, 133e6}, 1},
      {"coupled transformer", coupled_transformer(), {3e6, 20e6}, 1},
      {"crystal", crystal(), {4.99e6, 5.0005e6}, 1},
      {"transistor and Gm stage", transistor_stage(), {100e3, 5e6, 60e6}, 1},
      {"two-resonator filter", two_resonator_filter(), {4.995e6, 5.005e6}, -1},
  };
  for (const Case& k : cases) {
    const double rs = 1 / k.circuit.source.conductance;
    const double rl = 1 / k.circuit.load.conductance;
    const struct { double r1, r2; } references[] = {{rs, rl}, {50, 50}, {75, 300}};
    for (const auto& ref : references) {
      for (double f : k.frequencies) {
        SCOPED_TRACE(testing::Message() << k.name << " on " << ref.r1 << " and " << ref.r2
                                        << " ohm at " << f << " Hz");
        Analysis a;
        ASSERT_TRUE(map_nodes(a, k.circuit));
        ASSERT_TRUE(allocate_matrix(a));
        set_frequency(a, f);
        build_matrix(a);
        const SParams s = s_parameters(a.port, 1 / ref.r1, 1 / ref.r2);
        ASSERT_TRUE(s.defined);
        const SpiceS spice = run_ngspice_sp(k.circuit, f, ref.r1, ref.r2);
        expect_close({s.s11.re, s.s11.im}, spice.s11, "S11");
        expect_close({s.s21.re, s.s21.im}, k.transfer_sign * spice.s21, "S21");
        expect_close({s.s12.re, s.s12.im}, k.transfer_sign * spice.s12, "S12");
        expect_close({s.s22.re, s.s22.im}, spice.s22, "S22");
      }
    }
  }
}
