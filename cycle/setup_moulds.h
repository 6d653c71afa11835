// The setup screens of the moulds, the counters and the users: each edits a copy of its records
// and writes them through their file's writer when the operator saves.
#pragma once

namespace cycle {

// One mould's set values, chosen by number (F2 picks a named mould).
void MouldsScreen();
// One mould's preset and shot counters and both consumption totals, each with a reset.
void CountersScreen();
// The users 0..10 with their names, codes and rights.
void UsersScreen();

}  // namespace cycle
