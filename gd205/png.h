// PNG output of frames and surfaces, for tools and tests.
#pragma once

#include <vector>

#include "gd205/CGapiSurface.h"

// Encodes width x height 0x00RRGGBB pixels (rows pitch pixels apart) as an
// RGB PNG into out.
HRESULT GdEncodePng(const DWORD* pixels, DWORD width, DWORD height, DWORD pitch,
                    std::vector<BYTE>& out);
// Writes the same to a file (path in UTF-8).
HRESULT GdWritePng(const char* path, const DWORD* pixels, DWORD width, DWORD height, DWORD pitch);
HRESULT GdWritePng(const char* path, const CGapiSurface& surface);
