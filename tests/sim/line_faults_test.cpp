// The noisy PLC line: what a peer and the PC receive through it at a given fault rate.
#include "sim/line_faults.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

// The PC's end of the line: keeps what arrives.
struct Received : platform::SerialLineEnd {
  void Send(int64_t, uint8_t value) override { bytes.push_back(value); }
  int64_t ByteTimeNs() const override { return 1'041'667; }
  std::vector<uint8_t> bytes;
};

// A far end that answers every byte with the same byte.
struct Echo : platform::SerialPeer {
  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override {
    got.push_back(value);
    line.Send(time, value);
  }
  std::vector<uint8_t> got;
};

struct LineRun {
  std::vector<uint8_t> sent, atPeer, atPc;
  sim::LineFaults::Counts toPeer, toPc;
};

LineRun Through(double rate, int bytes) {
  Echo echo;
  Received pc;
  sim::LineFaults line(echo);
  line.SetRate(rate);
  LineRun r;
  for (int i = 0; i < bytes; ++i) {
    const auto v = static_cast<uint8_t>(i * 37);
    r.sent.push_back(v);
    line.OnByte(pc, i, v);
  }
  r.atPeer = echo.got;
  r.atPc = pc.bytes;
  r.toPeer = line.ToPeer();
  r.toPc = line.ToPc();
  return r;
}

TEST(LineFaultsTest, ACleanLinePassesEveryByteBothWays) {
  const LineRun r = Through(0, 500);
  EXPECT_EQ(r.atPeer, r.sent);
  EXPECT_EQ(r.atPc, r.sent);
  EXPECT_EQ(r.toPeer.bytes, 500);
  EXPECT_EQ(r.toPc.bytes, 500);
  EXPECT_EQ(r.toPeer.lost + r.toPeer.corrupted + r.toPc.lost + r.toPc.corrupted, 0);
}

TEST(LineFaultsTest, FaultyBytesAreLostOrOneBitWrongAtTheRateAndRepeatWithTheSeed) {
  const int n = 20000;
  const LineRun r = Through(0.1, n);
  // Towards the peer: the bytes that arrived are those sent, less the lost ones, some with
  // one bit turned over.
  int64_t skipped = 0, oneBit = 0;
  std::size_t j = 0;
  for (uint8_t v : r.atPeer) {
    while (j < r.sent.size() && std::popcount(static_cast<unsigned>(r.sent[j] ^ v)) > 1) {
      ++skipped;
      ++j;
    }
    ASSERT_LT(j, r.sent.size());
    if (r.sent[j] != v) ++oneBit;
    ++j;
  }
  EXPECT_EQ(skipped + static_cast<int64_t>(r.sent.size() - j), r.toPeer.lost);
  EXPECT_EQ(oneBit, r.toPeer.corrupted);
  EXPECT_NEAR(static_cast<double>(r.toPeer.lost) / n, 0.05, 0.01);
  EXPECT_NEAR(static_cast<double>(r.toPeer.corrupted) / n, 0.05, 0.01);
  // The echo goes through the faults again on its way back.
  EXPECT_EQ(r.toPc.bytes, static_cast<int64_t>(r.atPeer.size()));
  EXPECT_EQ(static_cast<int64_t>(r.atPc.size()), r.toPc.bytes - r.toPc.lost);
  EXPECT_NEAR(static_cast<double>(r.toPc.corrupted) / r.toPc.bytes, 0.05, 0.01);
  const LineRun again = Through(0.1, n);
  EXPECT_EQ(again.atPc, r.atPc);
}

}  // namespace
