#include "sound/SoundDevice.h"

#include <atomic>
#include <cstring>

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
    void Lock() override { EnterCriticalSection(&m_lock); }
    void Unlock() override { LeaveCriticalSection(&m_lock); }

  private:
    CRITICAL_SECTION m_lock;
};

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

  private:
    static DWORD WINAPI ThreadMain(LPVOID parameter);
    void Run();
    void Refill(WAVEHDR* header);
    void EndThread(bool settle);

    CSoundSystem* m_system;
    HWAVEOUT m_waveOut = nullptr;
    WAVEFORMATEX m_format = {};
    WAVEHDR* m_headers = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_stoppedEvent = nullptr;
    // Set by Resume: wakes the thread held still by a pause.
    HANDLE m_resumeEvent = nullptr;
    CRITICAL_SECTION m_lock;
    bool m_lockMade = false;
    // Set by Pause; the mixing thread holds still between two buffers while
    // it is set, never while it holds the lock, and waits without a time-out
    // for the resume or the stop.
    std::atomic<bool> m_paused{false};
};

CWaveOutDevice::~CWaveOutDevice()
{
    if (m_thread)
        EndThread(true);
    if (m_waveOut)
    {
        waveOutReset(m_waveOut);
        for (int j = 0; j < SOUND_BUFFER_COUNT; ++j)
            waveOutUnprepareHeader(m_waveOut, &m_headers[j], sizeof(WAVEHDR));
        waveOutClose(m_waveOut);
    }
    delete[] m_headers;
    if (m_lockMade)
        DeleteCriticalSection(&m_lock);
}

// Lets the thread run to its end and closes its handles. A thread that never
// ran sees the stop event at once. With settle, the device is given a moment
// after the thread ends, before it is reset and closed.
void CWaveOutDevice::EndThread(bool settle)
{
    m_paused = false;
    SetEvent(m_stopEvent);
    ResumeThread(m_thread);
    WaitForSingleObject(m_stoppedEvent, INFINITE);
    if (settle)
        Sleep(100);
    CloseHandle(m_stopEvent);
    CloseHandle(m_stoppedEvent);
    CloseHandle(m_resumeEvent);
    CloseHandle(m_thread);
    m_stopEvent = m_stoppedEvent = m_resumeEvent = m_thread = nullptr;
}

bool CWaveOutDevice::Open()
{
    InitializeCriticalSection(&m_lock);
    m_lockMade = true;
    m_stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_stoppedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_resumeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_stopEvent || !m_stoppedEvent || !m_resumeEvent)
    {
        for (HANDLE event : {m_stopEvent, m_stoppedEvent, m_resumeEvent})
            if (event)
                CloseHandle(event);
        m_stopEvent = m_stoppedEvent = m_resumeEvent = nullptr;
        return false;
    }
    m_thread = CreateThread(nullptr, 0, &CWaveOutDevice::ThreadMain, this, CREATE_SUSPENDED, &m_threadId);
    if (!m_thread)
    {
        CloseHandle(m_stopEvent);
        CloseHandle(m_stoppedEvent);
        CloseHandle(m_resumeEvent);
        m_stopEvent = m_stoppedEvent = m_resumeEvent = nullptr;
        return false;
    }

    WORD channels = m_system->IsStereo() ? 2 : 1;
    WORD bits = m_system->Is16Bit() ? 16 : 8;
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = m_system->GetRate();
    m_format.wBitsPerSample = bits;
    m_format.nBlockAlign = (WORD)(channels * bits / 8);
    m_format.nAvgBytesPerSec = m_format.nSamplesPerSec * m_format.nBlockAlign;
    m_format.cbSize = 0;

    bool opened = false;
    UINT devices = waveOutGetNumDevs();
    for (UINT id = 0; id < devices && !opened; ++id)
        opened = waveOutOpen(&m_waveOut, id, &m_format, (uintptr_t)m_threadId, (uintptr_t)m_system,
                             CALLBACK_THREAD) == MMSYSERR_NOERROR;
    if (!opened)
    {
        m_waveOut = nullptr;
        EndThread(false);
        return false;
    }

    waveOutPause(m_waveOut);
    m_headers = new WAVEHDR[SOUND_BUFFER_COUNT];
    BYTE* block = MixingBlock(m_system);
    for (int j = 0; j < SOUND_BUFFER_COUNT; ++j)
    {
        WAVEHDR& header = m_headers[j];
        std::memset(&header, 0, sizeof(header));
        header.lpData = reinterpret_cast<LPSTR>(block + j * BufferSize(m_system));
        header.dwBufferLength = 8;
        waveOutPrepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
        waveOutWrite(m_waveOut, &header, sizeof(WAVEHDR));
    }

    SetThreadPriority(m_thread, THREAD_PRIORITY_HIGHEST);
    Sleep(100);
    ResumeThread(m_thread);
    waveOutRestart(m_waveOut);
    return true;
}

void CWaveOutDevice::Pause()
{
    waveOutPause(m_waveOut);
    m_paused = true;
}

void CWaveOutDevice::Resume()
{
    m_paused = false;
    SetEvent(m_resumeEvent);
    waveOutRestart(m_waveOut);
}

DWORD WINAPI CWaveOutDevice::ThreadMain(LPVOID parameter)
{
    SetThreadDescription(GetCurrentThread(), u"orbisk-mixer");
    static_cast<CWaveOutDevice*>(parameter)->Run();
    return 0;
}

void CWaveOutDevice::Run()
{
    for (;;)
    {
        if (m_paused)
        {
            // A paused thread does not poll: it sleeps until Resume or the
            // stop. The stop event is taken by this wait, so the stop ends
            // the thread here.
            HANDLE events[2] = {m_stopEvent, m_resumeEvent};
            if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
                break;
            continue;
        }
        // Work comes once per finished buffer: sleep until the device hands
        // one back or the stop is set, with no time-out to poll on.
        if (MsgWaitForMultipleObjectsEx(1, &m_stopEvent, INFINITE, QS_ALLINPUT, 0) != WAIT_OBJECT_0 + 1)
            break;
        MSG message;
        while (!m_paused && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message != MM_WOM_DONE)
                continue;
            WAVEHDR* header = reinterpret_cast<WAVEHDR*>(message.lParam);
            if (!header)
                break;
            Refill(header);
        }
    }
    SetEvent(m_stoppedEvent);
}

void CWaveOutDevice::Refill(WAVEHDR* header)
{
    BYTE* buffer = reinterpret_cast<BYTE*>(header->lpData);
    Lock();
    MixLocked(m_system, buffer, BufferSize(m_system));
    Unlock();
    waveOutUnprepareHeader(m_waveOut, header, sizeof(WAVEHDR));
    std::memset(header, 0, sizeof(WAVEHDR));
    header->dwBufferLength = BufferSize(m_system);
    header->lpData = reinterpret_cast<LPSTR>(buffer);
    waveOutPrepareHeader(m_waveOut, header, sizeof(WAVEHDR));
    waveOutWrite(m_waveOut, header, sizeof(WAVEHDR));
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
