// The circuit description held for the whole run: terminations, response selections, the
// element list and the frequency list. Entry, listing and the file are in their own modules.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

// A numeric field without a value (an optional value left out, a plot limit not set, an
// undefined result). Compared by exact equality.
inline constexpr double NOT_GIVEN = std::bit_cast<double>(0xFFEFFFFFD7B960A0ULL);
// What the file reader returns for a value written as INF.
inline constexpr double INF_VALUE = std::bit_cast<double>(0x7FEFFFFFD7B960A0ULL);

// ORDER ELEMENT_TYPES: the codes are the positions in KW_ELEMENT_TYPES.
enum ElementType : int {
  EL_RES = 1,
  EL_CAP,
  EL_IND,
  EL_GM,
  EL_LINE,
  EL_OSTUB,
  EL_SSTUB,
  EL_XFRMR,
  EL_XTAL,
  EL_MXTAL,
  EL_TRANS
};
// ORDER SWEEP_TYPES: the codes are the positions in KW_SWEEP_TYPES.
enum SweepKind : int { SWEEP_LIN = 1, SWEEP_LOG = 2, SWEEP_SINGLE = 3 };

// ORDER INPUT_RESPONSES: the input-response selections, the positions in KW_INPUT_RESPONSES.
enum InputResponse : int { INPUT_Z = 1, INPUT_RETURN, INPUT_RHO, INPUT_VSWR, INPUT_MMLOSS };
constexpr int INPUT_RESPONSE_COUNT = INPUT_MMLOSS;
// ORDER GAIN_RESPONSES: the gain-response selections, the positions in KW_GAIN_RESPONSES.
enum GainResponse : int { GAIN_GP = 1, GAIN_V, GAIN_Z, GAIN_I, GAIN_Y };
constexpr int GAIN_RESPONSE_COUNT = GAIN_Y;

struct Termination {
  double conductance = 0.0;  ///< 1 / resistance in siemens; 0 for an infinite resistance
  int node = 0;              ///< 1..50; 0 when not set
};

struct Element {
  std::string name;                    ///< at most 10 characters; the analysis never reads it
  ElementType type{};                  ///< 1..11; 0 in a record not yet filled
  int nodes[4] = {0, 0, 0, 0};         ///< 0 is ground; unused fields hold 0
  double values[5] = {0, 0, 0, 0, 0};  ///< the parameters, meaning by type
};

struct FreqSweep {
  SweepKind kind{};            ///< 1..3; 0 in a record not yet filled
  double start = 0.0;          ///< hertz; for Single the only frequency
  double stop = 0.0;           ///< hertz (LIn, LOg)
  double step = 0.0;           ///< LIn: the increment in hertz
  int stepCount = 0;           ///< LOg: the number of steps
  double plotLow = NOT_GIVEN;  ///< vertical limits last entered for a graph of this entry
  double plotHigh = NOT_GIVEN;
};

struct Circuit {
  Termination source;             ///< the source port (RS, SOurce)
  Termination load;               ///< the load port (RL, LOad)
  int inputResponse = INPUT_Z;    ///< an InputResponse: 1 Z, 2 REturn, 3 RHo, 4 Vswr, 5 Mmloss
  int gainResponse = GAIN_GP;     ///< a GainResponse: 1 Gp, 2 V, 3 Z, 4 I, 5 Y
  std::vector<Element> elements;  ///< line n is elements[n - 1]; the count is its size
  std::vector<FreqSweep> sweeps;  ///< line n is sweeps[n - 1]
  std::string title;              ///< at most 40 characters
  std::string resultsCopyName;    ///< "" none, "PRN" the printer, else a completed file name
};

inline int element_count(const Circuit& c) { return static_cast<int>(c.elements.size()); }
inline int sweep_count(const Circuit& c) { return static_cast<int>(c.sweeps.size()); }

// Empties both lists, sets both nodes to 0, empties the title and resultsCopyName; keeps the
// conductances and the response selections.
inline void clear_circuit(Circuit& c) {
  c.elements.clear();
  c.sweeps.clear();
  c.source.node = 0;
  c.load.node = 0;
  c.title.clear();
  c.resultsCopyName.clear();
}
