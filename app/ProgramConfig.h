// The program's compiled-in configuration: the application record and the
// sound record, as the entry point fills them.
#pragma once

#include "app/Application.h"
#include "sound/SoundSystem.h"

// Zeroes config and fills it: title "VELMORA Orbisk (PPC)", 30 frames per
// second, display flags 2 and mode 1, display arguments 240, 320, 240, 320,
// 0, 100; every flag off.
void FillAppConfig(AppConfig& config, HINSTANCE instance);

// Zeroes sound and fills it: 11025 Hz, bits 0 (16, else 8), mono, 16 module
// players (the sound system keeps 3), 32 sample voices.
void FillSoundConfig(SoundConfig& sound);
