// A noisy serial line between the PC's port and a simulated far end (the PLC): each byte,
// either way, is lost or has one bit turned over with the given probability, half of the
// faulty bytes each way; the rest pass unchanged and on time. The draws come from a fixed
// seed, so a run repeats itself. At rate 0 the line is clean and draws nothing.
//
//   sim::LineFaults line(plc);
//   line.SetRate(0.001);
//   auto handle = pc.uart[0]->Connect(line);
#pragma once

#include <cstdint>
#include <random>

#include "platform/pc/uart.h"

namespace sim {

class LineFaults : public platform::SerialPeer {
 public:
  explicit LineFaults(platform::SerialPeer& peer, uint64_t seed = 19);
  LineFaults(const LineFaults&) = delete;
  LineFaults& operator=(const LineFaults&) = delete;

  // Probability of a faulty byte, 0 to 1 (clamped).
  void SetRate(double rate);
  double Rate() const { return rate_; }

  struct Counts {
    int64_t bytes = 0;  // bytes put on the line
    int64_t lost = 0;
    int64_t corrupted = 0;
  };
  const Counts& ToPeer() const { return toPeer_; }
  const Counts& ToPc() const { return toPc_; }

  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override;
  void OnBreak(platform::SerialLineEnd& line, int64_t time, bool on) override;
  void OnAttach(platform::SerialLineEnd& line, int64_t time) override;
  bool HoldsTransmitter(int64_t time) const override;

 private:
  // The PC's end as the peer sees it: its bytes pass the faults on their way to the PC.
  class PcEnd : public platform::SerialLineEnd {
   public:
    explicit PcEnd(LineFaults& faults) : faults_(faults) {}
    void Send(int64_t time, uint8_t value) override;
    int64_t ByteTimeNs() const override { return line->ByteTimeNs(); }
    platform::SerialLineEnd* line = nullptr;

   private:
    LineFaults& faults_;
  };

  // The byte as it arrives; false when it is lost.
  bool Pass(Counts& counts, uint8_t& value);
  platform::SerialLineEnd& Through(platform::SerialLineEnd& line) {
    pcEnd_.line = &line;
    return pcEnd_;
  }

  platform::SerialPeer& peer_;
  PcEnd pcEnd_{*this};
  double rate_ = 0;
  std::mt19937_64 random_;
  Counts toPeer_, toPc_;
};

}  // namespace sim
