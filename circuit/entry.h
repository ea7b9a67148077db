// Element and frequency entry: the one-line dialogs that read an element or a frequency line
// at the console, check every field against its type's limits and link the record as line n.
#pragma once

#include <string>

#include "circuit/circuit.h"
#include "console/console.h"

// Limits that are the next double above their decimal value (the multiplier letter u yields the
// same double as LIMIT_1E_6, so 1u meets that limit exactly).
inline constexpr double LIMIT_1E_6 = MICRO;
inline constexpr double LIMIT_1E_11 = std::bit_cast<double>(0x3DA5FD7FE1796496ULL);
inline constexpr double LIMIT_1E_13 = std::bit_cast<double>(0x3D3C25C268497683ULL);
inline constexpr double LIMIT_1E_14 = std::bit_cast<double>(0x3D06849B86A12B9CULL);
inline constexpr double LIMIT_0_999 = std::bit_cast<double>(0x3FEFF7CED916872CULL);

// The range (both limits included) and the message with which element entry reads one value.
struct EntryValueRule {
  double low;
  double high;
  const char* message;  ///< shown when a typed value is refused
};
// The number of value slots element entry reads for a type, the optional ones included (a
// Cap's Q and its frequency, a crystal's or a transistor's resistance); 0 outside 1..11.
int element_value_slots(int type);
// The rule for value slot `slot` of a type; false when the type reads no such slot.
bool element_value_rule(int type, int slot, EntryValueRule* rule);

// Reads one element line for line n (1..count + 1) and links it there, the old line n and those
// behind it moving down. true when an element was linked; false for an empty line, a Ctrl-Break
// (which also sets abort_requested) or no memory ("Out of Memory"), the list then unchanged.
// preset is offered to a host that edits lines as the text of the entry line (Change offers
// the old line); the console shows nothing of it.
bool enter_element(Console& c, Circuit& circuit, int n, const std::string& preset = "");
// The same for a frequency line (LIn start stop step, LOg start stop steps, Single frequency);
// the new entry has no plot limits. false as for enter_element.
bool enter_sweep(Console& c, Circuit& circuit, int n, const std::string& preset = "");

// The line that entry reads back as this element or frequency entry, values to the bit:
// "cap c1 2 0 10p 200 100M"; a name left empty is written as a second comma after the keyword.
std::string element_entry_text(const Element& e);
std::string sweep_entry_text(const FreqSweep& f);
