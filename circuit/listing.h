// The circuit listing: element and frequency lines, column for column, and the whole-circuit
// listing that is also the circuit file. Every line is built in out_line and sent by emit_line.
#pragma once

#include "circuit/circuit.h"
#include "console/console.h"
#include "console/output.h"

// ORDER LIST_KINDS: the lists as positions in KW_LIST_KINDS.
constexpr int LIST_ELEMENTS = 1;  ///< the element list, as selected by Elem
constexpr int LIST_SWEEPS = 2;    ///< the frequency list, as selected by Freq

// Appends element line n to out_line: number, type in capitals, name, nodes, the type's values.
// A type outside 1..11 (a hand-edited file) gets its number, name and nodes only.
void put_element_line(Console& c, int n, const Element& e);
// Where one value stands in an element line: from the column (0-based) for length characters.
struct ValueSpan {
  int from = 0;
  int length = 0;  ///< 0: the value is not shown (a Q or its frequency not given)
};
// put_element_line, noting in spans[slot] where each value slot stands in out_line.
void put_element_line_spans(Console& c, int n, const Element& e, ValueSpan spans[5]);
// Appends frequency line n to out_line: number, kind in capitals, start, stop, step or steps.
void put_sweep_line(Console& c, int n, const FreqSweep& f);

// Writes lines first..last of the list (LIST_ELEMENTS or LIST_SWEEPS), stopping at the end of
// the list; nothing when there is no line first or last < first. A Ctrl-Break meanwhile writes
// the line in progress to the screen and returns to the prompt (BreakToPrompt).
void list_lines(Console& c, const Circuit& circuit, OutStream stream, int list, int first, int last,
                bool echo);
// Writes the whole circuit: title, RS and RL lines, element lines, frequency lines. The screen is
// cleared first when the stream is the screen or echo is set.
void circuit_listing(Console& c, const Circuit& circuit, OutStream stream, bool echo);
