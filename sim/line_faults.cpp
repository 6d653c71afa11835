/*
 * Sits between the PC's port and the peer and puts the bytes of both directions through Pass. Both
 * directions share one random sequence, so the order of the traffic also decides which bytes are
 * hit.
 */
#include "sim/line_faults.h"

#include <algorithm>

namespace sim {

LineFaults::LineFaults(platform::SerialPeer& peer, uint64_t seed) : peer_(peer), random_(seed) {}

void LineFaults::SetRate(double rate) {
  rate_ = std::clamp(rate, 0.0, 1.0);
}

bool LineFaults::Pass(Counts& counts, uint8_t& value) {
  ++counts.bytes;
  if (rate_ <= 0) return true;
  const double draw = std::uniform_real_distribution<double>(0, 1)(random_);
  if (draw >= rate_) return true;
  // One draw decides both questions: at rate 0.1, below 0.05 loses the byte, from 0.05 to below
  // 0.1 turns a bit, and the rest passes.
  if (draw < rate_ / 2) {
    ++counts.lost;
    return false;
  }
  ++counts.corrupted;
  value ^= static_cast<uint8_t>(1u << (random_() % 8));
  return true;
}

void LineFaults::OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) {
  if (Pass(toPeer_, value)) peer_.OnByte(Through(line), time, value);
}

// Breaks pass without a draw and are not counted.
void LineFaults::OnBreak(platform::SerialLineEnd& line, int64_t time, bool on) {
  peer_.OnBreak(Through(line), time, on);
}

void LineFaults::OnAttach(platform::SerialLineEnd& line, int64_t time) {
  peer_.OnAttach(Through(line), time);
}

bool LineFaults::HoldsTransmitter(int64_t time) const {
  return peer_.HoldsTransmitter(time);
}

void LineFaults::PcEnd::Send(int64_t time, uint8_t value) {
  if (faults_.Pass(faults_.toPc_, value)) line->Send(time, value);
}

}  // namespace sim
