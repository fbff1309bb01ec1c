#include "sound/SoundDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/windows.h"

namespace
{
// Without a device the sound system only needs its lock: the caller mixes.
class CLockOnlyDevice : public CSoundSystem::Device
{
  public:
    CLockOnlyDevice() { InitializeCriticalSection(&m_lock); }
    ~CLockOnlyDevice() override { DeleteCriticalSection(&m_lock); }
    void Pause() override {}
    void Resume() override {}
    void Started() override {}
    void Lock() override { EnterCriticalSection(&m_lock); }
    void Unlock() override { LeaveCriticalSection(&m_lock); }

  private:
    CRITICAL_SECTION m_lock;
};

// The sound system on a wave-out device. The device's done message comes to
// a function on the thread that plays the sound, which mixes the next buffer
// of the ring there and writes it at once: one buffer is queued at a time, so
// a sound started now is heard from the device's next piece on, and the only
// thread that wakes while sound plays is the device's own.
//
// After a few seconds in which nothing was heard (every voice stopped, or the
// output paused) the keeper thread closes the device, so that a quiet game
// wakes nobody; the next sound opens it again and is heard whole, from its
// first sample.
class CWaveOutDevice : public CSoundSystem::Device
{
  public:
    explicit CWaveOutDevice(CSoundSystem* system) : m_system(system) {}
    ~CWaveOutDevice() override;

    bool Open();
    void Pause() override;
    void Resume() override;
    void Lock() override { EnterCriticalSection(&m_lock); }
    void Unlock() override { LeaveCriticalSection(&m_lock); }
    void Started() override;

  private:
    static void CALLBACK OnDeviceMessage(HWAVEOUT waveOut, UINT message, uintptr_t instance, uintptr_t param1,
                                         uintptr_t param2);
    void OnDone();
    bool OpenOutput();
    void CloseOutput(bool keepUnheard);
    void WriteNext(DWORD bytes);
    void FadeIn(BYTE* data, DWORD bytes);
    static DWORD WINAPI KeeperMain(LPVOID parameter);
    void RunKeeper();
    void KeepOutput(bool pausedLong);
    void Kick();

    CSoundSystem* m_system;
    // Orders Pause and Resume with the keeper's opening and closing; held
    // only for the pause state and a pause or restart of the device, never
    // through an open or a close, so the game thread never waits for one.
    std::mutex m_stateLock;
    std::atomic<HWAVEOUT> m_waveOut{nullptr};
    // Bytes written since the output opened; the sound that was written and
    // not heard when a lasting pause closed it, played first when it opens
    // again.
    uint64_t m_written = 0;
    int m_writes = 0;
    std::vector<BYTE> m_unheard;
    WAVEFORMATEX m_format = {};
    WAVEHDR m_headers[SOUND_BUFFER_COUNT] = {};
    int m_next = 0; // the header written next
    // Set while the output is being closed: buffers that come back are not
    // written again.
    std::atomic<bool> m_closing{false};
    // Under the mixing lock: the output is closed (or about to be) for
    // silence; a sound that starts asks the keeper to open it again.
    bool m_asleep = false;
    DWORD m_silentFrames = 0;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_outputOpen{false};
    // The keeper thread and what wakes it. Its waits run on the real clock:
    // the test controls' virtual clock moves only with the program's own
    // waits.
    HANDLE m_keeper = nullptr;
    std::mutex m_keeperMutex;
    std::condition_variable m_keeperWake;
    bool m_kicked = false;
    bool m_stop = false;
    CRITICAL_SECTION m_lock;
    bool m_lockMade = false;
};

// Silence this long, in milliseconds, closes the device.
std::atomic<DWORD> g_idleMs{3000};

CWaveOutDevice::~CWaveOutDevice()
{
    if (m_keeper)
    {
        {
            std::lock_guard<std::mutex> lock(m_keeperMutex);
            m_stop = true;
        }
        m_keeperWake.notify_one();
        WaitForSingleObject(m_keeper, INFINITE);
        CloseHandle(m_keeper);
    }
    CloseOutput(false);
    if (m_lockMade)
        DeleteCriticalSection(&m_lock);
}

bool CWaveOutDevice::Open()
{
    InitializeCriticalSection(&m_lock);
    m_lockMade = true;

    WORD channels = m_system->IsStereo() ? 2 : 1;
    WORD bits = m_system->Is16Bit() ? 16 : 8;
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = m_system->GetRate();
    m_format.wBitsPerSample = bits;
    m_format.nBlockAlign = (WORD)(channels * bits / 8);
    m_format.nAvgBytesPerSec = m_format.nSamplesPerSec * m_format.nBlockAlign;
    m_format.cbSize = 0;
    BYTE* block = MixingBlock(m_system);
    for (int j = 0; j < SOUND_BUFFER_COUNT; ++j)
        m_headers[j].lpData = reinterpret_cast<LPSTR>(block + j * BufferSize(m_system));

    if (!OpenOutput())
        return false;
    m_keeper = CreateThread(nullptr, 0, &CWaveOutDevice::KeeperMain, this, 0, nullptr);
    if (!m_keeper)
        return false;
    Sleep(100);
    std::lock_guard<std::mutex> state(m_stateLock);
    if (!m_paused)
        waveOutRestart(m_waveOut);
    return true;
}

// Opens the first device that takes the format, paused. What a lasting
// pause left unheard is queued first; otherwise one short silent buffer:
// when it comes back, mixing begins. The caller restarts the device.
bool CWaveOutDevice::OpenOutput()
{
    bool opened = false;
    HWAVEOUT waveOut = nullptr;
    UINT devices = waveOutGetNumDevs();
    for (UINT id = 0; id < devices && !opened; ++id)
        opened = waveOutOpen(&waveOut, id, &m_format, reinterpret_cast<uintptr_t>(&OnDeviceMessage),
                             reinterpret_cast<uintptr_t>(this), CALLBACK_FUNCTION) == MMSYSERR_NOERROR;
    if (!opened)
        return false;
    waveOutPause(waveOut);
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_waveOut = waveOut;
    }
    m_outputOpen = true;
    m_closing = false;
    Lock();
    m_asleep = false;
    m_silentFrames = 0;
    m_next = 0;
    m_written = 0;
    m_writes = 0;
    const DWORD size = BufferSize(m_system);
    if (m_unheard.empty())
    {
        std::memset(m_headers[0].lpData, m_system->Is16Bit() ? 0 : 0x80, 8);
        WriteNext(8);
    }
    else
    {
        // It was cut off where the pause began: it comes back fading in.
        FadeIn(m_unheard.data(), (DWORD)m_unheard.size());
        for (size_t at = 0; at < m_unheard.size() && m_next < SOUND_BUFFER_COUNT - 1; at += size)
        {
            const DWORD bytes = (DWORD)std::min<size_t>(size, m_unheard.size() - at);
            std::memcpy(m_headers[m_next].lpData, m_unheard.data() + at, bytes);
            WriteNext(bytes);
        }
        m_unheard.clear();
    }
    Unlock();
    return true;
}

void CWaveOutDevice::FadeIn(BYTE* data, DWORD bytes)
{
    const DWORD frameBytes = m_system->GetBytesPerFrame();
    const int frames = (int)(m_system->GetRate() / 200); // 5 ms
    const bool sixteen = m_system->Is16Bit();
    for (int f = 0; f < frames && (DWORD)(f + 1) * frameBytes <= bytes; ++f)
        for (DWORD at = f * frameBytes; at < (DWORD)(f + 1) * frameBytes; at += sixteen ? 2 : 1)
        {
            if (sixteen)
            {
                int16_t value;
                std::memcpy(&value, data + at, 2);
                value = (int16_t)(value * f / frames);
                std::memcpy(data + at, &value, 2);
            }
            else
            {
                data[at] = (BYTE)(((int)data[at] - 128) * f / frames + 128);
            }
        }
}

// Closes the output. With keepUnheard (a lasting pause) the part of the
// written sound that has not played is kept, so that the music goes on
// from exactly where it stopped.
void CWaveOutDevice::CloseOutput(bool keepUnheard)
{
    HWAVEOUT waveOut = m_waveOut;
    if (!waveOut)
        return;
    // Under the lock: a buffer being mixed right now is written before the
    // reset, and none after it.
    Lock();
    m_closing = true;
    Unlock();
    // Pause and Resume reach the output through m_waveOut under the state
    // lock: once it is cleared, none of them touches the output being closed.
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_waveOut = nullptr;
    }
    m_unheard.clear();
    if (keepUnheard)
    {
        waveOutPause(waveOut);
        MMTIME played = {};
        played.wType = TIME_BYTES;
        if (waveOutGetPosition(waveOut, &played, sizeof(played)) == MMSYSERR_NOERROR && m_written > played.u.cb)
        {
            // The most recent writes, oldest first, hold what is left.
            uint64_t left = m_written - played.u.cb;
            std::vector<BYTE> recent;
            for (int k = std::min(m_writes, SOUND_BUFFER_COUNT); k >= 1; --k)
            {
                const WAVEHDR& header = m_headers[(m_next + SOUND_BUFFER_COUNT - k) % SOUND_BUFFER_COUNT];
                recent.insert(recent.end(), header.lpData, header.lpData + header.dwBufferLength);
            }
            if (left > recent.size())
                left = recent.size();
            m_unheard.assign(recent.end() - (ptrdiff_t)left, recent.end());
        }
    }
    waveOutReset(waveOut);
    for (WAVEHDR& header : m_headers)
        waveOutUnprepareHeader(waveOut, &header, sizeof(WAVEHDR));
    waveOutClose(waveOut);
    m_outputOpen = false;
}

// Queues the next header of the ring with bytes of the mixing block.
void CWaveOutDevice::WriteNext(DWORD bytes)
{
    WAVEHDR& header = m_headers[m_next];
    m_next = (m_next + 1) % SOUND_BUFFER_COUNT;
    LPSTR data = header.lpData;
    waveOutUnprepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
    std::memset(&header, 0, sizeof(WAVEHDR));
    header.dwBufferLength = bytes;
    header.lpData = data;
    waveOutPrepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
    waveOutWrite(m_waveOut, &header, sizeof(WAVEHDR));
    m_written += bytes;
    ++m_writes;
}

void CALLBACK CWaveOutDevice::OnDeviceMessage(HWAVEOUT, UINT message, uintptr_t instance, uintptr_t, uintptr_t)
{
    if (message == WOM_DONE)
        reinterpret_cast<CWaveOutDevice*>(instance)->OnDone();
}

// A buffer has played: mix the next one of the ring and queue it. Runs on
// the thread that plays the sound, while the device waits for more.
void CWaveOutDevice::OnDone()
{
    const DWORD bytes = BufferSize(m_system);
    Lock();
    if (m_asleep || m_closing)
    {
        Unlock();
        return;
    }
    // A buffer is quiet when no voice plays as it is mixed (an effect that
    // starts and ends inside it has been heard).
    const bool quiet = IsSilent(m_system);
    MixLocked(m_system, reinterpret_cast<BYTE*>(m_headers[m_next].lpData), bytes);
    m_silentFrames = quiet ? m_silentFrames + bytes / m_system->GetBytesPerFrame() : 0;
    if (m_silentFrames >= m_system->GetRate() * g_idleMs.load() / 1000)
    {
        // Long enough quiet: no more buffers; the keeper closes the device
        // (and opens it again at once should a sound have started).
        m_asleep = true;
        Unlock();
        Kick();
        return;
    }
    WriteNext(bytes);
    Unlock();
}

// A voice has started (the caller holds the mixing lock): a sleeping device
// is opened again.
void CWaveOutDevice::Started()
{
    if (m_asleep)
        Kick();
}

void CWaveOutDevice::Kick()
{
    {
        std::lock_guard<std::mutex> lock(m_keeperMutex);
        m_kicked = true;
    }
    m_keeperWake.notify_one();
}

void CWaveOutDevice::Pause()
{
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_paused = true;
        if (HWAVEOUT waveOut = m_waveOut)
            waveOutPause(waveOut);
    }
    // The keeper closes the device when the pause lasts.
    Kick();
}

void CWaveOutDevice::Resume()
{
    bool closed;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_paused = false;
        HWAVEOUT waveOut = m_waveOut;
        closed = !waveOut;
        if (waveOut)
            waveOutRestart(waveOut);
    }
    if (closed)
        Kick();
}

DWORD WINAPI CWaveOutDevice::KeeperMain(LPVOID parameter)
{
    SetThreadDescription(GetCurrentThread(), u"orbisk-sound");
    static_cast<CWaveOutDevice*>(parameter)->RunKeeper();
    return 0;
}

// Sleeps until there is something to do: close the device after silence or
// a lasting pause, open it again for the next sound.
void CWaveOutDevice::RunKeeper()
{
    std::unique_lock<std::mutex> lock(m_keeperMutex);
    for (;;)
    {
        auto woken = [this] { return m_kicked || m_stop; };
        bool pausedLong = false;
        if (m_paused && m_outputOpen)
            pausedLong = !m_keeperWake.wait_for(lock, std::chrono::milliseconds(g_idleMs.load()), woken);
        else
            m_keeperWake.wait(lock, woken);
        if (m_stop)
            break;
        m_kicked = false;
        lock.unlock();
        KeepOutput(pausedLong);
        lock.lock();
    }
}

// Runs on the keeper thread only, the one thread that opens and closes the
// output once the device exists.
void CWaveOutDevice::KeepOutput(bool pausedLong)
{
    Lock();
    const bool forPause = pausedLong && m_paused;
    if (forPause)
        m_asleep = true;
    bool sleep = m_waveOut && m_asleep;
    Unlock();
    if (sleep)
        CloseOutput(forPause);
    Lock();
    bool wake = !m_waveOut && !m_paused && !IsSilent(m_system);
    Unlock();
    if (wake && OpenOutput())
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (!m_paused)
            waveOutRestart(m_waveOut);
    }
}
} // namespace

CSoundSystem::Device* CSoundSystem::Device::Create(CSoundSystem* system, bool withoutDevice)
{
    if (withoutDevice)
        return new CLockOnlyDevice;
    CWaveOutDevice* device = new CWaveOutDevice(system);
    if (!device->Open())
    {
        delete device;
        return nullptr;
    }
    return device;
}

void CSoundSystem::SetQuietCloseDelay(DWORD milliseconds)
{
    g_idleMs = milliseconds;
}

void CSoundSystem::Device::Destroy(Device* device)
{
    delete device;
}
