// The sound system's link to the wave-out device: the device handle and its
// three buffer headers, the thread that opens and closes the device, and the
// mixing lock.
#pragma once

#include "sound/SoundSystem.h"

struct CSoundSystem::Device
{
    // Opens the device and starts its keeper thread; with withoutDevice only
    // the lock is made. Null on failure (nothing is left open).
    static Device* Create(CSoundSystem* system, bool withoutDevice);
    // Stops the thread and closes the device.
    static void Destroy(Device* device);

    virtual ~Device() = default;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // A voice has started; the caller holds the lock.
    virtual void Started() = 0;

  protected:
    // The pieces of the sound system the device works on.
    static BYTE* MixingBlock(CSoundSystem* system) { return system->m_mixingBlock; }
    static DWORD BufferSize(CSoundSystem* system) { return system->m_bufferSize; }
    // Mixes one buffer; the caller holds the lock.
    static void MixLocked(CSoundSystem* system, BYTE* buffer, DWORD bytes)
    {
        system->MixLocked(buffer, bytes);
    }
    // Whether nothing is heard: no voice plays. The caller holds the lock.
    static bool IsSilent(CSoundSystem* system) { return !system->AnyVoicePlaying(); }
};
