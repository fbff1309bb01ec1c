// Wave-out over SDL audio. Written buffers queue in order; the SDL audio
// callback copies from them and, as each one is used up, marks it done and
// posts MM_WOM_DONE to the thread named at open. Without a usable audio
// output a silent device consumes the buffers at the format's real rate; the
// test controls can also make a device whose buffers the test takes.

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "platform/internal.h"
#include "platform/testcontrol.h"

using namespace platform_detail;

namespace
{

enum class Mode
{
    Sdl,
    Silent,
    Pulled
};

struct HWAVEOUT_Device
{
    std::mutex mutex;
    Mode mode = Mode::Sdl;
    WAVEFORMATEX format{};
    DWORD bytesPerSecond = 0;
    DWORD blockAlign = 1;
    BYTE silence = 0;
    // Where the device's messages go: a thread (CALLBACK_THREAD), a function
    // (CALLBACK_FUNCTION), or nowhere.
    DWORD callbackThread = 0;
    LPWAVECALLBACK callbackFunction = nullptr;
    uintptr_t instance = 0;
    std::deque<WAVEHDR*> queue;
    DWORD offset = 0; // bytes of the front buffer already played
    bool paused = false;
    uint64_t bytesPlayed = 0; // since the open or the last reset
    // The SDL output's level, 0..fadeFrames: a pause fades what would play
    // next down to silence without taking it, and playing on fades back up,
    // so that neither cuts the wave in one sample.
    DWORD fadeFrames = 0;
    DWORD gain = 0;

    SDL_AudioDeviceID sdlDevice = 0;

    // Silent device.
    std::thread timer;
    std::condition_variable wake;
    bool stopping = false;
    // Announcements of a test's pulls still under way; waveOutClose waits for them.
    int announcing = 0;
    std::condition_variable idle;
    int64_t playedSince = 0; // clock (microseconds) when playing last (re)started
    uint64_t bytesPlayedBase = 0;
    uint64_t bytesConsumed = 0;
};
using Device = HWAVEOUT_Device;

std::mutex g_devicesMutex;
Device* g_device = nullptr; // the one open device
std::atomic<bool> g_usePulled{false};
std::atomic<bool> g_forceSilent{false};
std::atomic<void (*)(const BYTE*, DWORD)> g_playedHook{nullptr};
std::atomic<void (*)()> g_openHook{nullptr};

// How much sound the device takes at a time, in frames: the largest power of
// two that lasts at most 100 ms (1024 frames, 93 ms, at 11025 Hz). SDL's
// outputs take powers of two without conversion. The device's thread wakes
// once per piece: fewer, longer pieces wake less often, but a sound started
// now waits for the next piece, so they must stay short enough for a click
// to come as soon as it did with the handheld's three 45 ms buffers.
DWORD PeriodFrames(DWORD rate)
{
    DWORD frames = 64;
    while (frames * 2 <= rate / 10 && frames < 8192)
        frames *= 2;
    return frames;
}

Device* FromHandle(HWAVEOUT handle)
{
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    Device* device = reinterpret_cast<Device*>(handle);
    return device && device == g_device ? device : nullptr;
}

// Sends one of the device's messages to its owner. Never called with the
// device lock held: a function callback may write the next buffer at once.
void Announce(Device& device, UINT message, WAVEHDR* header)
{
    if (device.callbackThread)
        PostThreadMessageW(device.callbackThread, message, (WPARAM)&device, (LPARAM)header);
    else if (device.callbackFunction)
        device.callbackFunction(reinterpret_cast<HWAVEOUT>(&device), message, device.instance,
                                reinterpret_cast<uintptr_t>(header), 0);
}

// Takes the front buffer off the queue and marks it done. Device lock held.
WAVEHDR* FinishFront(Device& device)
{
    WAVEHDR* header = device.queue.front();
    device.queue.pop_front();
    device.offset = 0;
    header->dwFlags &= ~WHDR_INQUEUE;
    header->dwFlags |= WHDR_DONE;
    return header;
}

// Plays (copies or, with out null, drops) up to length bytes from the queue;
// returns the bytes taken. Each buffer used up is announced done with the lock
// released, so that what its owner writes back at once plays on in the same
// piece. Called with the lock held; holds it again on return.
DWORD Consume(Device& device, std::unique_lock<std::mutex>& lock, BYTE* out, DWORD length)
{
    DWORD done = 0;
    while (done < length && !device.paused && !device.queue.empty())
    {
        WAVEHDR* header = device.queue.front();
        const DWORD left = header->dwBufferLength > device.offset ? header->dwBufferLength - device.offset : 0;
        const DWORD take = std::min(left, length - done);
        if (out && take)
            std::memcpy(out + done, header->lpData + device.offset, take);
        done += take;
        device.offset += take;
        device.bytesPlayed += take;
        if (device.offset >= header->dwBufferLength)
        {
            FinishFront(device);
            lock.unlock();
            Announce(device, MM_WOM_DONE, header);
            lock.lock();
        }
    }
    return done;
}

// Copies up to length bytes of what plays next, leaving it queued.
DWORD Peek(const Device& device, BYTE* out, DWORD length)
{
    DWORD done = 0;
    DWORD offset = device.offset;
    for (const WAVEHDR* header : device.queue)
    {
        if (done >= length)
            break;
        const DWORD left = header->dwBufferLength > offset ? header->dwBufferLength - offset : 0;
        const DWORD take = std::min(left, length - done);
        std::memcpy(out + done, header->lpData + offset, take);
        done += take;
        offset = 0;
    }
    return done;
}

// Scales the frames of the piece by the level, which moves by one a frame
// towards 0 (falling) or towards the full level (rising).
void Fade(Device& device, BYTE* data, DWORD bytes, bool falling)
{
    const DWORD frameBytes = device.blockAlign;
    const bool eightBit = device.format.wBitsPerSample == 8;
    const int full = (int)device.fadeFrames;
    for (DWORD at = 0; at + frameBytes <= bytes; at += frameBytes)
    {
        if (falling && device.gain > 0)
            --device.gain;
        const int gain = (int)device.gain;
        if (gain < full)
        {
            if (eightBit)
                for (DWORD c = 0; c < frameBytes; ++c)
                    data[at + c] = (BYTE)(((int)data[at + c] - 128) * gain / full + 128);
            else
                for (DWORD c = 0; c + 2 <= frameBytes; c += 2)
                {
                    int16_t value;
                    std::memcpy(&value, data + at + c, 2);
                    value = (int16_t)(value * gain / full);
                    std::memcpy(data + at + c, &value, 2);
                }
        }
        if (!falling && device.gain < device.fadeFrames)
            ++device.gain;
    }
}

void SDLCALL AudioCallback(void* user, Uint8* stream, int length)
{
    Device& device = *static_cast<Device*>(user);
    std::unique_lock<std::mutex> lock(device.mutex);
    DWORD done = 0;
    if (device.paused)
    {
        if (device.gain > 0)
        {
            done = Peek(device, stream, (DWORD)length);
            Fade(device, stream, done, true);
            if (device.gain > 0)
                device.gain = 0; // nothing more was there to fade
        }
    }
    else
    {
        const bool rising = device.gain < device.fadeFrames;
        done = Consume(device, lock, stream, (DWORD)length);
        if (rising)
            Fade(device, stream, done, false);
    }
    lock.unlock();
    if (done < (DWORD)length)
        std::memset(stream + done, device.silence, (size_t)length - done);
    if (auto hook = g_playedHook.load())
        hook(stream, (DWORD)length);
}

// The silent device takes what is due since playing started, a device period
// at a time, and sleeps in between (with nothing queued, until a buffer is
// written). Its clock follows the virtual clock when that is on; the thread
// then polls on real time, so that it never moves the clock itself.
void SilentTimer(Device* device)
{
    pthread_setname_np(pthread_self(), "orbisk-silence");
    const auto period = std::chrono::microseconds(
        (int64_t)PeriodFrames(device->format.nSamplesPerSec) * 1000000 / device->format.nSamplesPerSec);
    std::unique_lock<std::mutex> lock(device->mutex);
    while (!device->stopping)
    {
        if (!device->paused)
        {
            const int64_t elapsed = NowMicros() - device->playedSince;
            const uint64_t due =
                device->bytesPlayedBase + (uint64_t)(elapsed > 0 ? elapsed : 0) * device->bytesPerSecond / 1000000u;
            if (due > device->bytesConsumed)
            {
                uint64_t want = due - device->bytesConsumed;
                want -= want % device->blockAlign;
                DWORD taken = Consume(*device, lock, nullptr, (DWORD)std::min<uint64_t>(want, 0x7FFFFFFF));
                // With nothing queued the clock runs on; what was not there is not owed later.
                device->bytesConsumed = taken < want ? due : device->bytesConsumed + taken;
            }
        }
        if (device->stopping)
            break;
        if (VirtualClockOn())
            device->wake.wait_for(lock, std::chrono::milliseconds(1));
        else if (device->paused || device->queue.empty())
            device->wake.wait(lock);
        else
            device->wake.wait_for(lock, period);
    }
}

void RestartClock(Device& device)
{
    device.playedSince = NowMicros();
    device.bytesPlayedBase = device.bytesConsumed;
}

bool OpenSdl(Device& device)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = (int)device.format.nSamplesPerSec;
    want.format = device.format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = (Uint8)device.format.nChannels;
    // One device period per callback: a player that writes its next buffer
    // from the done callback fills the whole piece in one wake of SDL's
    // thread.
    want.samples = (Uint16)PeriodFrames(device.format.nSamplesPerSec);
    want.callback = AudioCallback;
    want.userdata = &device;
    SDL_AudioSpec have;
    device.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    device.fadeFrames = device.format.nSamplesPerSec / 200; // 5 ms
    device.gain = device.fadeFrames;
    if (device.sdlDevice == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device.sdlDevice, 0);
    return true;
}

} // namespace

UINT waveOutGetNumDevs()
{
    return 1;
}

MMRESULT waveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, LPCWAVEFORMATEX format, uintptr_t callback,
                     uintptr_t instance, DWORD flags)
{
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (deviceId != 0 && deviceId != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    if (format->wFormatTag != WAVE_FORMAT_PCM || (format->nChannels != 1 && format->nChannels != 2) ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) || format->nSamplesPerSec < 1000 ||
        format->nSamplesPerSec > 192000)
        return WAVERR_BADFORMAT;
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!waveOut)
        return MMSYSERR_INVALPARAM;
    const DWORD callbackKind = flags & 0x00070000u;
    if (callbackKind != CALLBACK_NULL && callbackKind != CALLBACK_THREAD && callbackKind != CALLBACK_FUNCTION)
        return MMSYSERR_NOTSUPPORTED;
    if (callbackKind == CALLBACK_FUNCTION && callback == 0)
        return MMSYSERR_INVALPARAM;
    {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        if (g_device)
            return MMSYSERR_ALLOCATED;
    }
    if (auto hook = g_openHook.load())
        hook();
    auto* device = new Device;
    device->format = *format;
    device->blockAlign = (DWORD)format->nChannels * format->wBitsPerSample / 8;
    device->bytesPerSecond = format->nSamplesPerSec * device->blockAlign;
    device->silence = format->wBitsPerSample == 8 ? 0x80 : 0x00;
    device->callbackThread = callbackKind == CALLBACK_THREAD ? (DWORD)callback : 0;
    device->callbackFunction = callbackKind == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVECALLBACK>(callback) : nullptr;
    device->instance = instance;

    if (g_usePulled.load())
        device->mode = Mode::Pulled;
    else if (g_forceSilent.load() || !OpenSdl(*device))
        device->mode = Mode::Silent;
    if (device->mode == Mode::Silent)
    {
        RestartClock(*device);
        device->timer = std::thread(SilentTimer, device);
    }
    {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        g_device = device;
    }
    *waveOut = reinterpret_cast<HWAVEOUT>(device);
    Announce(*device, MM_WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT waveOut)
{
    Device* device = FromHandle(waveOut);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::unique_lock<std::mutex> lock(device->mutex);
        if (!device->queue.empty())
            return WAVERR_STILLPLAYING;
        device->stopping = true;
        // A buffer handed back by a test's pull may still be announced.
        device->idle.wait(lock, [device] { return device->announcing == 0; });
    }
    if (device->sdlDevice)
    {
        SDL_CloseAudioDevice(device->sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit(); // the last user: let SDL free what it keeps
    }
    device->wake.notify_all();
    if (device->timer.joinable())
        device->timer.join();
    {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        g_device = nullptr;
    }
    Announce(*device, MM_WOM_CLOSE, nullptr);
    delete device;
    return MMSYSERR_NOERROR;
}

namespace
{
// The open device of the handle for an operation on a header, or the error:
// a header must be whole, and hold data where it has a length.
MMRESULT DeviceForHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize, Device** device)
{
    *device = FromHandle(waveOut);
    if (!*device)
        return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

// Marks a header prepared or not; never one that is queued.
MMRESULT MarkPrepared(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize, bool prepared)
{
    Device* device = nullptr;
    if (MMRESULT result = DeviceForHeader(waveOut, header, headerSize, &device))
        return result;
    std::lock_guard<std::mutex> lock(device->mutex);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    if (prepared)
        header->dwFlags |= WHDR_PREPARED;
    else
        header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}
} // namespace

MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize)
{
    return MarkPrepared(waveOut, header, headerSize, true);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize)
{
    return MarkPrepared(waveOut, header, headerSize, false);
}

MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize)
{
    Device* device = nullptr;
    if (MMRESULT result = DeviceForHeader(waveOut, header, headerSize, &device))
        return result;
    {
        std::lock_guard<std::mutex> lock(device->mutex);
        if (!(header->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (header->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        header->dwFlags &= ~WHDR_DONE;
        header->dwFlags |= WHDR_INQUEUE;
        device->queue.push_back(header);
    }
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

namespace
{
// Holds the queue still or plays it on; playing again restarts the clock
// from where it stood.
MMRESULT SetPaused(HWAVEOUT waveOut, bool paused)
{
    Device* device = FromHandle(waveOut);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> lock(device->mutex);
        if (device->paused != paused)
        {
            device->paused = paused;
            if (!paused)
                RestartClock(*device);
        }
    }
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}
} // namespace

MMRESULT waveOutPause(HWAVEOUT waveOut)
{
    return SetPaused(waveOut, true);
}

MMRESULT waveOutRestart(HWAVEOUT waveOut)
{
    return SetPaused(waveOut, false);
}

MMRESULT waveOutReset(HWAVEOUT waveOut)
{
    Device* device = FromHandle(waveOut);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    std::vector<WAVEHDR*> finished;
    {
        std::lock_guard<std::mutex> lock(device->mutex);
        while (!device->queue.empty())
            finished.push_back(FinishFront(*device));
        RestartClock(*device);
        device->bytesPlayed = 0;
    }
    for (WAVEHDR* header : finished)
        Announce(*device, MM_WOM_DONE, header);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size)
{
    Device* device = FromHandle(waveOut);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    time->wType = TIME_BYTES;
    time->u.cb = (DWORD)device->bytesPlayed;
    return MMSYSERR_NOERROR;
}

void TestWaveOutSetOpenHook(void (*hook)())
{
    g_openHook.store(hook);
}

void TestWaveOutUsePulledDevice(bool on)
{
    g_usePulled.store(on);
}

void TestWaveOutForceSilent(bool on)
{
    g_forceSilent.store(on);
}

void TestWaveOutSetPlayedHook(void (*hook)(const BYTE* data, DWORD bytes))
{
    g_playedHook.store(hook);
}

bool TestWaveOutFinishNext(std::vector<BYTE>* data)
{
    std::unique_lock<std::mutex> devices(g_devicesMutex);
    Device* device = g_device;
    if (!device || device->mode != Mode::Pulled)
        return false;
    std::unique_lock<std::mutex> lock(device->mutex);
    if (device->paused || device->queue.empty())
        return false;
    WAVEHDR* header = device->queue.front();
    if (data)
        data->assign(reinterpret_cast<BYTE*>(header->lpData),
                     reinterpret_cast<BYTE*>(header->lpData) + header->dwBufferLength);
    device->bytesPlayed += header->dwBufferLength;
    FinishFront(*device);
    // Announced with no lock held (the owner may write again at once); the
    // device is not closed before the announcement is over.
    ++device->announcing;
    lock.unlock();
    devices.unlock();
    Announce(*device, MM_WOM_DONE, header);
    lock.lock();
    --device->announcing;
    device->idle.notify_all();
    return true;
}

size_t TestWaveOutQueued()
{
    std::lock_guard<std::mutex> devices(g_devicesMutex);
    if (!g_device)
        return 0;
    std::lock_guard<std::mutex> lock(g_device->mutex);
    return g_device->queue.size();
}

std::string TestWaveOutDeviceKind()
{
    std::lock_guard<std::mutex> devices(g_devicesMutex);
    if (!g_device)
        return "";
    switch (g_device->mode)
    {
    case Mode::Sdl:
        return "sdl";
    case Mode::Silent:
        return "silent";
    case Mode::Pulled:
        return "pulled";
    }
    return "";
}
