#include "sound/SoundDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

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
    void CloseOutput();
    void WriteNext(DWORD bytes);
    static DWORD WINAPI KeeperMain(LPVOID parameter);
    void RunKeeper();
    void KeepOutput(bool pausedLong);
    void Kick();

    CSoundSystem* m_system;
    // Guards opening and closing the output against Pause and Resume.
    std::mutex m_outputLock;
    HWAVEOUT m_waveOut = nullptr;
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
const DWORD kIdleMs = 3000;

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
    CloseOutput();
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

    std::lock_guard<std::mutex> output(m_outputLock);
    if (!OpenOutput())
        return false;
    m_keeper = CreateThread(nullptr, 0, &CWaveOutDevice::KeeperMain, this, 0, nullptr);
    if (!m_keeper)
        return false;
    Sleep(100);
    waveOutRestart(m_waveOut);
    return true;
}

// Opens the first device that takes the format, paused, with one short
// silent buffer queued: when it comes back, mixing begins.
bool CWaveOutDevice::OpenOutput()
{
    bool opened = false;
    UINT devices = waveOutGetNumDevs();
    for (UINT id = 0; id < devices && !opened; ++id)
        opened = waveOutOpen(&m_waveOut, id, &m_format, reinterpret_cast<uintptr_t>(&OnDeviceMessage),
                             reinterpret_cast<uintptr_t>(this), CALLBACK_FUNCTION) == MMSYSERR_NOERROR;
    if (!opened)
    {
        m_waveOut = nullptr;
        return false;
    }
    waveOutPause(m_waveOut);
    m_outputOpen = true;
    m_closing = false;
    Lock();
    m_asleep = false;
    m_silentFrames = 0;
    m_next = 0;
    Unlock();
    WriteNext(8);
    return true;
}

void CWaveOutDevice::CloseOutput()
{
    if (!m_waveOut)
        return;
    // Under the lock: a buffer being mixed right now is written before the
    // reset, and none after it.
    Lock();
    m_closing = true;
    Unlock();
    waveOutReset(m_waveOut);
    for (WAVEHDR& header : m_headers)
        waveOutUnprepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
    waveOutClose(m_waveOut);
    m_waveOut = nullptr;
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
    if (m_silentFrames >= m_system->GetRate() * kIdleMs / 1000)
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
    std::lock_guard<std::mutex> output(m_outputLock);
    m_paused = true;
    if (m_waveOut)
        waveOutPause(m_waveOut);
    // The keeper closes the device when the pause lasts.
    Kick();
}

void CWaveOutDevice::Resume()
{
    std::lock_guard<std::mutex> output(m_outputLock);
    m_paused = false;
    if (m_waveOut)
        waveOutRestart(m_waveOut);
    else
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
            pausedLong = !m_keeperWake.wait_for(lock, std::chrono::milliseconds(kIdleMs), woken);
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

void CWaveOutDevice::KeepOutput(bool pausedLong)
{
    std::lock_guard<std::mutex> output(m_outputLock);
    Lock();
    if (pausedLong && m_paused)
        m_asleep = true;
    bool sleep = m_waveOut && m_asleep;
    Unlock();
    if (sleep)
        CloseOutput();
    Lock();
    bool wake = !m_waveOut && !m_paused && !IsSilent(m_system);
    Unlock();
    if (wake && OpenOutput())
        waveOutRestart(m_waveOut);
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

void CSoundSystem::Device::Destroy(Device* device)
{
    delete device;
}
