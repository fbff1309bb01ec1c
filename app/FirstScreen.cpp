#include "app/FirstScreen.h"

bool g_soundOn = false;
bool g_musicOn = false;
CModule* g_frontEndMusic = nullptr;
CSample* g_clickSound = nullptr;
