// The reference's text: one entry per command, sweep and element keyword, the subjects around
// them and every message. Help shows it; man/ferrolan.1 and docs/reference.md are made from it
// (build/ferrolan_reference writes them; a test checks that they are in step). A new keyword
// gets its entry here, a new message its line in REF_MESSAGES. The markup is in reference.h.
#include "shell/reference.h"

// Holds the reference as constant data: the head of Help's overview, the topics and the messages.
// Readers walk the two tables to their null entries, so a new entry goes before those. A section
// is followed by its entries, and the order of the topics is that of the man page. Lines end in \n
// and stay within 78 columns without their backquotes; %D begins a line for editions with Delay,
// and %P stands for the edition's plot parts. The ranges and message texts repeat what the program
// does, so a change there needs one here, and then the documents made again.
const char* const REF_OVERVIEW_HEAD =
    "Help: the commands, elements, sweeps and options in short.  Help WORD tells\n"
    "more: Help Plot, Help Res, Help LIn, Help Numbers, Help MEssages, Help SCreen.\n"
    "Words may be shortened to their capitals, in any case; [ ] is optional.\n";

// ORDER COMMANDS / SWEEP_TYPES / ELEMENT_TYPES: each keyword has its entry, in its section.
const RefTopic REF_TOPICS[] = {
    {RefKind::SECTION, "", "Commands", "", "",
     "Everything is typed at the prompt `Command?` on the bottom row. A command is\n"
     "a word, then its arguments separated by blanks or commas. Commands and\n"
     "keywords may be shortened to their capital letters, in any case (`l` is\n"
     "List, `pl` is Plot); where two words share their capitals the earlier one\n"
     "wins, so `p` is Print and `pl` Plot. Each entry below gives the shortest\n"
     "form. Optional parts are in [ ]; `|` separates the choices.\n"
     "\n"
     "A first session: a 50 ohm resistor between a 50 ohm source and load, its\n"
     "transducer gain from 1 to 10 MHz as a table and as a graph from -10 to 0 dB:\n"
     "\n"
     "  Command? rs 50 1\n"
     "  Command? rl 50 2\n"
     "  Command? new elem\n"
     "      1   res r1 1 2 50\n"
     "      2\n"
     "  Command? new freq\n"
     "      1   lin 1M 10M 1M\n"
     "      2\n"
     "  Command? anal\n"
     "  Command? plot gain magnitude -10 0\n"
     "  Command? quit\n"},

    {RefKind::COMMAND, "NEW", "NEW Elem|Freq", "NEW Elem|Freq", "type a list anew",
     "Empties the element list (`NEW Elem`) or the frequency list (`NEW Freq`) and\n"
     "asks for its lines from line 1, one at a time: type an element line (see\n"
     "ELEMENTS) or a frequency line (see FREQUENCIES) after the line number, and\n"
     "an empty line to finish. A line that is refused shows a message and is asked\n"
     "for again. Nothing is confirmed first. Ctrl-C ends the entry.\n"
     "\n"
     "  Command? new freq\n"
     "      1   lin 1M 10M 1M\n"
     "      2\n"},

    {RefKind::COMMAND, "CLear", "CLear", "CLear", "empty the circuit",
     "Empties both lists, the title and the copying of tables, and sets the source\n"
     "and load nodes to 0. The source and load resistances and the INPut and Gain\n"
     "selections stay. Then lists the (empty) circuit.\n"},

    {RefKind::COMMAND, "List", "List [Elem|Freq [from [to]]]", "List [Elem|Freq [from [to]]]",
     "show the circuit or lines of a list",
     "`List` alone shows the whole circuit: title, source and load, the element\n"
     "lines and the frequency lines, as a circuit file holds them. `List Elem` and\n"
     "`List Freq` show one list, `List Elem 3` line 3, `List Elem 2 4` lines 2 to 4.\n"
     "\n"
     "  Command? list elem 2 4\n"},

    {RefKind::COMMAND, "Append", "Append Elem|Freq", "Append Elem|Freq", "add lines at the end",
     "Shows the last lines of the list (at most six) and asks for new lines after\n"
     "them until an empty line. `Append` is how the first line goes into an empty\n"
     "list after NEW was left with an empty line.\n"},

    {RefKind::COMMAND, "Insert", "Insert Elem|Freq n", "Insert Elem|Freq n",
     "add lines before line n",
     "Shows up to five lines before line n and asks for new lines, which go in\n"
     "before the old line n and push it down; an empty line ends. n is from 1 to\n"
     "the length of the list (so Insert needs a list that has lines; use Append\n"
     "on an empty one). `i` is Insert; INPut needs `inp`.\n"},

    {RefKind::COMMAND, "Change", "Change Elem|Freq [from [to]]", "Change Elem|Freq [from [to]]",
     "type lines again in their place",
     "Shows each line of the range in turn (the whole list without a range) and\n"
     "asks for its new text; the new line replaces the old one. An empty line\n"
     "keeps the old line as it was and goes on to the next. On a terminal the old\n"
     "line stands ready as the text to edit: Return alone keeps it, and a fix of\n"
     "one character is the arrow keys, the fix and Return. A changed frequency\n"
     "line keeps the plot limits of the old one.\n"
     "Ctrl-C ends the command after the line in progress. `c` is Change; CLear\n"
     "needs `cl`.\n"
     "\n"
     "  Command? change elem 2\n"},

    {RefKind::COMMAND, "DELete", "DELete Elem|Freq from [to]", "DELete Elem|Freq from [to]",
     "remove lines",
     "Removes line `from` or lines `from` to `to` and lists what remains; the lines\n"
     "after them move up. The limits are required: `DELete Elem` alone is refused\n"
     "with Require Limits, so a list is never emptied by a slip.\n"
     "\n"
     "  Command? del freq 2\n"},

    {RefKind::COMMAND, "Print", "Print Ckt|Elem|Freq|Resp|Off", "Print Ckt|Elem|Freq|Resp|Off",
     "to the printer; copy tables to it",
     "`Print Ckt` prints the whole circuit, `Print Elem` and `Print Freq` one list,\n"
     "each followed by a form feed; the lines also appear on the screen.\n"
     "`Print Resp` copies the table of every later ANal to the printer, each table\n"
     "ending with a form feed; `Print Off` stops that (so does `SAve Off`). The\n"
     "printer is the file named by FERROLAN_PRINTER, else the `lp` spooler.\n"},

    {RefKind::COMMAND, "QUIT", "QUIT", "QUIT", "end the program",
     "Ends the program at once with exit status 0. Nothing is saved and nothing is\n"
     "asked: `SAve Ckt name` first to keep the circuit. It must be typed in full.\n"},

    {RefKind::COMMAND, "RS", "RS [ohms|Inf [node]]", "RS [ohms|Inf [node]]",
     "source resistance and node",
     "Sets the source resistance (0.1 to 100M ohms, or `Inf` for an open\n"
     "source) and, when given, the source (input) node, 1 to 50. `RS` alone shows\n"
     "the setting in the message area, for instance `R =  50.00  1`, and asks\n"
     "`R:` on the bottom row; an empty answer keeps it.\n"
     "\n"
     "  Command? rs 50 1\n"
     "  Command? rs inf 3\n"},

    {RefKind::COMMAND, "RL", "RL [ohms|Inf [node]]", "RL [ohms|Inf [node]]",
     "load resistance and node",
     "The same as RS for the load: the load resistance and the load (output)\n"
     "node. The gain responses are those into this load.\n"
     "\n"
     "  Command? rl 50 2\n"},

    {RefKind::COMMAND, "SAve", "SAve Ckt|Elem|Freq|Resp|Touchstone|CSv name, SAve Off",
     "SAve Ckt|Elem|Freq|Resp name|Off\n  SAve Touchstone name [Z0], SAve CSv name",
     "save to a file; copy tables to one",
     "`SAve Ckt name` writes the whole circuit to a file (default extension CKT),\n"
     "`SAve Elem name` and `SAve Freq name` one list; the lines also appear on the\n"
     "screen. A file is replaced only once the new one is complete.\n"
     "`SAve Resp name` copies the tables of every later ANal into a file (default\n"
     "extension AC): one file holds all the tables of one ANal, and the next ANal\n"
     "starts it afresh. `SAve Off` stops the copying. This is the way to keep a\n"
     "table as text.\n"
     "\n"
     "`SAve Touchstone name` analyses every frequency line without a table and\n"
     "writes the two-port's S-parameters (real and imaginary parts) to a Touchstone\n"
     "file (default extension S2P), referred to RS at port 1 and RL at port 2, or\n"
     "to Z0 (0.1 to 100M ohms) at both ports when it is given; without Z0 both\n"
     "resistances must be finite. `SAve CSv name` writes every response of every\n"
     "point as a CSV table (default extension CSV), one row per frequency. Both\n"
     "write the file only once the analysis is complete.\n"
     "\n"
     "File names follow the old rules: an optional drive letter `A:` to `D:` (see\n"
     "FERROLAN_DRIVE_A), directories separated by backslashes, a name of at most\n"
     "eight characters and an extension of at most three. A name without a drive\n"
     "letter is relative to the current directory; `amp` is written as AMP.CKT.\n"
     "\n"
     "  Command? save ckt amp\n"
     "  Command? save resp sweep1\n"
     "  Command? save touchstone amp 50\n"},

    {RefKind::COMMAND, "Title", "Title [text]", "Title [text]", "the title, at most 40 characters",
     "Sets the title shown at the head of listings, tables and graphs. `Title`\n"
     "alone asks for it on the bottom row after `?`, with a `<` just after the\n"
     "room for 40 characters; an empty answer empties it.\n"
     "\n"
     "  Command? title Two-pole low-pass, 10 MHz\n"},

    {RefKind::COMMAND, "DIRectory", "DIRectory [pattern]", "DIRectory [pattern]",
     "list files (default *.CKT)",
     "Lists the files that match the pattern, in the file name rules of SAve, `?`\n"
     "and `*` as wildcards; the default extension is CKT, so `DIR` alone lists the\n"
     "circuit files of the current directory and `DIR b:` those of drive B.\n"},

    {RefKind::COMMAND, "ANal", "ANal", "ANal", "the responses as a table",
     "Analyses the circuit at every frequency of the frequency list and shows a\n"
     "table for each frequency line: a head with the title and the date, then one\n"
     "row per frequency with four columns:\n"
     "\n"
     "@ Frequency\n"
     "in hertz, with a multiplier letter (`1.0000M` is 1 MHz).\n"
     "@ input response (Impedance, Return Loss, ...)\n"
     "the response chosen by INPut at the source port, looking into the circuit\n"
     "with the load in place: its value and its angle in degrees.\n"
     "@ gain response (Transducer Gain, ...)\n"
     "the response chosen by Gain, from the source to the load: value and angle.\n"
     "@ output response\n"
     "the same quantity as the input column at the load port, looking back into\n"
     "the circuit with the source resistance in place.\n"
     "\n"
     "Values in decibels are 20 log10 of a voltage ratio; `-INF` is a ratio of 0,\n"
     "`UNDEF` a value that does not exist, ` INF` an unbounded VSWR. A table page\n"
     "holds 55 rows. ANal needs elements, frequencies and both terminations: see\n"
     "RS and RL. `a` is Append; ANal needs `an`.\n"
     "\n"
     "  Command? anal\n"},

    {RefKind::COMMAND, "INPut", "INPut Z|REturn|RHo|Vswr|Mmloss", "INPut Z|REturn|RHo|Vswr|Mmloss",
     "what the input columns show",
     "Chooses the quantity of the input and output columns of the table and of\n"
     "Plot Input and Plot Output:\n"
     "\n"
     "@ Z\n"
     "the port impedance in ohms, magnitude and angle (the start-up choice).\n"
     "@ REturn\n"
     "return loss: 20 log10 of the magnitude of the reflection coefficient\n"
     "against the port's termination, so it is negative, and more negative for a\n"
     "better match (-20 dB is a reflection of 0.1); `-INF` is a perfect match.\n"
     "@ RHo\n"
     "the reflection coefficient (Z - R) / (Z + R), magnitude and angle.\n"
     "@ Vswr\n"
     "the voltage standing-wave ratio; ` INF` where the reflection exceeds 0.98.\n"
     "@ Mmloss\n"
     "mismatch loss, 20 log10 of the square root of 1 - rho squared, in dB\n"
     "(negative); UNDEF where the reflection exceeds 1.\n"
     "\n"
     "R is the source resistance at the input port and the load resistance at the\n"
     "output port. The angle is that of the impedance (Z) or of the reflection\n"
     "coefficient (the others). `inp` is the shortest form (`i` is Insert).\n"
     "\n"
     "  Command? input return\n"},

    {RefKind::COMMAND, "Gain", "Gain Gp|V|Z|I|Y", "Gain Gp|V|Z|I|Y", "what the gain column shows",
     "Chooses the gain response of the table and of Plot Gain, from the source to\n"
     "the load, with both terminations in place:\n"
     "\n"
     "@ Gp\n"
     "transducer gain in dB: the power into the load over the power available\n"
     "from the source (the start-up choice); the angle is that of the load\n"
     "voltage against the source's open-circuit voltage.\n"
     "@ V\n"
     "voltage gain in dB: the load node's voltage over the source node's.\n"
     "@ Z\n"
     "trans-impedance in ohms: the load voltage over the current into the\n"
     "source node.\n"
     "@ I\n"
     "current gain in dB: the load current over the current into the source\n"
     "node.\n"
     "@ Y\n"
     "trans-admittance in siemens: the load current over the source voltage.\n"
     "\n"
     "  Command? gain v\n"},

    {RefKind::COMMAND, "SOurce", "SOurce [node]", "SOurce [node]", "the source node alone",
     "Sets the source node, 1 to 50, and keeps the resistance. `SOurce` alone\n"
     "shows `Input Node:` with the node and asks `Node:` on the bottom row.\n"},

    {RefKind::COMMAND, "LOad", "LOad [node]", "LOad [node]", "the load node alone",
     "Sets the load node, 1 to 50, and keeps the resistance. `LOad` alone shows\n"
     "the node and asks for it as SOurce does. `l` is List; LOad needs `lo`.\n"},

    {RefKind::COMMAND, "GET", "GET name", "GET name", "read a circuit file",
     "Replaces the circuit by the one in the file (default extension CKT) and\n"
     "lists it. The file name rules are those of SAve. Lines that the program\n"
     "cannot use are left out and reported with Bad Lines Skipped. Element values\n"
     "are loaded as the file holds them, of any sign: a negative resistance (the\n"
     "active part of an oscillator) or a zero placeholder loads, and where such a\n"
     "value makes a model divide by zero ANal shows UNDEF. A circuit file is a\n"
     "text file: it may be written or changed with any editor, in the form that\n"
     "List shows.\n"
     "\n"
     "  Command? get amp\n"},

    {RefKind::COMMAND, "Plot", "Plot [Input|Gain|Output part [low high|Auto]]",
     "Plot [response part [lo hi|Auto]]\n  response: Input|Gain|Output\n  part: %P",
     "the responses as graphs",
     "Draws one graph page per frequency line: one response against frequency.\n"
     "The response is `Input`, `Gain` or `Output` (the INPut quantity at the\n"
     "source port, the Gain response, the INPut quantity at the load port); the\n"
     "part is one of:\n"
     "\n"
     "@ Magnitude\n"
     "in dB for the gains Gp, V, I and for REturn and Mmloss; in ohms, siemens\n"
     "or as a plain number for Z, Y, RHo and Vswr.\n"
     "@ Angle\n"
     "in degrees.\n"
     "@ Real\n"
     "the real part of the complex quantity.\n"
     "@ Imaginary\n"
     "the imaginary part.\n"
     "%D @ Delay\n"
     "%D the group delay in seconds, from the change of the angle between\n"
     "%D neighbouring frequencies (not in the earlier edition ferrolan88).\n"
     "@ Smith\n"
     "Input or Output only: the reflection coefficient of the port against its\n"
     "termination on a Smith chart, the curve from the first frequency to the\n"
     "last; it takes no limits, and RS (Input) or RL (Output) must be finite.\n"
     "\n"
     "`low` and `high` are the vertical limits; `Auto` in their place chooses them\n"
     "from the curve itself, from its lowest to its highest value widened to the\n"
     "grid, and keeps them as the frequency line's limits. Without limits the\n"
     "program asks `Limits:` on the bottom row for each frequency line; type the\n"
     "two numbers or `Auto`, or an empty line to give up (Plot Aborted). `Plot`\n"
     "alone draws the response\n"
     "and part of the last Plot (at first Gain Magnitude) within the limits given\n"
     "last, and asks only for lines that have none yet. Both words are needed:\n"
     "`Plot Gain` alone is refused.\n"
     "\n"
     "A LIn line has a linear frequency axis, a LOg line a logarithmic one; a\n"
     "Single line cannot be plotted and ends the plotting there. When a page is\n"
     "complete, Return shows the next one and Ctrl-C ends the plotting. With\n"
     "FERROLAN_PLOT_DIR set, each page is also saved as an image. `p` is Print;\n"
     "Plot needs `pl`.\n"
     "\n"
     "  Command? plot gain magnitude -40 0\n"
     "  Command? pl i m 0 100\n"
     "  Command? pl g a -180 180\n"
     "  Command? pl g m auto\n"
     "  Command? pl i s\n"
     "%D   Command? pl g d 0 100n\n"},

    {RefKind::COMMAND, "TUne", "TUne line [E6|E12|E24|E48|E96|E192|Fine]",
     "TUne line [series]\n  series: E6|E12|E24|E48|E96|E192|Fine", "step an element's values live",
     "Draws the Plot graph of the first frequency line (the response, part and\n"
     "limits of Plot, asking for limits as Plot does; a Smith chart where Plot\n"
     "draws one) and lets the keys change the values of element `line`, drawing\n"
     "the graph again at every key over the curve as it was, which stays on the\n"
     "page dotted in white. Under the graph, three rows show the element's line\n"
     "with the value being tuned in reverse video, that value with the series,\n"
     "and the keys:\n"
     "\n"
     "@ Up, Down\n"
     "the value one step of the series up or down: the standard values E6,\n"
     "E12, E24 (the default), E48, E96 or E192 (E24: ... 8.2, 9.1, 10, 11\n"
     "...); a value between two of them goes to the neighbour first. `Fine`\n"
     "steps by 1 per cent.\n"
     "@ PgUp, PgDn\n"
     "ten times or a tenth of the value.\n"
     "@ Left, Right, Tab, Shift-Tab\n"
     "the next or the previous value of the element, round and round: a\n"
     "Cap's or an Ind's value, its Q and the Q's frequency (once a Q is\n"
     "given), each value of a line, a transformer, a crystal or a transistor.\n"
     "Node numbers and names are not tuned.\n"
     "@ digits and Return\n"
     "a value typed in, read as element entry reads it (multiplier letters\n"
     "and expressions); a value entry refuses shows entry's own message and\n"
     "changes nothing. Backspace takes back a typed character.\n"
     "@ Return\n"
     "keeps the values and leaves; with FERROLAN_PLOT_DIR set, the page as\n"
     "it stands is saved as an image (the pages in between are not).\n"
     "@ Esc, Ctrl-C\n"
     "put back every value the element had, and leave.\n"
     "\n"
     "A step stops at the limit of the range element entry accepts for the\n"
     "value; a value that is zero or not given changes only by a typed one. Keys\n"
     "that come while the page is being drawn are taken together, so the page\n"
     "shows the latest value at once. Afterwards the text screen is as it was;\n"
     "List shows the kept values. It needs a terminal that shows graphs (not\n"
     "TERM=h19 and not a transcript) and a first frequency line that is LIn or\n"
     "LOg.\n"
     "\n"
     "  Command? tune 2 e12\n"},

    {RefKind::COMMAND, "Help", "Help [word]", "Help [word]", "this summary, or one topic",
     "`Help` alone shows the commands, elements, sweeps and options in short;\n"
     "`Help word` shows one topic in full: a command (`Help Plot`, `Help RS`), an\n"
     "element (`Help Res`, `Help XTal`), a sweep (`Help LIn`), or `Help Elements`,\n"
     "`Help Frequencies`, `Help Numbers`, `Help MEssages`, `Help SCreen`. The word\n"
     "is matched as at the prompt: `Help c` is Change, `Help cap` the capacitor.\n"
     "At the terminal each full page waits: Return shows the next, Ctrl-C goes\n"
     "back to the prompt. From a script the pages follow one another.\n"
     "\n"
     "  Command? help xtal\n"},

    {RefKind::SECTION, "Elements", "Elements", "", "",
     "An element line is typed after its line number: the element keyword, a name\n"
     "of at most 10 characters, the nodes, then the values, separated by blanks or\n"
     "commas. The separator after the keyword may be a comma, so a name is left\n"
     "empty with a second one: `res ,, 1 2 50`. Nodes are numbers from 0 to 99 and 0\n"
     "is ground; the two nodes of a branch must differ. A network may use at most\n"
     "50 nodes besides ground. Values are in ohms, farads, henries, siemens and\n"
     "hertz, with multiplier letters (see NUMBERS); the ranges below include their\n"
     "ends. The listing shows each line in columns, values with multiplier letters.\n"},

    {RefKind::ELEMENT, "Res", "Res name n1 n2 ohms", "Res name n1 n2 ohms",
     "resistor, 0.01 to 10M ohms",
     "A resistor between n1 and n2, 0.01 ohms to 10M ohms.\n"
     "\n"
     "  res r1 1 2 50\n"},

    {RefKind::ELEMENT, "Cap", "Cap name n1 n2 farads [Q [fQ]]", "Cap name n1 n2 farads [Q [fQ]]",
     "capacitor, 10f to 1 F, optional Q",
     "A capacitor of 10 fF to 1 F. The optional Q (1 to 100k) adds a series loss\n"
     "resistance 1 / (2 pi f C Qf). Without fQ the Q is the same at every\n"
     "frequency; with fQ (1 Hz to 10 GHz), the frequency at which it is Q, the Q\n"
     "falls with frequency: Qf = Q (fQ / f) to the power 1.5.\n"
     "\n"
     "  cap c1 2 0 10p\n"
     "  cap c2 2 0 10p 200 100M\n"},

    {RefKind::ELEMENT, "Ind", "Ind name n1 n2 henries [Q [fQ]]", "Ind name n1 n2 henries [Q [fQ]]",
     "inductor, 10p to 1000 H, optional Q",
     "An inductor of 10 pH to 1000 H. The optional Q (1 to 100k) adds a series loss\n"
     "resistance 2 pi f L / Qf. Without fQ the Q is the same at every frequency;\n"
     "with fQ (1 Hz to 10 GHz) it grows with the square root of frequency:\n"
     "Qf = Q sqrt(f / fQ).\n"
     "\n"
     "  ind l1 1 2 100n 80 50M\n"},

    {RefKind::ELEMENT, "Gm", "Gm name c1 c2 o1 o2 siemens", "Gm name c1 c2 o1 o2 siemens",
     "transconductance, 1u to 100 S",
     "A voltage-controlled current source of 1 uS to 100 S: the voltage from c1 to\n"
     "c2 drives the current gm (V(c1) - V(c2)) out of the element into o1 and back\n"
     "from o2; c1 and c2 draw no current. c1 and c2 must differ, o1 and o2 too.\n"
     "With o1 the load node and o2 ground, the load voltage follows the control\n"
     "voltage in sign.\n"
     "\n"
     "  gm g1 1 0 2 0 20m\n"},

    {RefKind::ELEMENT, "Line", "Line name n1 n2 Z0 length fref", "Line name n1 n2 Z0 len fref",
     "transmission line, two-port to ground",
     "A lossless transmission line from n1 to n2, both ends against ground, of\n"
     "characteristic impedance Z0 (1 to 200 ohms). Its length is electrical, in\n"
     "wavelengths (0 to 10) at the reference frequency fref (1 Hz to 10 GHz): a\n"
     "quarter-wave line at 100 MHz is length 0.25 at 100M, and at 200 MHz it is\n"
     "then half a wave long. 90 degrees is 0.25, 45 degrees 0.125.\n"
     "\n"
     "  line t1 1 2 50 0.25 100M\n"},

    {RefKind::ELEMENT, "Ostub", "Ostub name n1 n2 Z0 length fref", "Ostub name n1 n2 Z0 len fref",
     "open-circuited stub",
     "An open-circuited stub between n1 and n2 (n2 = 0 for a shunt stub): Z0, the\n"
     "length in wavelengths at fref, and fref as for Line. A quarter-wave open\n"
     "stub is a short circuit at fref.\n"
     "\n"
     "  ostub s1 2 0 50 0.125 100M\n"},

    {RefKind::ELEMENT, "Sstub", "Sstub name n1 n2 Z0 length fref", "Sstub name n1 n2 Z0 len fref",
     "short-circuited stub",
     "A short-circuited stub between n1 and n2, with Z0, the length and fref as for\n"
     "Line. A quarter-wave shorted stub is an open circuit at fref.\n"
     "\n"
     "  sstub s2 2 0 50 0.25 100M\n"},

    {RefKind::ELEMENT, "XFrmr", "XFrmr name p1 p2 s1 s2 L1 L2 k", "XFrmr name p1 p2 s1 s2 L1 L2 k",
     "transformer of two coupled windings",
     "Two coupled inductors: L1 between p1 and p2, L2 between s1 and s2 (each 10 pH\n"
     "to 1000 H), coupling factor k from 0 to 0.999, so the mutual inductance is\n"
     "k sqrt(L1 L2). p1 and s1 are the ends of like polarity (the dots). A 1:2\n"
     "turns ratio is L2 = 4 L1.\n"
     "\n"
     "  xfrmr x1 1 0 2 0 1u 4u 0.99\n"},

    {RefKind::ELEMENT, "XTal", "XTal name n1 n2 Cm Lm C0 [R]", "XTal name n1 n2 Cm Lm C0 [R]",
     "crystal",
     "A quartz crystal: the motional capacitance Cm (1 aF to 1 nF), the motional\n"
     "inductance Lm (1 uH to 100k H) and the resistance R (1 to 9999.9 ohms;\n"
     "left out, the crystal is lossless) in series, with the mounting capacitance\n"
     "C0 (0.1 pF to 1 nF) across them. The series resonance is\n"
     "1 / (2 pi sqrt(Lm Cm)): 20f and 12.665m make 10 MHz.\n"
     "\n"
     "  xtal x1 1 2 20f 12.665m 5p 15\n"},

    {RefKind::ELEMENT, "Mxtal", "Mxtal name n1 n2 Cm Lm Cc C0 [R]",
     "Mxtal name n1 n2 Cm Lm Cc C0 [R]", "two-resonator crystal filter",
     "A two-resonator crystal filter from n1 to n2, ground common: two equal\n"
     "motional branches (Cm, Lm and R as for XTal) in series, the coupling\n"
     "capacitance Cc (0.1 pF to 1 nF) from their junction to ground, and the\n"
     "mounting capacitance C0 (0.1 pF to 1 nF) from each end to ground. R may be\n"
     "left out (lossless).\n"
     "\n"
     "  mxtal m1 1 2 20f 12.665m 100p 4p 20\n"},

    {RefKind::ELEMENT, "Trans", "Trans name b c e rpi gm Cpi Cmu [rb]",
     "Trans name b c e rpi gm Cpi Cmu [rb]", "hybrid-pi transistor",
     "A transistor as its hybrid-pi model between base b, collector c and emitter\n"
     "e: r_pi from base to emitter (1 to 1M ohms), the transconductance gm (1 uS to\n"
     "100 S), C_pi base to emitter (0 to 10 nF), C_mu base to collector (0 to 1 nF)\n"
     "and the base resistance rb (1 to 1000 ohms; left out, none). e may be one of\n"
     "the other nodes' numbers. At 1 mA of collector current gm is about 40m and\n"
     "r_pi is the current gain over gm.\n"
     "\n"
     "  trans q1 1 2 0 2.5k 40m 12p 1.5p 50\n"},

    {RefKind::SECTION, "Frequencies", "Frequencies", "", "",
     "A frequency line is typed after its line number: the sweep keyword and its\n"
     "numbers, in hertz with multiplier letters. Each line of the list gives a\n"
     "table of its own in ANal and a graph page of its own in Plot.\n"},

    {RefKind::SWEEP, "LIn", "LIn start stop step", "LIn start stop step", "linear sweep",
     "From start (1 Hz to 10 GHz) in equal steps. stop is from start to 20 GHz; the\n"
     "step is from 1/200 of stop - start to stop - start, 1 to 200 steps in the\n"
     "span. The sweep goes on while a frequency is at most stop + 1.1 steps: it\n"
     "ends past the stop by design, one point beyond it when the step divides the\n"
     "span (`lin 1M 10M 1M` gives the 11 points 1 to 11 MHz; to end at 10 MHz\n"
     "type `lin 1M 9M 1M`). Where stop equals start the step must be 0 and the one\n"
     "frequency is computed once.\n"
     "\n"
     "  lin 1M 10M 1M\n"},

    {RefKind::SWEEP, "LOg", "LOg start stop steps", "LOg start stop steps",
     "logarithmic sweep, 2 to 200 steps",
     "From start (1 Hz to 10 GHz) to stop (start to 20 GHz) in a whole number of\n"
     "steps, 2 to 200, each the same ratio: steps + 1 points, the last at the stop.\n"
     "Its graph has a logarithmic frequency axis.\n"
     "\n"
     "  log 1k 1G 60\n"},

    {RefKind::SWEEP, "Single", "Single frequency", "Single frequency", "one frequency",
     "One frequency, 1 Hz to 10 GHz: a table of one row. Plot cannot draw it and\n"
     "stops at it.\n"
     "\n"
     "  single 7.5M\n"},

    {RefKind::SECTION, "Numbers", "Numbers", "1.5k 2.2u 1e-9 10M 2*(3+4) 1/3",
     "letters a f p n u m k M G T",
     "A number is digits with an optional point and exponent (`470`, `4.7E3`,\n"
     "`.5`), at most 25 digits and an exponent of at most three digits, and may end\n"
     "in one multiplier letter:\n"
     "\n"
     "  a 1e-18  f 1e-15  p 1e-12  n 1e-9  u 1e-6  m 1e-3\n"
     "  k 1e3    M 1e6    G 1e9    T 1e12\n"
     "\n"
     "Only M and m differ by case: M is mega, m is milli. Nothing may follow the\n"
     "letter, so `1meg` and `10pF` are refused; type `1M` and `10p`.\n"
     "\n"
     "A number may be a small expression with + - * / and parentheses, without\n"
     "blanks inside (a blank ends it): `2*(3+4)`, `1/(6.2832*10M*50)`. A letter\n"
     "belongs to its own number only: `2+3k` is 3002. A minus sign may stand only\n"
     "directly before digits: `-5` and `2*-3`, not `-(5)`.\n"
     "\n"
     "A number typed at the prompt is worked out and shown in the message area, so\n"
     "the prompt is a calculator: `12k*2` shows ` 24.00000k`, `1/3` shows\n"
     "` 333.33333m`. A plain integer such as `5` is not taken as a calculation:\n"
     "integers are what line numbers and nodes are written as, and at the prompt\n"
     "one is an Illegal Command; type `5.0` or `5+0`. Line numbers and nodes, in\n"
     "turn, must be plain integers: `2.0` or `2k` is refused there.\n"},

    {RefKind::SECTION, "MEssages", "Messages", "", "",
     "A message appears in reverse video at the right of the bottom row; the rest\n"
     "of the typed line is dropped and the command does nothing (in an entry\n"
     "dialog the same line is asked for again). It stays until the next command is\n"
     "typed. In a transcript a message is a line of its own starting with `? `.\n"
     "\n"
     "%M\n"},

    {RefKind::SECTION, "SCreen", "The screen and the keys", "", "",
     "Rows 1 to 24 show listings, tables and entry lines; the bottom row holds the\n"
     "prompt at the left and messages at the right. Listings and tables scroll up\n"
     "through rows 1 to 24; the rows that scroll off the top, and those of a\n"
     "cleared screen, stay in the terminal's scrollback where it keeps one (scroll\n"
     "the terminal back to see them). Where it keeps none, copy a table to a file\n"
     "with `SAve Resp name` before ANal, or run the program with its output to a\n"
     "file (`ferrolan < session.txt > session.out`).\n"
     "\n"
     "@ Return\n"
     "ends a line; an empty line ends an entry dialog; at a graph page or a Help\n"
     "page it shows the next one.\n"
     "@ Ctrl-C\n"
     "at the prompt drops the typed line; in an entry dialog ends the dialog;\n"
     "during a listing, ANal or Plot stops it; at a Help page leaves Help.\n"
     "@ Up, Down, Ctrl-R\n"
     "recall earlier lines (on a terminal); in an entry dialog they recall\n"
     "earlier element and frequency lines, at the prompt earlier commands.\n"
     "@ Ctrl-L\n"
     "draws the screen again.\n"
     "@ Ctrl-D\n"
     "on an empty line ends the input: the program ends as QUIT does.\n"},

    {RefKind::SECTION, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Every message the program shows, exactly as shown.
const RefMessage REF_MESSAGES[] = {
    {"Bad Lines Skipped", "GET: lines of the file that the program cannot use were left out.",
     "List shows what was read; correct the file with an editor."},
    {"Can't Open File",
     "SAve cannot create the file, GET cannot open it, or ANal cannot create the copy of "
     "SAve Resp.",
     "Check the name, the directory and its permissions; DIR lists the files."},
    {"Can't Open Printer", "Print or the copy of Print Resp finds no printer.",
     "Set FERROLAN_PRINTER to a file, or install the lp spooler."},
    {"Can't Write File", "A save or the copy of SAve Resp failed while writing (a full disk).",
     "The old file is kept as it was; make room and save again."},
    {"Element List Empty", "ANal, Plot, TUne or SAve Touchstone or CSv with no elements.",
     "Enter them with NEW Elem."},
    {"First Entry is Single", "TUne: the first frequency line is a Single one.",
     "Put a LIn or LOg line first (Insert Freq 1)."},
    {"Frequency List Empty", "ANal, Plot, TUne or SAve Touchstone or CSv with no frequency lines.",
     "Enter them with NEW Freq."},
    {"Graph Terminal Required",
     "TUne on a terminal that cannot show the graph (TERM=h19, a transcript).",
     "Run the program on a terminal, or use Plot."},
    {"Illegal C_mu", "Trans: C_mu is not a number from 0 to 1 nF.", "Type it again."},
    {"Illegal C_pi", "Trans: C_pi is not a number from 0 to 10 nF.", "Type it again."},
    {"Illegal Capacitor Value", "Cap: the capacitance is not from 10 fF to 1 F.",
     "Type it again, with a multiplier letter: 10p."},
    {"Illegal Command",
     "The first word is no command, the line is empty, or it is a plain integer.",
     "Help lists the commands; a calculation at the prompt needs a point or an operator."},
    {"Illegal Coupling Capacitance", "Mxtal: Cc is not from 0.1 pF to 1 nF.", "Type it again."},
    {"Illegal Coupling Factor", "XFrmr: k is not from 0 to 0.999.", "Type it again."},
    {"Illegal Element", "An element line starts with no element keyword.",
     "Use Res, Cap, Ind, Gm, Line, Ostub, Sstub, XFrmr, XTal, Mxtal or Trans."},
    {"Illegal File Name",
     "SAve, GET or DIR without a name, with one of 80 characters or more, or with one "
     "the DOS name rules refuse (wildcards where a single file is meant).",
     "Type a name of at most 8 characters with an extension of at most 3."},
    {"Illegal Format", "Something follows the last thing the command or line takes.",
     "Type the line again without the extra words."},
    {"Illegal Frequency", "Cap or Ind: the frequency of the Q is not from 1 Hz to 10 GHz.",
     "Type it again."},
    {"Illegal Impedance", "Line, Ostub or Sstub: Z0 is not from 1 to 200 ohms.", "Type it again."},
    {"Illegal Inductor Value", "Ind or XFrmr: an inductance is not from 10 pH to 1000 H.",
     "Type it again."},
    {"Illegal Limits Format", "The answer to Limits: has more than the two limits.",
     "Type the lower and the upper limit alone."},
    {"Illegal Line Length", "Line, Ostub or Sstub: the length is not from 0 to 10 wavelengths.",
     "Give it in wavelengths at fref: 90 degrees is 0.25."},
    {"Illegal Line Number",
     "Insert without a line number from 1 to the length of the list, or TUne without "
     "one of the element list.",
     "Give a line that exists; Append adds to an empty list."},
    {"Illegal Lower Limit", "Plot or Limits: the lower limit is not a number within 1e20.",
     "Type it again."},
    {"Illegal Motional Capacitance", "XTal or Mxtal: Cm is not from 1 aF to 1 nF.",
     "Type it again."},
    {"Illegal Motional Inductance", "XTal or Mxtal: Lm is not from 1 uH to 100k H.",
     "Type it again."},
    {"Illegal Mounting Capacitance", "XTal or Mxtal: C0 is not from 0.1 pF to 1 nF.",
     "Type it again."},
    {"Illegal Name",
     "An element line has no name (or two commas for none), one of more than 10 "
     "characters, or a control character in it.",
     "Type a short name, or two commas after the keyword to leave it empty."},
    {"Illegal Node", "An element node is not an integer from 0 to 99.",
     "Type the nodes as plain integers."},
    {"Illegal Node Value", "RS, RL, SOurce or LOad: the node is not an integer from 1 to 50.",
     "Type it again."},
    {"Illegal Number of Steps", "LOg: the steps are not a plain integer from 2 to 200.",
     "Type it again."},
    {"Illegal Option",
     "SAve or Print without Ckt, Elem, Freq, Resp or Off (or Print with more after it); "
     "Plot with a first word other than Input, Gain or Output, without a part, or "
     "Gain Smith.",
     "Plot needs both words: Plot Gain Magnitude."},
    {"Illegal Q Value", "Cap or Ind: the Q is not from 1 to 100k.", "Type it again."},
    {"Illegal r_pi", "Trans: r_pi is not from 1 to 1M ohms.", "Type it again."},
    {"Illegal Referance Frequency", "Line, Ostub or Sstub: fref is not from 1 Hz to 10 GHz.",
     "Type it again."},
    {"Illegal Resistance Value",
     "RS or RL: not a number from 0.1 to 100M or Inf; XTal or Mxtal: R is not from 1 to "
     "9999.9 ohms; Trans: rb is not from 1 to 1000 ohms; SAve Touchstone: Z0 is not "
     "from 0.1 to 100M ohms.",
     "Type it again."},
    {"Illegal Resistor Value", "Res: the resistance is not from 0.01 to 10M ohms.",
     "Type it again."},
    {"Illegal Response", "INPut or Gain without a word of its list.",
     "INPut Z, REturn, RHo, Vswr or Mmloss; Gain Gp, V, Z, I or Y."},
    {"Illegal Series", "TUne: the word after the line is not a series.",
     "Use E6, E12, E24, E48, E96, E192 or Fine."},
    {"Illegal Start Frequency", "A frequency line's start is not from 1 Hz to 10 GHz.",
     "Type it again."},
    {"Illegal Step Size", "LIn: the step is not from 1/200 of the span to the span (stop - start).",
     "Choose a step that gives 1 to 200 steps."},
    {"Illegal Stop Frequency", "LIn or LOg: the stop is below the start or above 20 GHz.",
     "Type it again."},
    {"Illegal Sweep", "A frequency line starts with no sweep keyword.", "Use LIn, LOg or Single."},
    {"Illegal Termination(s)",
     "ANal or Plot: the source or the load node is not set, or both are the same. It "
     "is shown in normal video.",
     "Set them with RS and RL (or SOurce and LOad)."},
    {"Illegal Transconductance", "Trans: gm is not from 1 uS to 100 S.", "Type it again."},
    {"Illegal Transconductance Value", "Gm: the value is not from 1 uS to 100 S.",
     "Type it again."},
    {"Illegal Upper Limit",
     "Plot or Limits: the upper limit is missing, below the lower one or above 1e20.",
     "Type both limits, the lower first."},
    {"Invalid Limit",
     "A line range is not integers within the list, or the second is below the first.",
     "List shows the line numbers."},
    {"Invalid Type", "The word after the command is not Elem or Freq.", "Type Elem or Freq."},
    {"Limit Values must Differ", "Plot or Limits: the two limits are equal.", "Give a range."},
    {"List Empty", "List Elem, List Freq or Change on an empty list.",
     "Enter lines with NEW or Append."},
    {"Nodes must Differ", "An element's two nodes (or the second pair of Gm or XFrmr) are equal.",
     "Connect the element between two different nodes."},
    {"Out of Memory", "No memory is left for another element or frequency line.",
     "Delete lines or save the circuit and start again."},
    {"Plot Aborted", "An empty answer to Limits:; nothing more is drawn.",
     "Plot again and type two limits, or give them on the command line."},
    {"Printer Error", "The spooler refused a job, or the printer file could not be written.",
     "Check FERROLAN_PRINTER or the spooler."},
    {"Require Limits", "DELete without a line range, or with one that is refused.",
     "Give the lines: DELete Elem 3, or DELete Elem 2 4."},
    {"RL must be Finite", "Plot Output Smith while RL is Inf: the chart needs a finite load.",
     "Set a finite RL."},
    {"RS and RL must be Finite",
     "SAve Touchstone without Z0 while RS or RL is Inf: the S-parameters need finite "
     "references.",
     "Give Z0 (SAve Touchstone name 50) or set finite RS and RL."},
    {"RS must be Finite", "Plot Input Smith while RS is Inf: the chart needs a finite source.",
     "Set a finite RS."},
    {"Title too Long", "A title of more than 40 characters; the first 40 are kept.",
     "Type a shorter title."},
    {"Too many nodes", "ANal or Plot: the network uses more than 50 nodes besides ground.",
     "Renumber the nodes or simplify the network."},
    {"Type Required", "NEW, Append, Insert, Change or DELete without Elem or Freq.",
     "Add Elem or Freq."},
    {"Unknown Topic", "Help with a word that is no topic.",
     "Help alone lists the commands, elements and options."},
    {"Value Out of Range", "A number at the prompt is beyond 1e20 either way.",
     "Type a smaller number."},
    {nullptr, nullptr, nullptr},
};
