// A simulated peer on its own, driven byte by byte from the PC's end of the line: what the
// peer sends back is collected with its times.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pc/uart.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

struct ScriptedLine : platform::SerialLineEnd {
  explicit ScriptedLine(int64_t byteTimeNs) : byteTime(byteTimeNs) {}
  Bytes sent;
  std::vector<int64_t> times;
  int64_t byteTime;
  void Send(int64_t time, uint8_t value) override {
    sent.push_back(value);
    times.push_back(time);
  }
  int64_t ByteTimeNs() const override { return byteTime; }
};

// The peer under test, fed the PC's bytes a fixed gap apart on the line of the given speed.
template <class Peer, int64_t ByteTimeNs, int64_t GapNs>
class PeerTest : public ::testing::Test {
 protected:
  void Feed(const Bytes& bytes) {
    for (uint8_t b : bytes) {
      now += GapNs;
      peer.OnByte(line, now, b);
    }
  }
  Peer peer;
  ScriptedLine line{ByteTimeNs};
  int64_t now = 0;
};

}  // namespace testsupport
