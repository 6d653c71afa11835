// Both players of a board game in the games' tests: whenever the game waits for a key it
// gets the keys of the next move, chosen from the board the game holds; with no move left
// the final board is taken and Enter answers the winner box. The board after the first move
// and at the end are kept as pictures.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/graph/graph.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/key_source.h"
#include "platform/pc/pc.h"
#include "tests/games/pictures.h"

namespace {

class BoardPlayers : public platform::KeySource {
 public:
  // The keys of the next move of the player to move, "" when there is none.
  using Chooser = std::function<std::string()>;
  BoardPlayers(platform::Pc& pc, Chooser chooser, int moveLimit)
      : pc_(pc), chooser_(std::move(chooser)), moveLimit_(moveLimit) {}
  void KeyStarved() override {
    if (!pc_.graphics->Active() || done) return Push("\r");
    if (++moves == 2) first = Picture(*pc_.graphics);
    if (moves > moveLimit_) throw std::runtime_error("no end");
    std::string keys = chooser_();
    if (keys.empty()) {
      done = true;
      end = Picture(*pc_.graphics);
      keys = "\r";
    }
    Push(keys);
  }
  int moves = 0;
  bool done = false;
  std::optional<platform::IndexedImage> first, end;

 private:
  void Push(const std::string& keys) {
    for (char c : keys) pc_.keyboard->Push(static_cast<uint8_t>(c));
  }
  platform::Pc& pc_;
  Chooser chooser_;
  int moveLimit_;
};

}  // namespace
