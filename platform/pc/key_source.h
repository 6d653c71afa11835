// Where the BIOS key buffer gets its keys from: the terminal the program runs in, or the key
// script of a headless run. The backend implements it; the key buffer only sees this.
#pragma once

namespace platform {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Moves keys typed (or due in the script) into the BIOS key buffer. Called whenever the
  // program looks for a key.
  virtual void PollKeys() {}
  // The program waits for a key (a read, or polling longer than the set idle time) and no
  // key can come any more: a headless program writes its dump and ends with its own exit
  // code; in a test this throws KeyScriptExhausted. A terminal never starves; nor does a
  // script whose next key is still to come at a later time.
  virtual void KeyStarved() {}
  // A started program takes the terminal, and with it the keys, over: true when there is a
  // terminal to hand over (it is then in the state the program found it in at start);
  // TakeBackTerminal, called when the started program has ended (whatever HandOverTerminal
  // answered), sets it up again and draws the whole screen.
  virtual bool HandOverTerminal() { return false; }
  virtual void TakeBackTerminal() {}
};

}  // namespace platform
