// A PC with the simulated robot controller on COM1, and a watch on screen cells that notes
// every change the program makes to them, with its machine time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/uart.h"
#include "sim/robot_peer.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace robottest {

// Cells of one screen row, read at every clock step (every 250 us of machine time).
class ScreenWatch {
 public:
  ScreenWatch(platform::Pc& pc, int row, int column, int count)
      : pc_(pc), row_(row), column_(column), count_(count) {
    listener_ = pc_.clock.AddSyncListener([this] { Look(); });
    Look();
  }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  struct Change {
    int64_t time;  // first seen
    std::string text;
    int looks;  // how often it was seen
  };
  const std::vector<Change>& Changes() const { return changes_; }
  // The texts the cells showed, in order, blanks left out. A text seen at one look only was
  // caught in the middle of a write (every wait ends with two looks) and is left out too.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const Change& c : changes_)
      if (c.looks > 1 && c.text.find_first_not_of(' ') != std::string::npos) out.push_back(c.text);
    return out;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& t : Shown()) n += t == text;
    return n;
  }

 private:
  void Look() {
    std::string now = testsupport::RowBytes(*pc_.screen, row_, column_, count_);

    if (changes_.empty() || changes_.back().text != now)
      changes_.push_back({pc_.clock.Now(), now, 1});
    else
      ++changes_.back().looks;
  }
  platform::Pc& pc_;
  int row_, column_, count_;
  platform::SyncListener listener_;
  std::vector<Change> changes_;
};

class RobotTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ConnectRobot();
  }
  // A new program run with these settings (KEYS, ...), the robot as it was.
  void Start(const std::map<std::string, std::string>& settings) {
    Restart(settings);
    ConnectRobot();
  }
  void ConnectRobot() { line = Pc().uart[0]->Connect(robot); }

  // The command triples the robot received ('L' or 'S', program, bank), in order.
  std::vector<std::vector<uint8_t>> Commands() const {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> got = robot.ReceivedBytes();
    // A transfer is its command, then 3998 data bytes (or echoes).
    for (std::size_t i = 0; i < got.size();) {
      if ((got[i] == 'L' || got[i] == 'S') && i + 2 < got.size()) {
        out.push_back({got[i], got[i + 1], got[i + 2]});
        i += 3 + sim::kRobotBankBytes;
      } else {
        ++i;
      }
    }
    return out;
  }

  sim::RobotPeer robot;
  platform::Handle<platform::Uart> line;
};

}  // namespace robottest
