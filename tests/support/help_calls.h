// The calls a kit unit makes of its help routine, kept by a test that installs RecordHelp
// as the routine (and clears helpCalls before each case).
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

struct HelpCall {
  uint8_t unitCode;
  const void* id;
  uint16_t topic;
};
inline std::vector<HelpCall> helpCalls;

inline void RecordHelp(uint8_t unitCode, const void* id, uint16_t topic) {
  helpCalls.push_back({unitCode, id, topic});
}

}  // namespace testsupport
