// Loading a surface from the module's resources.
#include "gd205/CGapiSurface.h"
#include "platform/windows.h"

HRESULT CGapiSurface::CreateSurface(DWORD flags, HINSTANCE instance, DWORD resourceId, LPCWSTR type)
{
    Release();
    if (flags != GDSURFACE_FROMRESOURCE || !type || resourceId > 0xFFFF)
        return GDERR_INVALIDPARAMS;
    HMODULE module = instance;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), type);
    if (!found)
        return GDERR_RESOURCENOTFOUND;
    HGLOBAL loaded = LoadResource(module, found);
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0)
        return GDERR_RESOURCENOTFOUND;
    // The picture's format is told by its bytes; the type only finds the resource.
    return CreateSurfaceFromMemory(bytes, size);
}
