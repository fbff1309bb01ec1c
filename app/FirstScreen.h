// The first screen: applies the sound settings, makes sure the registry keys
// exist, loads the front-end music and click, plays the logo opening and goes
// on to the main menu. It is deleted when it is left.
#pragma once

class CModule;
class CSample;

// Program-wide sound switches and front-end sounds, set by the first screen's
// resource step. The switches start off; the sound handles are null when their
// resource could not be loaded.
extern bool g_soundOn;                // SOUND_ONOFF: sound effects on
extern bool g_musicOn;                // MUSIC_ONOFF: music on
extern CModule* g_frontEndMusic;      // PTMOD 139, the menu music
extern CSample* g_clickSound;         // WAVE 141, the front-end click
