// The graphics library: surfaces and drawing, bitmap fonts, the display,
// the hardware keys and the frame clock.
#pragma once

#include "gd205/GapiTypes.h"
#include "gd205/CGapiSurface.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiDisplay.h"
#include "gd205/CGapiInput.h"
#include "gd205/CGapiTimer.h"
