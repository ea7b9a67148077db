// The command table's handlers, in keyword order.
#include "shell/commands.h"

// ORDER COMMANDS: position k - 1 holds the handler of command k of KW_COMMANDS.
const CommandHandler COMMAND_HANDLERS[21] = {
    nullptr,   // 1 NEW
    nullptr,   // 2 CLear
    nullptr,   // 3 List
    nullptr,   // 4 Append
    nullptr,   // 5 Insert
    nullptr,   // 6 Change
    nullptr,   // 7 DELete
    nullptr,   // 8 Print
    cmd_quit,  // 9 QUIT
    nullptr,   // 10 RS
    nullptr,   // 11 RL
    nullptr,   // 12 SAve
    nullptr,   // 13 Title
    nullptr,   // 14 DIRectory
    nullptr,   // 15 ANal
    nullptr,   // 16 INPut
    nullptr,   // 17 Gain
    nullptr,   // 18 SOurce
    nullptr,   // 19 LOad
    nullptr,   // 20 GET
    nullptr,   // 21 Plot
};
