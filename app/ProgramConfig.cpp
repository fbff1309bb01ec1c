/*
 * Fills the application and sound records with fixed start values, resetting each record first so
 * that a field not named here keeps nothing from before.
 */
#include "app/ProgramConfig.h"

void FillAppConfig(AppConfig& config, HINSTANCE instance)
{
    config = AppConfig{};
    config.instance = instance;
    config.title = u"VELMORA Orbisk (PPC)";
    // At this rate a frame has about 33 ms.
    config.frameRate = 30;
    config.displayFlags = 2;
    config.displayMode = 1;
    config.noWaitWhenActive = 0;
    config.doubleClicks = 0;
    config.runWhenInactive = 0;
    config.minimiseOnDeactivate = 0;
    config.displayArgs[0] = 240;
    config.displayArgs[1] = 320;
    config.displayArgs[2] = 240;
    config.displayArgs[3] = 320;
    config.displayArgs[4] = 0;
    config.displayArgs[5] = 100;
    config.iconId = 0;
}

void FillSoundConfig(SoundConfig& sound)
{
    sound = SoundConfig{};
    sound.rate = 11025;
    sound.bits = 0;
    sound.channels = 0;
    sound.modulePlayers = 16;
    sound.sampleVoices = 32;
}
