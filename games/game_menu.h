// The game menu: an animated intro, then a menu of five games started as child programs
// with the F-keys; after a game the intro comes again; F9 ends the menu and brings back the
// screen from before it started.
#pragma once

namespace games {

void GameMenuMain();
void MenuExitProc();
void SetPlayersColour();
void SetMenuTextColour();
// Returns at once, leaving the key in the keyboard buffer, when a key is waiting.
void ShowIntro();

}  // namespace games
