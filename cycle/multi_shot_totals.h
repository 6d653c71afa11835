// The totals of a multi-shot mould whose shots are not separate parts: at the end of the
// cycle a total record stands for the whole cycle, with the set and actual weights and times
// summed over its shots, and the sums are checked against bands around the summed set
// values (alarms and warnings 58 and 59 for the weight, alarms 60 and 61 for the time).
#pragma once

namespace cycle {

// Builds the total record from the record of the last shot (CurrentShot 1..3), fills the
// total bands of the limit table and raises the codes of the sums outside them. The total
// record keeps the alarm bytes of the last shot's record.
void CheckTotalValues();

}  // namespace cycle
