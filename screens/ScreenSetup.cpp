/*
 * Makes one object of each screen class and hands it to the registry. Registration order counts,
 * so a new screen's place in the list has to be chosen with the preloading and destruction in
 * mind.
 */
#include "screens/ScreenSetup.h"

#include "app/FirstScreen.h"
#include "game/GameScreen.h"
#include "screens/DailyScoreScreen.h"
#include "screens/HelpScreen.h"
#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/OptionsScreen.h"

void RegisterProgramScreens()
{
    RegisterScreen(new CFirstScreen(InterruptedGameSource()));
    RegisterScreen(new CGameScreen());
    RegisterScreen(new CHighScoreScreen());
    RegisterScreen(new CMainMenuScreen());
    RegisterScreen(new COptionsScreen());
    RegisterScreen(new CHelpScreen());
    RegisterScreen(new CNameEntryScreen());
    RegisterScreen(new CDailyScoreScreen());
}
