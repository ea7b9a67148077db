// The nodal matrix of one analysis: node numbering, the rows and their stamping primitives, and
// the elimination that reduces the matrix to the two-port between the source and the load node.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/complex.h"
#include "circuit/circuit.h"

// Usage, once per ANal or Plot:
//   1. Analysis a; map_nodes(a, circuit) (false: more than MAX_NODE_INDEX nodes).
//   2. allocate_matrix(a).
//   3. Per frequency: set_frequency(a, f); build_matrix(a); read a.port.
//   4. free_matrix(a).

constexpr int MAX_NODE_INDEX = 50;  // node indices 1..50 besides ground (index 0)

struct NodeMap {
  int node[MAX_NODE_INDEX + 1] = {};  ///< the node number held at each index; 0 is ground
  int highestIndex = 0;               ///< the highest index in use, 2..50
};

// The circuit reduced to its ports at one frequency, without the terminations.
struct TwoPort {
  Complex y11, y12, y21, y22;  ///< rows and columns 1 (source node) and 2 (load node)
  Complex p;                   ///< y12 * y21
  Complex y11s;                ///< y11 with the source conductance added to its real part
  Complex y22l;                ///< y22 with the load conductance added to its real part
  Complex zin;                 ///< seen at the source node, the load resistance in place
  Complex zout;                ///< seen at the load node, the source resistance in place
};

// The matrix indices of an element's four node fields, translated once per analysis, and the
// places in the storage of the entries between them: at[r][c] holds the real part of the entry
// in the row of field r and the column of field c (its imaginary part lies half further on).
// written[r] holds the columns of the entries its type stamps in the row of field r.
struct ElementNodes {
  int index[4];
  int at[4][4];
  uint8_t stamped[4];  ///< per row field: the column fields its type stamps (bit c for field c)
};

// An element as the points stamp it (prepare_stamps): a resistor, and a capacitor or an inductor
// without Q, directly at the places of its four entries; any other by its model. The values are
// read at every point (TUne changes them between points). A stamp adds its value to the number
// at from[p] and stores the sum at place[p]: from[p] is place[p], or the zero after the rows
// where this stamp is the first of the analysis' stamps to touch the number (the real or the
// imaginary part, whichever its kind writes; places count from that part).
enum class QuickKind : uint8_t { MODEL, RESISTOR, CAPACITOR, INDUCTOR };
struct QuickStamp {
  QuickKind kind;
  int element;           ///< its position in the list
  const double* values;  ///< the element's values
  int places;            ///< 4, or 1 (the other node's diagonal) or 0 for an element to ground
  int place[4];  ///< the entries (0, 0), (0, 1), (1, 0), (1, 1) of its fields, as ElementNodes::at
  int from[4];
};

// How build_matrix reduces the matrix. PLAIN is the reference loop, touching every entry of
// every row; SKIPPING skips the updates that provably change no bit (see eliminate_node);
// FAST takes the plain loops when the stamps fill at least half of the rows (nothing is left
// to skip there, and the bookkeeping costs more than it saves), and otherwise the skipping
// elimination as planned once per analysis (see PlanStep), SKIPPING from the first step with a
// zero or non-finite pivot, pivot row entry or multiplier. All three give the same bits.
enum class Elimination { FAST, PLAIN, SKIPPING };

// One node's step of the skipping elimination, worked out once per analysis from the entries
// the stamps write (allocate_matrix), whatever rows the pivot choices exchange: the step's row
// and column sets are those any sequence of pivot choices could leave written, so that the
// step's work does not depend on the frequency. Indices are rows and columns of the matrix.
struct PlanStep {
  int k;                          ///< the node eliminated
  int candidates, candidatesEnd;  ///< in planIndices: rows k-1..3 that may hold column k
  int rows, rowsEnd;              ///< in planIndices: rows k-1..1 that may hold column k
  int columns, columnsEnd;        ///< in planIndices: columns 1..k-1 the pivot row may hold
  uint64_t written;               ///< the columns the update writes (1..k-1 when dense)
  bool dense;                     ///< the update takes columns 1..k-1 as one range
};

// The state of one analysis. Row i is rows[i]: the real parts of its entries at [0, size) and
// the imaginary parts at [half, half + size). Rows are exchanged by swapping references.
struct Analysis {
  const Circuit* circuit = nullptr;
  NodeMap map;
  std::vector<ElementNodes> nodes;  ///< per element, in list order
  std::vector<QuickStamp> stamps;   ///< per element, in list order
  std::vector<int> modelFirst;      ///< the numbers of the storage first touched by a model's stamp
  bool stampsOnly = false;          ///< only the last point's stamps stored, rows at home
  int size = 0;                     ///< highestIndex + 1 rows and columns
  int half = 0;                     ///< offset of the imaginary parts within a row
  std::unique_ptr<double[]> storage;               ///< all rows, obtained once per analysis
  double* base = nullptr;                          ///< storage.get(): where the places count from
  double* rows[MAX_NODE_INDEX + 1] = {};           ///< row references
  uint64_t written[MAX_NODE_INDEX + 1] = {};       ///< per row: columns written since the clear
  uint64_t stampWritten[MAX_NODE_INDEX + 1] = {};  ///< per row: the columns the stamps write
  uint64_t stampColumnRows[MAX_NODE_INDEX + 1] = {};  ///< per column: the rows stamps write in
  bool denseStamps = false;                      ///< the stamps write half of rows and columns 1..
  uint64_t columnRows[MAX_NODE_INDEX + 1] = {};  ///< per column: its rows in written (FAST)
  double frequency = 0.0;                        ///< hertz, the current point
  double omega = 0.0;                            ///< 6.283185307179586 * frequency
  const int (*at)[4] = nullptr;                  ///< the places of the element being stamped
  TwoPort port;                                  ///< the result of the last build_matrix
  std::vector<PlanStep> plan;                    ///< empty for dense stamps
  std::vector<PlanStep> calmPlan;  ///< the same steps while no pivot has left the diagonal
  std::vector<int> planIndices;
  bool chain = false;   ///< a chain network (see run_chain), reduced along the chain
  long chainTaken = 0;  ///< points begun along the chain
  long chainLeft = 0;   ///< of those, points solved by the skipping elimination instead
  long planTaken = 0;   ///< points begun by the plan
  long planLeft = 0;    ///< of those, points solved again by the skipping elimination
  /// A chain's second work area, for the other point of a pair (pair_area); both points of a
  /// pair are counted in this analysis' chainTaken and chainLeft.
  std::unique_ptr<Analysis> second;
};

// The index of a node number, searching indices 0..highestIndex upward; -1 when absent.
int find_node(const NodeMap& map, int node);
// Numbers the nodes (ground, source node, load node, then every other node number of the
// elements in order of first appearance) and translates every element's node fields.
// false when more than MAX_NODE_INDEX indices would be needed; nothing else is changed then.
bool map_nodes(Analysis& a, const Circuit& circuit);
// Obtains the rows for the mapped nodes, all entries zero, and converts every element's node
// indices into places in the storage. false when storage is not available.
bool allocate_matrix(Analysis& a);
void free_matrix(Analysis& a);
void set_frequency(Analysis& a, double frequency);

// Entry access for the models and the tests; adding records the column as written.
inline Complex entry(const Analysis& a, int i, int j) {
  return {a.rows[i][j], a.rows[i][a.half + j]};
}
inline void add_re(Analysis& a, int i, int j, double v) {
  a.rows[i][j] = a.rows[i][j] + v;
  a.written[i] |= uint64_t{1} << j;
}
inline void add_im(Analysis& a, int i, int j, double v) {
  a.rows[i][a.half + j] = a.rows[i][a.half + j] + v;
  a.written[i] |= uint64_t{1} << j;
}
inline void sub_re(Analysis& a, int i, int j, double v) {
  a.rows[i][j] = a.rows[i][j] - v;
  a.written[i] |= uint64_t{1} << j;
}
inline void sub_im(Analysis& a, int i, int j, double v) {
  a.rows[i][a.half + j] = a.rows[i][a.half + j] - v;
  a.written[i] |= uint64_t{1} << j;
}
inline void add_entry(Analysis& a, int i, int j, Complex v) {
  add_re(a, i, j, v.re);
  add_im(a, i, j, v.im);
}
inline void sub_entry(Analysis& a, int i, int j, Complex v) {
  sub_re(a, i, j, v.re);
  sub_im(a, i, j, v.im);
}

// The stamps of the element being stamped (stamp_select), by its node fields 0..3: the entry in
// the row of field r and the column of field c, at its place. Which entries each element type
// writes is known once per analysis (stamped_fields), so a stamp records nothing.
inline void stamp_add_re(Analysis& a, int r, int c, double v) {
  double& x = a.base[a.at[r][c]];
  x = x + v;
}
inline void stamp_add_im(Analysis& a, int r, int c, double v) {
  double& x = a.base[a.at[r][c] + a.half];
  x = x + v;
}
inline void stamp_sub_re(Analysis& a, int r, int c, double v) {
  double& x = a.base[a.at[r][c]];
  x = x - v;
}
inline void stamp_sub_im(Analysis& a, int r, int c, double v) {
  double& x = a.base[a.at[r][c] + a.half];
  x = x - v;
}
inline void stamp_add(Analysis& a, int r, int c, Complex v) {
  stamp_add_re(a, r, c, v.re);
  stamp_add_im(a, r, c, v.im);
}
inline void stamp_sub(Analysis& a, int r, int c, Complex v) {
  stamp_sub_re(a, r, c, v.re);
  stamp_sub_im(a, r, c, v.im);
}
// Between the node fields r and c: +g on the two diagonal entries, -g on the two off-diagonal
// ones, on the real parts (conductance) or imaginary parts.
inline void stamp_conductance(Analysis& a, int r, int c, double g) {
  stamp_add_re(a, r, r, g);
  stamp_sub_re(a, r, c, g);
  stamp_sub_re(a, c, r, g);
  stamp_add_re(a, c, c, g);
}
inline void stamp_susceptance(Analysis& a, int r, int c, double b) {
  stamp_add_im(a, r, r, b);
  stamp_sub_im(a, r, c, b);
  stamp_sub_im(a, c, r, b);
  stamp_add_im(a, c, c, b);
}
// Element e (its position in the list) becomes the one stamped. The rows must be in their
// places in the storage, as build_matrix leaves them after its clear.
inline void stamp_select(Analysis& a, size_t e) { a.at = a.nodes[e].at; }

// Fills columnRows from the rows' written columns; build_matrix does it after stamping.
void index_columns(Analysis& a);
// Row exchange among rows 3..k so that row k holds the largest magnitude (c_abs) of column k,
// the rows visited from k - 1 down; a tie keeps the row in place. choose_pivot_plain compares
// the magnitudes of every row; choose_pivot_dense makes the same choice from the squared
// magnitudes, taking the square roots only where they could decide otherwise; choose_pivot
// does that among the rows that have written column k, reading and keeping columnRows, as
// eliminate_node does.
void choose_pivot_plain(Analysis& a, int k);
void choose_pivot_dense(Analysis& a, int k);
void choose_pivot(Analysis& a, int k);
// Eliminates index k from rows 1..k-1, skipping updates that cannot change a bit.
void eliminate_node(Analysis& a, int k);
// The same elimination, every update of rows 1..k-1 and columns 1..k carried out.
void eliminate_node_plain(Analysis& a, int k);
// b / (a * b - p). Not guarded: a zero denominator gives infinities or not-a-numbers.
Complex port_impedance(Complex a, Complex b, Complex p);

// Clears the matrix, stamps every element at a.frequency, eliminates the inner nodes and fills
// a.port. Zero divisors are not tested; they show as infinities or not-a-numbers in a.port.
void build_matrix(Analysis& a, Elimination how = Elimination::FAST);
// The work area for the other point of a pair where a is a chain: a second matrix for the same
// circuit, made at the first call and kept until a is allocated again or freed; nullptr where
// a is not a chain or no storage is available.
Analysis* pair_area(Analysis& a);
// Two points at once, a at a.frequency and its pair_area b at b.frequency: the two chains
// reduced in one loop, so that the processor overlaps them. a.port and b.port as build_matrix
// gives them, bit for bit; a point whose chain does not hold is solved by the skipping
// elimination from its own stamps.
void build_matrix_pair(Analysis& a, Analysis& b);
