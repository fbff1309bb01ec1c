// Picture decoders (GIF, JPEG) into 0x00RRGGBB pixels. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/wintypes.h"

namespace gd205
{

struct Picture
{
    std::shared_ptr<DWORD[]> pixels; // width * height, rows packed
    LONG width = 0;
    LONG height = 0;
};

// True when a width x height surface is within the library's size limit.
bool SizeAllowed(int64_t width, int64_t height);

// Allocates width * height pixels set to 0, or null when out of memory.
std::shared_ptr<DWORD[]> AllocatePixels(LONG width, LONG height);

HRESULT DecodeGif(const BYTE* data, size_t size, Picture& out);
HRESULT DecodeJpeg(const BYTE* data, size_t size, Picture& out);
// Picks the decoder by the data's signature.
HRESULT DecodePicture(const BYTE* data, size_t size, Picture& out);

} // namespace gd205
