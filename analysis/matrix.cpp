// The nodal matrix: node map, storage, stamping primitives, pivoting and elimination.
#include "analysis/matrix.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

#include "analysis/models.h"

int find_node(const NodeMap& map, int node) {
  for (int i = 0; i <= map.highestIndex; ++i) {
    if (map.node[i] == node) return i;
  }
  return -1;
}

namespace {
// The indices of the node numbers met so far, by number (open addressing over twice the indices
// there can be): each number keeps the first, lowest index it was given, as find_node finds it.
struct NodeIndices {
  static constexpr int SLOTS = 128;
  static_assert(SLOTS >= 2 * (MAX_NODE_INDEX + 1));
  int number[SLOTS];
  int index[SLOTS];
  bool used[SLOTS] = {};

  static int slot_of(int node) {
    return static_cast<int>((static_cast<uint32_t>(node) * 2654435761u) >> 25);  // 7 bits
  }
  // The index of node, or -1.
  int find(int node) const {
    for (int s = slot_of(node); used[s]; s = (s + 1) % SLOTS) {
      if (number[s] == node) return index[s];
    }
    return -1;
  }
  // Gives node the index i unless it has one.
  void add(int node, int i) {
    int s = slot_of(node);
    for (; used[s]; s = (s + 1) % SLOTS) {
      if (number[s] == node) return;
    }
    used[s] = true;
    number[s] = node;
    index[s] = i;
  }
};
}  // namespace

bool map_nodes(Analysis& a, const Circuit& circuit) {
  NodeMap map;
  NodeIndices known;
  map.node[0] = 0;
  map.node[1] = circuit.source.node;
  map.node[2] = circuit.load.node;
  map.highestIndex = 2;
  for (int i = 0; i <= 2; ++i) known.add(map.node[i], i);
  for (const Element& e : circuit.elements) {
    for (int n : e.nodes) {
      if (known.find(n) != -1) continue;
      if (map.highestIndex == MAX_NODE_INDEX) return false;
      map.node[++map.highestIndex] = n;
      known.add(n, map.highestIndex);
    }
  }
  a.circuit = &circuit;
  a.map = map;
  a.nodes.clear();
  a.nodes.reserve(circuit.elements.size());
  for (const Element& e : circuit.elements) {
    ElementNodes n;
    for (int f = 0; f < 4; ++f) n.index[f] = known.find(e.nodes[f]);
    a.nodes.push_back(n);
  }
  return true;
}

static void make_plan(Analysis& a);
static bool chain_shape(const Analysis& a);

bool allocate_matrix(Analysis& a) {
  a.second.reset();
  a.size = a.map.highestIndex + 1;
  a.half = (a.size + 1) & ~1;  // keeps the imaginary parts on the same 16-byte alignment
  const size_t stride = 2 * static_cast<size_t>(a.half);
  // One number more after the rows: a zero that nothing writes (QuickStamp::from).
  a.storage.reset(new (std::nothrow) double[stride * static_cast<size_t>(a.size) + 1]);
  if (!a.storage) return false;
  a.base = a.storage.get();
  std::memset(a.base, 0, sizeof(double) * (stride * static_cast<size_t>(a.size) + 1));
  for (int i = 0; i < a.size; ++i) {
    a.rows[i] = a.base + stride * static_cast<size_t>(i);
    a.written[i] = 0;
    a.stampWritten[i] = 0;
  }
  // Every index lies in 0..highestIndex (map_nodes numbered them all), so every place lies in
  // the storage.
  for (size_t e = 0; e < a.nodes.size(); ++e) {
    ElementNodes& n = a.nodes[e];
    stamped_fields(a.circuit->elements[e].type, n.stamped);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        n.at[r][c] = static_cast<int>(stride) * n.index[r] + n.index[c];
        if ((n.stamped[r] >> c) & 1) a.stampWritten[n.index[r]] |= uint64_t{1} << n.index[c];
      }
    }
  }
  for (int j = 0; j < a.size; ++j) a.stampColumnRows[j] = 0;
  for (int i = 0; i < a.size; ++i) {
    for (uint64_t m = a.stampWritten[i]; m != 0; m &= m - 1) {
      a.stampColumnRows[std::countr_zero(m)] |= uint64_t{1} << i;
    }
  }
  // Whether the stamps write at least half of the entries of rows and columns 1..highestIndex.
  const int h = a.map.highestIndex;
  const uint64_t columns = ((uint64_t{2} << h) - 1) & ~uint64_t{1};
  int count = 0;
  for (int i = 1; i <= h; ++i) count += std::popcount(a.stampWritten[i] & columns);
  a.denseStamps = 2 * count >= h * h;
  // As rows_home leaves them, for the first point's stamps: all zero (stampsOnly).
  for (int i = 0; i < a.size; ++i) a.written[i] = a.stampWritten[i];
  a.stampsOnly = true;
  prepare_stamps(a);
  make_plan(a);
  return true;
}

void free_matrix(Analysis& a) {
  a.second.reset();
  a.storage.reset();
  a.base = nullptr;
  for (double*& r : a.rows) r = nullptr;
  a.size = 0;
}

void set_frequency(Analysis& a, double frequency) {
  a.frequency = frequency;
  a.omega = 6.283185307179586 * frequency;
}

static void exchange_rows(Analysis& a, int k, int i) {
  std::swap(a.rows[k], a.rows[i]);
  std::swap(a.written[k], a.written[i]);
}

void index_columns(Analysis& a) {
  for (int j = 0; j < a.size; ++j) a.columnRows[j] = 0;
  for (int i = 0; i < a.size; ++i) {
    for (uint64_t m = a.written[i]; m != 0; m &= m - 1) {
      a.columnRows[std::countr_zero(m)] |= uint64_t{1} << i;
    }
  }
}

// Rows k and i exchanged in the row sets of the columns still in use (1..k). A column's row set
// holds exactly the rows whose written columns hold it.
static void exchange_in_columns(Analysis& a, int k, int i) {
  // A column written by both rows, or by neither, holds both or neither: nothing to change.
  const uint64_t inUse = ((uint64_t{2} << k) - 1) & ~uint64_t{1};
  const uint64_t both = (uint64_t{1} << k) | (uint64_t{1} << i);
  for (uint64_t m = (a.written[k] ^ a.written[i]) & inUse; m != 0; m &= m - 1) {
    a.columnRows[std::countr_zero(m)] ^= both;
  }
}

// Rows below `below` (exclusive) down to `lowest` in a row set.
static uint64_t rows_between(uint64_t rows, int lowest, int below) {
  return rows & ((uint64_t{1} << below) - 1) & ~((uint64_t{1} << lowest) - 1);
}

// Whether a candidate's magnitude beats the best so far, c_abs(candidate) > c_abs(best), from
// their squares in the wide format (sq_magnitude; c_abs takes the square root of the same
// value). Square root and rounding never reverse an order, so a square not larger never wins;
// a square larger by a margin far above the rounding of c_abs, both within the range where
// c_abs gives normal finite doubles, always wins. Anything closer, or at the ends of the
// range (denormal or infinite magnitudes), is decided by the exact comparison.
static inline bool beats(Wide candidate, Wide best) {
  if (!(candidate > best)) return false;    // not-a-numbers never win, as in the plain loop
  constexpr Wide MARGIN = 1.0L + 0x1p-48L;  // a ratio of magnitudes about 1 + 2^-49
  constexpr Wide LOW = 0x1p-2040L;          // c_abs normal above this square
  constexpr Wide HIGH = 0x1p2046L;          // c_abs finite below this square
  if (candidate <= HIGH && (best == 0 || best >= LOW) && candidate > best * MARGIN) return true;
  return static_cast<double>(std::sqrt(candidate)) > static_cast<double>(std::sqrt(best));
}

static inline Wide sq_magnitude(const Analysis& a, int i, int k) {
  const double re = a.rows[i][k];
  const double im = a.rows[i][a.half + k];
  return Wide{re} * re + Wide{im} * im;
}

// Returns the squared magnitude of the pivot chosen, sq_magnitude(a, k, k) afterwards: the divisor
// square of the elimination's quotients.
static inline Wide choose_pivot_sparse(Analysis& a, int k) {
  Wide best = sq_magnitude(a, k, k);
  // Only rows that have written column k are candidates: an entry never written is (+0, +0),
  // whose magnitude 0 beats no candidate. They are visited from k - 1 down, as the plain loop
  // visits every row.
  uint64_t candidates = rows_between(a.columnRows[k], 3, k);
  while (candidates != 0) {
    const int i = 63 - std::countl_zero(candidates);
    const Wide m = sq_magnitude(a, i, k);
    if (beats(m, best)) {
      exchange_in_columns(a, k, i);
      exchange_rows(a, k, i);
      best = m;
    }
    candidates = rows_between(a.columnRows[k], 3, i);
  }
  return best;
}

void choose_pivot(Analysis& a, int k) { choose_pivot_sparse(a, k); }

void choose_pivot_dense(Analysis& a, int k) {
  Wide best = sq_magnitude(a, k, k);
  for (int i = k - 1; i >= 3; --i) {
    const Wide m = sq_magnitude(a, i, k);
    if (beats(m, best)) {
      exchange_rows(a, k, i);
      best = m;
    }
  }
}

void choose_pivot_plain(Analysis& a, int k) {
  double best = c_abs(entry(a, k, k));
  for (int i = k - 1; i >= 3; --i) {
    double m = c_abs(entry(a, i, k));
    if (m > best) {
      exchange_rows(a, k, i);
      best = m;
    }
  }
}

// Four columns at a time: the same operations lane by lane, so the same bits as c_mul and c_sub
// (no contraction into fused multiply-adds). Built for AVX2, taken where the processor has it,
// and for the base instruction set, which splits each quad into two pairs.
typedef double Quad __attribute__((vector_size(32), aligned(8), may_alias));

// Y[i][j] = c_sub(Y[i][j], c_mul(t, Y[k][j])) for j in [from, to).
__attribute__((always_inline)) static inline void update_range_body(double* __restrict yr,
                                                                    double* __restrict yi,
                                                                    const double* __restrict kr,
                                                                    const double* __restrict ki,
                                                                    Complex t, int from, int to) {
  int j = from;
  const Quad tr = {t.re, t.re, t.re, t.re};
  const Quad ti = {t.im, t.im, t.im, t.im};
  for (; j + 4 <= to; j += 4) {
    const Quad xr = *reinterpret_cast<const Quad*>(kr + j);
    const Quad xi = *reinterpret_cast<const Quad*>(ki + j);
    const Quad ur = tr * xr - ti * xi;
    const Quad ui = tr * xi + ti * xr;
    *reinterpret_cast<Quad*>(yr + j) = *reinterpret_cast<const Quad*>(yr + j) - ur;
    *reinterpret_cast<Quad*>(yi + j) = *reinterpret_cast<const Quad*>(yi + j) - ui;
  }
  for (; j < to; ++j) {
    const Complex u = c_mul(t, {kr[j], ki[j]});
    yr[j] = yr[j] - u.re;
    yi[j] = yi[j] - u.im;
  }
}

static void update_range_base(double* __restrict yr, double* __restrict yi,
                              const double* __restrict kr, const double* __restrict ki, Complex t,
                              int from, int to) {
  update_range_body(yr, yi, kr, ki, t, from, to);
}

__attribute__((target("avx2"))) static void update_range_avx2(double* __restrict yr,
                                                              double* __restrict yi,
                                                              const double* __restrict kr,
                                                              const double* __restrict ki,
                                                              Complex t, int from, int to) {
  update_range_body(yr, yi, kr, ki, t, from, to);
}

// The C library has already asked the processor what it has (its own string functions are
// chosen by it); reading its answer costs nothing. The compiler's own detection would ask again
// at every start, a dozen slow instructions in a virtual machine.
static bool avx2_usable() {
#if __has_include(<sys/platform/x86.h>)
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#endif
}

using UpdateRange = void (*)(double* __restrict, double* __restrict, const double* __restrict,
                             const double* __restrict, Complex, int, int);
static const UpdateRange update_range = avx2_usable() ? update_range_avx2 : update_range_base;

// The same update for the columns whose bits are set in columns.
static void update_columns(double* __restrict yr, double* __restrict yi,
                           const double* __restrict kr, const double* __restrict ki, Complex t,
                           uint64_t columns) {
  for (; columns != 0; columns &= columns - 1) {
    const int j = std::countr_zero(columns);
    const Complex u = c_mul(t, {kr[j], ki[j]});
    yr[j] = yr[j] - u.re;
    yi[j] = yi[j] - u.im;
  }
}

// Why skipping keeps every bit of the plain elimination:
// - No entry of the matrix is ever a negative zero. The rows start at +0 and every stamp and
//   every update is x + c or x - c, which gives -0 only when x already is -0.
// - So x - z == x, bit for bit, for every entry x and every zero z of either sign.
// - The multiplier t of a row whose entry in column k was never written ((+0, +0)) is a pair
//   of zeros whenever the pivot is finite and not zero (its squared magnitude is formed in the
//   wide format, which neither overflows nor vanishes); t times a finite entry, and any finite
//   t times an unwritten entry, is a pair of zeros too.
// - What is skipped is exactly such an update; everything else is carried out with the same
//   operations as the plain loop, infinities and not-a-numbers included.
// Column k itself is not updated: no later step reads it.
// Row i updated with columns: recorded in the row and in the columns' row sets.
static void mark_written(Analysis& a, int i, uint64_t columns) {
  for (uint64_t m = columns & ~a.written[i]; m != 0; m &= m - 1) {
    a.columnRows[std::countr_zero(m)] |= uint64_t{1} << i;
  }
  a.written[i] |= columns;
}

// Whether a double is finite, from its exponent bits.
static inline bool finite_bits(double x) {
  constexpr uint64_t EXPONENT = 0x7FF0000000000000ULL;
  return (std::bit_cast<uint64_t>(x) & EXPONENT) != EXPONENT;
}

// pivotSquare is the pivot's squared magnitude as c_div forms it (the same operations as
// sq_magnitude, so the quotients are c_div's bits).
static inline void eliminate_sparse(Analysis& a, int k, Wide pivotSquare) {
  const int h = a.half;
  const double* kr = a.rows[k];
  const double* ki = a.rows[k] + h;
  const Complex pivot = {kr[k], ki[k]};
  const uint64_t live = ((uint64_t{1} << k) - 1) & ~uint64_t{1};  // columns 1..k-1
  const uint64_t pivotColumns = a.written[k] & live;
  bool rowFinite = true;
  int pivotCount = 0;
  for (uint64_t m = pivotColumns; m != 0; m &= m - 1) {
    const int j = std::countr_zero(m);
    rowFinite &= finite_bits(kr[j]) & finite_bits(ki[j]);
    ++pivotCount;
  }
  const bool zeroEntryGivesZero =
      finite_bits(pivot.re) && finite_bits(pivot.im) && (pivot.re != 0.0 || pivot.im != 0.0);
  const bool dense = 2 * pivotCount >= k - 1;
  // The rows to update: those that have written column k, or every row when the multiplier
  // of an unwritten entry would not be a pair of zeros.
  uint64_t rows = zeroEntryGivesZero && rowFinite ? rows_between(a.columnRows[k], 1, k)
                                                  : rows_between(~uint64_t{0}, 1, k);
  while (rows != 0) {
    const int i = 63 - std::countl_zero(rows);
    rows ^= uint64_t{1} << i;
    double* yr = a.rows[i];
    double* yi = a.rows[i] + h;
    const Complex t = c_div_squared({yr[k], yi[k]}, pivot, pivotSquare);
    if (finite_bits(t.re) && finite_bits(t.im)) {
      if (t.re == 0.0 && t.im == 0.0 && rowFinite) continue;
      if (dense) {
        update_range(yr, yi, kr, ki, t, 1, k);
      } else {
        update_columns(yr, yi, kr, ki, t, pivotColumns);
      }
      mark_written(a, i, pivotColumns);
    } else {
      // An infinite or undefined multiplier spoils even the zero entries of row k.
      update_range(yr, yi, kr, ki, t, 1, k);
      mark_written(a, i, live);
    }
  }
}

void eliminate_node(Analysis& a, int k) { eliminate_sparse(a, k, sq_magnitude(a, k, k)); }

void eliminate_node_plain(Analysis& a, int k) {
  for (int i = k - 1; i >= 1; --i) {
    const Complex t = c_div(entry(a, i, k), entry(a, k, k));
    for (int j = 1; j <= k; ++j) {
      const Complex y = c_sub(entry(a, i, j), c_mul(t, entry(a, k, j)));
      a.rows[i][j] = y.re;
      a.rows[i][a.half + j] = y.im;
      a.written[i] |= uint64_t{1} << j;
    }
  }
}

// The plain elimination with each row updated four columns at a time: the same operations on
// the same entries in the same order, lane by lane, so the same bits. Column k is left as it is
// (nothing reads it again), and rows 1..k-1 are recorded as written in columns 1..k-1 once per
// row, outside the update.
__attribute__((always_inline)) static inline void eliminate_dense_body(Analysis& a) {
  for (int k = a.map.highestIndex; k >= 3; --k) {
    choose_pivot_dense(a, k);
    const int h = a.half;
    const double* kr = a.rows[k];
    const double* ki = a.rows[k] + h;
    const Complex pivot = {kr[k], ki[k]};
    const uint64_t live = ((uint64_t{1} << k) - 1) & ~uint64_t{1};  // columns 1..k-1
    for (int i = k - 1; i >= 1; --i) {
      double* yr = a.rows[i];
      double* yi = a.rows[i] + h;
      const Complex t = c_div({yr[k], yi[k]}, pivot);
      update_range_body(yr, yi, kr, ki, t, 1, k);
      a.written[i] |= live;
    }
  }
}

static void eliminate_dense_base(Analysis& a) { eliminate_dense_body(a); }
__attribute__((target("avx2"))) static void eliminate_dense_avx2(Analysis& a) {
  eliminate_dense_body(a);
}
static void (*const eliminate_dense)(Analysis&) = avx2_usable() ? eliminate_dense_avx2
                                                                : eliminate_dense_base;

Complex port_impedance(Complex a, Complex b, Complex p) { return c_div(b, c_sub(c_mul(a, b), p)); }

// The number of bits set, without the processor's instruction (the portable build has none).
static inline int bit_count(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555ULL);
  m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((m * 0x0101010101010101ULL) >> 56);
}

// Rows written in half their entries or more are cleared whole, the others entry by entry.
static void clear_written(Analysis& a) {
  for (int i = 0; i < a.size; ++i) {
    double* r = a.rows[i];
    if (2 * bit_count(a.written[i]) >= a.size) {
      std::memset(r, 0, sizeof(double) * 2 * static_cast<size_t>(a.half));
      continue;
    }
    for (uint64_t m = a.written[i]; m != 0; m &= m - 1) {
      const int j = std::countr_zero(m);
      r[j] = 0.0;
      r[a.half + j] = 0.0;
    }
  }
}

static void clear_all(Analysis& a) {
  std::memset(a.base, 0,
              sizeof(double) * 2 * static_cast<size_t>(a.half) * static_cast<size_t>(a.size));
}

// The rows back in their places in the storage, written where the stamps will write.
static void rows_home(Analysis& a) {
  const size_t stride = 2 * static_cast<size_t>(a.half);
  for (int i = 0; i < a.size; ++i) {
    a.rows[i] = a.base + stride * static_cast<size_t>(i);
    a.written[i] = a.stampWritten[i];
  }
}

// The planned elimination (PlanStep) gives the skipping elimination's bits:
// - Its written columns hold, at every row index and whatever rows the pivot choices have
//   exchanged, every column the skipping elimination has written there: the rows that a step's
//   choice may exchange all take the union of their columns. An entry outside them is (+0, +0).
// - The pivot choice visits the same rows in the same order, and the rows it adds hold (+0, +0)
//   in column k, which beats no pivot. So the same rows are exchanged.
// - Where the pivot is finite and not zero and the pivot row's entries are finite, a row whose
//   entry in column k is (+0, +0) has a multiplier of zeros, and subtracting its products
//   changes no entry (x - z == x for every entry x, never a negative zero, and every zero z);
//   so does subtracting the zero products of the columns the pivot row has not written. The
//   skipping elimination leaves those out; the plan carries them out.
// - A point with a zero or non-finite pivot, pivot row entry or multiplier anywhere is solved
//   again by the skipping elimination: that is where the two part.

// The rows a pivot choice may exchange (candidates, and row k) all take the union of their
// written columns.
static void plan_exchanges(uint64_t* written, int k, uint64_t candidates) {
  uint64_t all = written[k];
  for (uint64_t m = candidates; m != 0; m &= m - 1) all |= written[std::countr_zero(m)];
  for (uint64_t m = candidates; m != 0; m &= m - 1) written[std::countr_zero(m)] = all;
  written[k] = all;
}

// The rows lowest..k-1 that may hold column k.
static uint64_t plan_rows(const uint64_t* written, int k, int lowest) {
  uint64_t rows = 0;
  for (int i = lowest; i < k; ++i) rows |= ((written[i] >> k) & 1) << i;
  return rows;
}

// The steps of the plan into steps: with unite, for any sequence of pivot choices (see
// plan_exchanges); without, for the pivots all on the diagonal.
static void make_steps(Analysis& a, bool unite, std::vector<PlanStep>& steps) {
  uint64_t w[MAX_NODE_INDEX + 1];
  std::memcpy(w, a.stampWritten, sizeof(uint64_t) * static_cast<size_t>(a.size));
  const auto add_rows = [&](uint64_t m) {
    for (; m != 0; m ^= uint64_t{1} << (63 - std::countl_zero(m))) {
      a.planIndices.push_back(63 - std::countl_zero(m));
    }
    return static_cast<int>(a.planIndices.size());
  };
  steps.clear();
  for (int k = a.map.highestIndex; k >= 3; --k) {
    PlanStep s;
    s.k = k;
    s.candidates = static_cast<int>(a.planIndices.size());
    const uint64_t candidates = plan_rows(w, k, 3);
    s.candidatesEnd = add_rows(candidates);
    if (unite) plan_exchanges(w, k, candidates);
    s.rows = s.candidatesEnd;
    const uint64_t rows = plan_rows(w, k, 1);
    s.rowsEnd = add_rows(rows);
    s.columns = s.rowsEnd;
    const uint64_t live = ((uint64_t{1} << k) - 1) & ~uint64_t{1};
    const uint64_t columns = w[k] & live;
    for (uint64_t m = columns; m != 0; m &= m - 1) a.planIndices.push_back(std::countr_zero(m));
    s.columnsEnd = static_cast<int>(a.planIndices.size());
    s.dense = 2 * (s.columnsEnd - s.columns) >= k - 1;
    s.written = s.dense ? live : columns;
    for (uint64_t m = rows; m != 0; m &= m - 1) w[std::countr_zero(m)] |= columns;
    steps.push_back(s);
  }
}

static void make_plan(Analysis& a) {
  a.plan.clear();
  a.calmPlan.clear();
  a.planIndices.clear();
  a.planTaken = 0;
  a.planLeft = 0;
  a.chainTaken = 0;
  a.chainLeft = 0;
  a.chain = false;
  if (a.denseStamps) return;
  a.chain = chain_shape(a);
  if (a.chain) return;  // reduced along the chain, or by the skipping elimination
  make_steps(a, true, a.plan);
  make_steps(a, false, a.calmPlan);
}

// The plan's steps on a's rows; false when a pivot, a pivot row entry or a multiplier was zero
// or not finite (the results are then not the skipping elimination's).
static bool run_plan(Analysis& a) {
  const int h = a.half;
  const int* index = a.planIndices.data();
  double** const rows = a.rows;
  uint64_t* const written = a.written;
  // Whatever is not finite among the pivot row entries and the multipliers makes these not a
  // number (x - x is +0 for a finite x).
  double rowCheck = 0.0;
  double multiplierCheck = 0.0;
  bool bad = false;
  const PlanStep* steps = a.calmPlan.data();  // until a pivot leaves the diagonal
  const size_t count = a.plan.size();
  for (size_t n = 0; n < count; ++n) {
    const PlanStep* s = &steps[n];
    const int k = s->k;
    Wide square = sq_magnitude(a, k, k);
    bool exchanged = false;
    for (int c = s->candidates; c < s->candidatesEnd; ++c) {
      const int i = index[c];
      const Wide m = sq_magnitude(a, i, k);
      if (beats(m, square)) {
        exchange_rows(a, k, i);
        square = m;
        exchanged = true;
      }
    }
    if (exchanged && steps != a.plan.data()) {
      // The rows' columns are now those of some sequence of pivot choices.
      steps = a.plan.data();
      s = &steps[n];
    }
    const double* kr = rows[k];
    const double* ki = rows[k] + h;
    const Complex pivot = {kr[k], ki[k]};
    if (s->rows == s->rowsEnd || s->dense) {
      for (int c = s->columns; c < s->columnsEnd; ++c) {
        const int j = index[c];
        rowCheck = rowCheck + ((kr[j] - kr[j]) + (ki[j] - ki[j]));
      }
    }
    if (s->rows == s->rowsEnd) {
      // A zero pivot has a zero square (formed wide, it cannot vanish otherwise), a non-finite
      // one a non-finite square. Where rows are updated their multipliers show it.
      bad |= !(square != 0 && square - square == 0);
      continue;
    }
    for (int r = s->rows; r < s->rowsEnd; ++r) {
      const int i = index[r];
      double* yr = rows[i];
      double* yi = rows[i] + h;
      const Complex t = c_div_squared({yr[k], yi[k]}, pivot, square);
      multiplierCheck = multiplierCheck + ((t.re - t.re) + (t.im - t.im));
      written[i] |= s->written;
      if (s->dense) {
        update_range(yr, yi, kr, ki, t, 1, k);
        continue;
      }
      if (r == s->rows) {
        // The pivot row's entries are checked as the first row's update reads them.
        for (int c = s->columns; c < s->columnsEnd; ++c) {
          const int j = index[c];
          const double xr = kr[j];
          const double xi = ki[j];
          rowCheck = rowCheck + ((xr - xr) + (xi - xi));
          const Complex u = c_mul(t, {xr, xi});
          yr[j] = yr[j] - u.re;
          yi[j] = yi[j] - u.im;
        }
        continue;
      }
      for (int c = s->columns; c < s->columnsEnd; ++c) {
        const int j = index[c];
        const Complex u = c_mul(t, {kr[j], ki[j]});
        yr[j] = yr[j] - u.re;
        yi[j] = yi[j] - u.im;
      }
    }
  }
  return !bad && rowCheck == 0 && multiplierCheck == 0;
}

// The matrix cleared and every element stamped at a.frequency, the rows at their places. Where
// the storage holds nothing but the last point's stamps, only the numbers a model stamps first
// are cleared: the others that the stamps touch first are set (stamp_elements), and no other
// number was written.
static void clear_for_stamps(Analysis& a, Elimination how) {
  if (how == Elimination::PLAIN) {
    clear_all(a);
    rows_home(a);
  } else if (a.stampsOnly) {
    // The rows are still where rows_home left them (nothing since has moved them or recorded
    // more than the stamps write).
    for (int p : a.modelFirst) a.base[p] = 0.0;
  } else {
    clear_written(a);
    rows_home(a);
  }
  a.stampsOnly = false;
}

static void clear_and_stamp(Analysis& a, Elimination how) {
  clear_for_stamps(a, how);
  stamp_elements(a);
}

// Whether a shortcut begun `taken` times and left `left` times is worth beginning again: not
// where it has had to be left at most points so far (a node without a path to ground, say, is a
// zero pivot at every frequency).
static bool keeps_paying(long taken, long left) { return taken < 16 || 4 * left <= taken; }

// The skipping elimination of the matrix as the stamps left it, from the column sets of the
// stamps' entries known once per analysis (index_columns would give the same from the rows just
// brought home).
static void eliminate_stamped(Analysis& a) {
  std::memcpy(a.columnRows, a.stampColumnRows, sizeof(uint64_t) * static_cast<size_t>(a.size));
  for (int k = a.map.highestIndex; k >= 3; --k) eliminate_sparse(a, k, choose_pivot_sparse(a, k));
}

// The point solved again by the skipping elimination, after a plan that did not hold (its rows
// record what it wrote, as the skipping elimination's do).
static void skip_again(Analysis& a) {
  ++a.planLeft;
  clear_and_stamp(a, Elimination::SKIPPING);
  eliminate_stamped(a);
}

// The two-port from the reduced entries of rows and columns 1 and 2.
static void set_port(Analysis& a, Complex y11, Complex y12, Complex y21, Complex y22) {
  const Circuit& circuit = *a.circuit;
  TwoPort& t = a.port;
  t.y11 = y11;
  t.y12 = y12;
  t.y21 = y21;
  t.y22 = y22;
  t.p = c_mul(t.y12, t.y21);
  t.y11s = {t.y11.re + circuit.source.conductance, t.y11.im};
  t.y22l = {t.y22.re + circuit.load.conductance, t.y22.im};
  t.zin = port_impedance(t.y11, t.y22l, t.p);
  t.zout = port_impedance(t.y22, t.y11s, t.p);
}

static void read_port(Analysis& a) {
  set_port(a, entry(a, 1, 1), entry(a, 1, 2), entry(a, 2, 1), entry(a, 2, 2));
}

// A chain network: every inner index k joined by the stamps only to its neighbour below
// (chain_below) and to k + 1, the highest to the load node 2; the source row only to 2 and 3,
// the load row only to 1 and the highest (column 0, ground, is never read). Ladders and
// filters entered from the source to the load are numbered so.
static int chain_below(int k) { return k == 3 ? 1 : k - 1; }

static bool chain_shape(const Analysis& a) {
  const int top = a.map.highestIndex;
  if (top < 4) return false;
  const auto bit = [](int j) { return uint64_t{1} << j; };
  for (int i = 1; i <= top; ++i) {
    uint64_t allowed = bit(0);
    if (i == 1) {
      allowed |= bit(1) | bit(2) | bit(3);
    } else if (i == 2) {
      allowed |= bit(1) | bit(2) | bit(top);
    } else {
      allowed |= bit(chain_below(i)) | bit(i) | bit(i == top ? 2 : i + 1);
    }
    if ((a.stampWritten[i] & ~allowed) != 0) return false;
  }
  return true;
}

// A complex number's real and imaginary parts side by side in one register, operated on lane by
// lane with the operations of Complex (no contraction into fused multiply-adds either).
typedef double Pair __attribute__((vector_size(16)));
typedef int64_t PairBits __attribute__((vector_size(16)));

// The entry of a row in column j (its imaginary part half further on).
static inline Pair pair_at(const double* row, int half, int j) {
  return Pair{row[j], row[half + j]};
}
static inline Pair pair_of(Complex z) { return Pair{z.re, z.im}; }
static inline Complex complex_of(Pair z) { return {z[0], z[1]}; }

// c_sub(y, c_mul(t, x)): c_mul's real part t.re x.re - t.im x.im formed as t.re x.re + -(t.im
// x.im), the same bits (a subtraction adds the negated operand), its imaginary part as c_mul's.
static inline Pair pair_minus(Pair y, Pair t, Pair x) {
  const Pair re = __builtin_shuffle(t, PairBits{0, 0});
  const Pair im = __builtin_shuffle(t, PairBits{1, 1});
  const Pair swapped = __builtin_shuffle(x, PairBits{1, 0});
  const PairBits negateReal = {INT64_MIN, 0};
  return y - (re * x + std::bit_cast<Pair>(std::bit_cast<PairBits>(im * swapped) ^ negateReal));
}

// Not a number in a lane when any of the entries is not finite in that part (s - s is +0 for a
// finite sum; a sum of finite numbers that overflows only sends the point to the skipping
// elimination, which gives the same bits).
static inline Pair chain_check(Pair w, Pair x, Pair y, Pair z) {
  const Pair sum = (w + x) + (y + z);
  return sum - sum;
}

// One point's reduction along the chain (see run_chain): the row at index k in the columns below
// and 2, and its entry in column k; the load row in columns k, below and 2; the checks.
struct ChainPoint {
  const double* base;
  Pair rBelow, rK, rTwo;
  Pair tK, tBelow, tTwo;
  Pair checks;
  Pair y11, y12, y21, y22;  ///< the reduced entries, once the chain is done
};

// The reduction of a chain network along the chain, the entries still in use held as values:
// the row at index k (its entries in the columns below, k and 2), the load row (columns k,
// below, 2) and the row below as the stamps left it, read from the matrix. The same pivot
// choices and the same operations as the planned elimination, leaving out only the products of
// entries that are (+0, +0) there (which change no entry); nothing is written to the matrix.
// N points (with their own matrices, all of the same circuit) are taken a node at a time in one
// loop, each with its own pivot choices: each point's steps are those of the point alone, and
// the processor overlaps the points' chains of dependent operations.
template <int N>
__attribute__((always_inline)) static inline void run_chain(ChainPoint (&p)[N], int half, int top) {
  const int stride = 2 * half;
  const Pair ZERO = {0.0, 0.0};
  for (ChainPoint& z : p) {
    const double* rowK = z.base + stride * top;
    const double* load = z.base + stride * 2;
    z.rBelow = pair_at(rowK, half, top - 1);
    z.rK = pair_at(rowK, half, top);
    z.rTwo = pair_at(rowK, half, 2);
    z.tK = pair_at(load, half, top);
    z.tBelow = pair_at(load, half, top - 1);
    z.tTwo = pair_at(load, half, 2);
    z.checks = ZERO;
  }
  // The inner steps: the row below is row k - 1, an inner row, which may hold the pivot. The
  // stamps write no entry of it in column 2 (it is not the highest), nor one of the load row in
  // column next unless that is the source's column 1: those entries are (+0, +0).
  for (int k = top; k >= 4; --k) {
    const int below = k - 1;
    const int next = chain_below(below);
    for (ChainPoint& z : p) {
      const Pair loadNext = next == 1 ? pair_at(z.base + stride * 2, half, 1) : ZERO;
      const double* rowBelow = z.base + stride * below;
      const Complex oK = {rowBelow[k], rowBelow[half + k]};
      const Pair oNext = pair_at(rowBelow, half, next);
      const Pair oBelow = pair_at(rowBelow, half, below);
      const Complex rK = complex_of(z.rK);
      const Complex tK = complex_of(z.tK);
      const Wide square = Wide{rK.re} * rK.re + Wide{rK.im} * rK.im;
      const Wide m = Wide{oK.re} * oK.re + Wide{oK.im} * oK.im;
      if (!beats(m, square)) {
        // The pivot row holds the columns below and 2; the row below becomes the one at index
        // below.
        const Pair t1 = pair_of(c_div_squared(oK, rK, square));
        const Pair t2 = pair_of(c_div_squared(tK, rK, square));
        z.checks += chain_check(z.rBelow, z.rTwo, t1, t2);
        z.rK = pair_minus(oBelow, t1, z.rBelow);
        z.tK = pair_minus(z.tBelow, t2, z.rBelow);
        z.tTwo = pair_minus(z.tTwo, t2, z.rTwo);
        z.rTwo = pair_minus(ZERO, t1, z.rTwo);
        z.rBelow = oNext;
        z.tBelow = loadNext;
      } else {
        // The row below is the pivot row (the columns next and below); the row that was at
        // index k goes to index below.
        const Pair t1 = pair_of(c_div_squared(rK, oK, m));
        const Pair t2 = pair_of(c_div_squared(tK, oK, m));
        z.checks += chain_check(oNext, oBelow, t1, t2);
        z.rK = pair_minus(z.rBelow, t1, oBelow);
        z.rBelow = pair_minus(ZERO, t1, oNext);
        z.tK = pair_minus(z.tBelow, t2, oBelow);
        z.tBelow = pair_minus(loadNext, t2, oNext);
      }
    }
  }
  // The last step: the row below is the source row, no candidate for the pivot.
  for (ChainPoint& z : p) {
    const double* source = z.base + stride;
    const Complex oK = {source[3], source[half + 3]};
    const Complex rK = complex_of(z.rK);
    const Complex tK = complex_of(z.tK);
    const Wide square = Wide{rK.re} * rK.re + Wide{rK.im} * rK.im;
    const Pair t1 = pair_of(c_div_squared(oK, rK, square));
    const Pair t2 = pair_of(c_div_squared(tK, rK, square));
    z.checks += chain_check(z.rBelow, z.rTwo, t1, t2);
    z.y11 = pair_minus(pair_at(source, half, 1), t1, z.rBelow);
    z.y12 = pair_minus(pair_at(source, half, 2), t1, z.rTwo);
    z.y21 = pair_minus(z.tBelow, t2, z.rBelow);
    z.y22 = pair_minus(z.tTwo, t2, z.rTwo);
  }
}

// The point's two-port where its chain held (every pivot row entry and multiplier finite: a zero
// or non-finite pivot makes its multipliers not so); the matrix then still holds the point's
// stamps alone. Otherwise the point is solved by the skipping elimination from its stamps, and
// counted as left in counts.
static void finish_chain(Analysis& a, const ChainPoint& z, Analysis& counts) {
  if (z.checks[0] == 0 && z.checks[1] == 0) {
    set_port(a, complex_of(z.y11), complex_of(z.y12), complex_of(z.y21), complex_of(z.y22));
    a.stampsOnly = true;
    return;
  }
  ++counts.chainLeft;
  eliminate_stamped(a);
  read_port(a);
}

// Whether the next point is begun along the chain.
static bool chain_pays(const Analysis& a) {
  return a.chain && keeps_paying(a.chainTaken, a.chainLeft);
}

Analysis* pair_area(Analysis& a) {
  if (!a.chain) return nullptr;
  if (!a.second) {
    // The same node map as a's (what map_nodes would find again).
    std::unique_ptr<Analysis> b(new (std::nothrow) Analysis);
    if (!b) return nullptr;
    b->circuit = a.circuit;
    b->map = a.map;
    b->nodes = a.nodes;
    if (!allocate_matrix(*b)) return nullptr;
    a.second = std::move(b);
  }
  return a.second.get();
}

void build_matrix_pair(Analysis& a, Analysis& b) {
  if (!chain_pays(a)) {
    build_matrix(a);
    clear_and_stamp(b, Elimination::FAST);
    eliminate_stamped(b);
    read_port(b);
    return;
  }
  clear_for_stamps(a, Elimination::FAST);
  clear_for_stamps(b, Elimination::FAST);
  stamp_elements_pair(a, b);
  a.chainTaken += 2;
  ChainPoint p[2];
  p[0].base = a.base;
  p[1].base = b.base;
  run_chain(p, a.half, a.map.highestIndex);
  finish_chain(a, p[0], a);
  finish_chain(b, p[1], a);
}

void build_matrix(Analysis& a, Elimination how) {
  clear_and_stamp(a, how);
  // The plain loops record every entry they write, so the next clear of the written entries
  // still leaves the whole matrix at (+0, +0).
  if (how == Elimination::FAST && a.denseStamps) {
    eliminate_dense(a);
  } else if (how == Elimination::PLAIN) {
    for (int k = a.map.highestIndex; k >= 3; --k) {
      choose_pivot_plain(a, k);
      eliminate_node_plain(a, k);
    }
  } else if (how == Elimination::FAST && chain_pays(a)) {
    ++a.chainTaken;
    ChainPoint p[1];
    p[0].base = a.base;
    run_chain(p, a.half, a.map.highestIndex);
    finish_chain(a, p[0], a);
    return;
  } else if (how == Elimination::FAST && !a.plan.empty() && keeps_paying(a.planTaken, a.planLeft)) {
    ++a.planTaken;
    if (!run_plan(a)) skip_again(a);
  } else {
    eliminate_stamped(a);
  }
  read_port(a);
}
