// Program start-up: creating and registering the program's screens.
#pragma once

// Creates every screen of the program and registers it with the screen
// registry, in the order first screen, game, high scores, main menu, options,
// help, name entry. That order is also the order in which the screens are
// preloaded and destroyed. Called once by main() before the application runs.
void RegisterProgramScreens();
