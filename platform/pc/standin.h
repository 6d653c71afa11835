// Marks a routine that only stands in for the real one until that is written: it does the
// least that keeps its caller honest. Each call is counted, so a run can tell which
// stand-ins it went through.
#pragma once

#include <map>
#include <string>

namespace platform {

void StandIn(const char* name);
// How often each stand-in was entered since the PC started.
const std::map<std::string, int>& StandInCalls();

}  // namespace platform
