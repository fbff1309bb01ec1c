// The system interface the program is written against: windows and messages,
// threads and synchronisation, the registry, resources, time and wave-out
// audio. On the desktop these run over SDL2, the C++ standard library and
// POSIX; only what the program calls is here, under the names it calls.
//
// Wide strings are 16-bit (char16_t). Status codes follow the system's own
// conventions: BOOL results (FALSE with GetLastError set), LONG registry
// results (ERROR_*), MMRESULT wave-out results (MMSYSERR_*).
#pragma once

#include <mutex>
#include <string>

#include "platform/wintypes.h"

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef void* LPSECURITY_ATTRIBUTES;
typedef LONG* PLONG;
typedef size_t SIZE_T;
typedef DWORD* PDWORD;
typedef void* PVOID;
typedef HANDLE* LPHANDLE;
typedef UINT MMRESULT;
typedef uint64_t ULONGLONG;
typedef int64_t LONGLONG;
typedef FILETIME* LPFILETIME;
typedef SYSTEMTIME* LPSYSTEMTIME;

// ---------------------------------------------------------------------------
// Errors

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BADKEY 1010L
#define ERROR_CANTWRITE 1013L
#define ERROR_TIMEOUT 1460L

DWORD GetLastError();
void SetLastError(DWORD error);

// ---------------------------------------------------------------------------
// Handles, threads and synchronisation

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u

// Levels 0 (highest) .. 7 (lowest); 3 is normal. Level 1 is "above normal".
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// A thread starts running routine(parameter) at once, or, with CREATE_SUSPENDED,
// on the first ResumeThread that brings its suspend count to 0. The handle is
// signalled when the thread ends; CloseHandle lets it go (the thread runs on).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Returns the previous suspend count, or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE thread);
// Raises the thread's suspend count. A thread is never stopped from outside at
// an arbitrary point: it holds still at its next wait, sleep or message peek
// until the count is back to 0. Returns the previous count, (DWORD)-1 on error.
DWORD SuspendThread(HANDLE thread);
// Best effort: always succeeds for a valid thread handle, whatever the system
// grants.
BOOL SetThreadPriority(HANDLE thread, int priority);
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
// Names the calling thread for debuggers and profilers (the system keeps the
// first 15 bytes). Only GetCurrentThread() is accepted; E_FAIL otherwise.
HRESULT SetThreadDescription(HANDLE thread, LPCWSTR name);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
BOOL CloseHandle(HANDLE object);

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3
BOOL EventModify(HANDLE event, DWORD action);

// Threads and events can be waited on. An auto-reset event releases one waiter
// and clears itself.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

// Sleeps at least the given time (on the virtual clock of the test controls:
// advances it at once). Sleep(0) yields.
void Sleep(DWORD milliseconds);

// A recursive lock. The object lives in place; Initialize/Delete mark its life.
struct CRITICAL_SECTION
{
    std::recursive_mutex mutex;
    CRITICAL_SECTION() = default;
    CRITICAL_SECTION(const CRITICAL_SECTION&) = delete;
    CRITICAL_SECTION& operator=(const CRITICAL_SECTION&) = delete;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---------------------------------------------------------------------------
// Windows and messages

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_MOUSEWHEEL 0x020A
#define WM_INPUT_DEVICE_CHANGE 0x00FE
#define WM_USER 0x0400
#define WM_APP 0x8000

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Wave-out messages posted to the callback thread (lParam = the WAVEHDR*).
#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD

#define MK_LBUTTON 0x0001

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_EX_TOPMOST 0x00000008u

#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Wake masks of MsgWaitForMultipleObjectsEx (0x7F or QS_ALLINPUT: any message).
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_ALLINPUT 0x04FF
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
#define MWMO_INPUTAVAILABLE 0x0004

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define IDOK 1

// The shell's full-screen flags. On the desktop there is no task bar, input
// panel or start icon to hide; the call accepts them and succeeds.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// Virtual keys (letters and digits are their upper-case ASCII codes).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F11 0x7A
#define VK_ADD 0x6B       // + on the keypad
#define VK_SUBTRACT 0x6D  // - on the keypad
#define VK_OEM_PLUS 0xBB  // the = / + key
#define VK_OEM_MINUS 0xBD // the - key
// Ctrl+V: the desktop's clipboard was read when it was pressed, and its text
// waits for PlatformTakePastedText.
#define VK_PASTE_TEXT 0x88

// A game controller's buttons come as key messages of their own codes; its
// directions (the D-pad and the left stick) repeat while held, as the
// desktop's keys do.
#define VK_GAMEPAD_A 0xC3
#define VK_GAMEPAD_B 0xC4
#define VK_GAMEPAD_X 0xC5
#define VK_GAMEPAD_Y 0xC6
#define VK_GAMEPAD_RIGHT_SHOULDER 0xC7
#define VK_GAMEPAD_LEFT_SHOULDER 0xC8
#define VK_GAMEPAD_LEFT_TRIGGER 0xC9
#define VK_GAMEPAD_RIGHT_TRIGGER 0xCA
#define VK_GAMEPAD_DPAD_UP 0xCB
#define VK_GAMEPAD_DPAD_DOWN 0xCC
#define VK_GAMEPAD_DPAD_LEFT 0xCD
#define VK_GAMEPAD_DPAD_RIGHT 0xCE
#define VK_GAMEPAD_MENU 0xCF
#define VK_GAMEPAD_VIEW 0xD0
#define VK_GAMEPAD_LEFT_THUMBSTICK_BUTTON 0xD1
#define VK_GAMEPAD_RIGHT_THUMBSTICK_BUTTON 0xD2
#define VK_GAMEPAD_LEFT_THUMBSTICK_UP 0xD3
#define VK_GAMEPAD_LEFT_THUMBSTICK_DOWN 0xD4
#define VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT 0xD5
#define VK_GAMEPAD_LEFT_THUMBSTICK_LEFT 0xD6
#define IS_GAMEPAD_KEY(vk) ((vk) >= VK_GAMEPAD_A && (vk) <= VK_GAMEPAD_LEFT_THUMBSTICK_LEFT)

// WM_INPUT_DEVICE_CHANGE: a game controller came (wParam GIDC_ARRIVAL) or
// went (GIDC_REMOVAL); lParam tells them apart.
#define GIDC_ARRIVAL 1
#define GIDC_REMOVAL 2

// Bit 30 of a key message's lParam: the key was already down (auto-repeat).
#define KF_REPEAT_BIT (1L << 30)

// WM_CHAR: wParam is one UTF-16 code unit of text the user typed (a character
// outside the basic plane comes as two messages, its surrogates in order).
// It comes from the desktop's text input (keyboard layout, dead keys,
// compose), only while text input is on (PlatformTextInput).
//
// WM_MOUSEWHEEL: the high word of wParam is the signed distance turned, in
// multiples of WHEEL_DELTA per notch, positive away from the user; lParam is
// the pointer's position in window pixels, as for the button messages.
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))

// Turns the desktop's text input (WM_CHAR) on or off for the one window; off
// when the window is created, so that an input method never stands between
// the keys and a screen that does not take text. Safe from any thread.
void PlatformTextInput(BOOL on);

// A short rumble on every game controller that has one: strength 0..65535
// of the low (heavy) and high (light) motors, for ms milliseconds. Safe from
// any thread; nothing where no pad can rumble.
void PlatformPadRumble(WORD low, WORD high, DWORD ms);

// The desktop's clipboard. Setting it hands the text to the window thread
// and returns at once; the text stays the clipboard's while the program runs
// (desktops with a clipboard manager keep it after). Safe from any thread.
void PlatformSetClipboardText(const std::string& utf8);
// The text the clipboard held at the last Ctrl+V (VK_PASTE_TEXT), once;
// false when none waits.
bool PlatformTakePastedText(std::string* utf8);

// A file of the player's own under $XDG_DATA_HOME/orbisk/<folder>/ (else
// ~/.local/share/orbisk/<folder>/), the folders made as needed, written
// whole under a temporary name and renamed over name. name is a plain file
// name (no slash, not hidden). FALSE when it cannot be written; *path is
// where it is (or would be).
BOOL PlatformSaveUserFile(const char* folder, const std::string& name, const std::string& text, std::string* path);

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef WORD ATOM;

struct WNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct CREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTW* LPCREATESTRUCTW;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates the program's one window (a second while one exists fails). The
// window is resizable; its first size is 240 x 320 times the largest whole
// scale that fits the desktop with room to spare. WM_CREATE is sent to the
// window procedure before this returns (its lParam points to the
// CREATESTRUCTW, whose lpCreateParams is param); a result of -1 fails the
// creation. The thread that calls this becomes the window thread: SDL's video,
// renderer and events stay on it. The first window of the user also takes the
// single-instance lock (see FindWindowW).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// The desktop's reason (UTF-8) why the last CreateWindowExW found no desktop
// or made no window, such as a display that cannot be opened; "" when the
// last one succeeded or none was tried.
std::string GetWindowFailureReason();
// Sends WM_DESTROY, then closes the window and lets the single-instance lock go.
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
// Whether the desktop has minimised the window (as far as it has said so).
BOOL IsIconic(HWND window);
BOOL UpdateWindow(HWND window);
// The keyboard focus follows the user's choice of window: nothing changes.
// Returns the window when it has the focus.
HWND SetFocus(HWND window);
// Raises the window. Never takes the focus away from another program beyond
// what the desktop allows a raise to do. The handle's lowest bit (owned windows
// too) is accepted. On the handle of a window in another process found
// through FindWindowW, sends that process a request to raise its window.
BOOL SetForegroundWindow(HWND window);
// Finds a window by class name and title (either may be null: any). Looks
// first in this process, then asks a running first instance of the same user
// through its local socket; such a window is a proxy handle good for
// SetForegroundWindow only.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
BOOL IsWindow(HWND window);

// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE; other
// messages do nothing and return 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once (on the calling thread).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the thread that owns the window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT (wParam = exitCode) for the calling thread.
void PostQuitMessage(int exitCode);
// Any thread that has called a platform function has a queue; FALSE with
// ERROR_INVALID_THREAD_ID for an unknown id.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// On the window thread these also take the desktop's input first and turn it
// into window messages. window filters (null: all of this thread); the range
// filters when either end is not 0.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; FALSE when it is WM_QUIT, -1 on error.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
// Waits until one of the handles is signalled (WAIT_OBJECT_0 + index), a
// message or desktop input arrives for the calling thread (WAIT_OBJECT_0 +
// count), or the time runs out (WAIT_TIMEOUT). A real wait, not a spin.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

// With a window: a desktop message box (blocks until closed). Without one, or
// when no desktop is there: one line on standard error. Returns IDOK.
int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT type);
// The desktop's size in pixels (of the display the window is on).
int GetSystemMetrics(int index);
// An icon resource (type "ICON": a 32-bit BMP image) of the instance. The first
// window created with a class that holds an icon shows it.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL SHFullScreen(HWND window, DWORD state);

// ---------------------------------------------------------------------------
// Presentation of the 240 x 320 picture (used by the graphics library)

// Hands a finished frame to the window thread: width x height pixels of
// 0x00RRGGBB, rows pitchBytes apart (a whole number of pixels). What differs
// from the last frame handed is copied at once, and only that is drawn; a
// newer frame replaces one not shown yet, and a frame like the last is not
// shown again. Safe from any thread. FALSE when there is no window (the frame
// is kept as the last one) or the size is not the picture's (240 x 320).
BOOL PlatformPresentFrame(HWND window, const DWORD* pixels, LONG width, LONG height, LONG pitchBytes);
// The same when the caller knows what it changed: outside the count
// rectangles (picture pixels, right and bottom exclusive; cut to the picture)
// the frame is the one handed last time. count 0 means nothing changed and
// costs nothing; changed null means not known, as PlatformPresentFrame. After
// a frame that went to no window or another window, or before any, the whole
// frame counts as changed.
BOOL PlatformPresentFrameRects(HWND window, const DWORD* pixels, LONG width, LONG height, LONG pitchBytes,
                               const RECT* changed, UINT count);

// How the picture sits in the window right now: a window pixel (x, y) shows
// picture pixel ((x - offsetX) / scale, (y - offsetY) / scale). scale >= 1.
struct PLATFORM_VIEWPORT
{
    LONG scale;
    LONG offsetX;
    LONG offsetY;
};
BOOL PlatformGetViewport(HWND window, PLATFORM_VIEWPORT* viewport);

// The steady clock in microseconds (the virtual clock when the test controls
// run it) and a sleep on it: the frame timer paces frames with these.
int64_t PlatformSteadyMicroseconds();
void PlatformSleepMicroseconds(int64_t microseconds);

// ---------------------------------------------------------------------------
// Registry

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
typedef DWORD REGSAM;

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Limits: a key name (one path component) up to 255 characters, a value name
// up to 16383, a value's data up to 1 MB. Larger requests are refused with
// ERROR_INVALID_PARAMETER.
#define REG_MAX_KEY_NAME 255
#define REG_MAX_VALUE_NAME 16383
#define REG_MAX_DATA (1024u * 1024u)

// Only HKEY_CURRENT_USER is kept (in one text file; see the registry source).
// Key paths are separated by backslashes; names compare without regard to case.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, HKEY* result, LPDWORD disposition);
// Closing a key whose tree changed saves the file.
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);
LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                      LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                      LPFILETIME lastWriteTime);
// Subkeys and values enumerate by index in creation order. nameLength: in,
// the buffer's size in characters; out, the name's length without the zero.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classLength, LPFILETIME lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataLength);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataLength);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataLength);
// Deletes the subkey with everything below it. Keys of it that are still open
// fail every use with ERROR_KEY_DELETED until they are closed.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);

// ---------------------------------------------------------------------------
// Resources (embedded in the executable at build time)

// The program's own module. Any instance handle addresses the same table.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// type: a name such as u"GIF" or an integer resource; name: MAKEINTRESOURCEW(id).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
// Copies at most bufferMax - 1 characters of the string and a terminating
// zero; returns the characters copied, 0 when the id is missing. bufferMax 0
// stores a read-only pointer to the text in *buffer and returns its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
// The executable's path (UTF-16), truncated to size - 1 characters plus zero.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// ---------------------------------------------------------------------------
// Text

#define CP_UTF8 65001
// UTF-16 to UTF-8 (the only code page here; unpaired surrogates become
// U+FFFD). wideLength -1 means zero-terminated, and the terminator is then
// converted and counted too. bytesMax 0 returns the bytes needed; a buffer
// that is too small gives 0 and ERROR_INSUFFICIENT_BUFFER.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int bytesMax,
                        LPCSTR defaultChar, BOOL* usedDefault);

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
// Compares two texts by their 16-bit characters (-1: zero-terminated); with
// ignoreCase, letters compare as the registry compares names, whatever their
// case. 0 with ERROR_INVALID_PARAMETER for a null text.
int CompareStringOrdinal(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, BOOL ignoreCase);

// ---------------------------------------------------------------------------
// Time

// Milliseconds since an arbitrary start, 32 bits: monotonic, wraps after 49.7
// days.
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
// File times count 100 ns units since 1 January 1601 (proleptic Gregorian).
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);

// ---------------------------------------------------------------------------
// Wave-out audio

struct HWAVEOUT__;
typedef HWAVEOUT__* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;

#define WAVE_FORMAT_PCM 1
#define WAVE_MAPPER ((UINT)-1)
#define WAVE_FORMAT_QUERY 0x0001u
#define CALLBACK_NULL 0x00000000u
#define CALLBACK_WINDOW 0x00010000u
#define CALLBACK_THREAD 0x00020000u
#define CALLBACK_FUNCTION 0x00030000u
#define CALLBACK_EVENT 0x00050000u

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34

#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_BEGINLOOP 0x00000004u
#define WHDR_ENDLOOP 0x00000008u
#define WHDR_INQUEUE 0x00000010u

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

struct WAVEHDR
{
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    uintptr_t dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    uintptr_t reserved;
};
typedef WAVEHDR* LPWAVEHDR;

// The messages of a device, posted to a thread or passed to a function.
#define WOM_OPEN MM_WOM_OPEN
#define WOM_CLOSE MM_WOM_CLOSE
#define WOM_DONE MM_WOM_DONE
typedef void(CALLBACK* LPWAVECALLBACK)(HWAVEOUT waveOut, UINT message, uintptr_t instance, uintptr_t param1,
                                       uintptr_t param2);

// 1 (the desktop's default output, or the silent device when there is none).
UINT waveOutGetNumDevs();
// PCM, 8 (unsigned) or 16 bit (signed little-endian), 1 or 2 channels, 1000 to
// 192000 Hz. callback: a thread id with CALLBACK_THREAD (MM_WOM_OPEN, _DONE and
// _CLOSE are posted to it, lParam the header for _DONE); an LPWAVECALLBACK
// with CALLBACK_FUNCTION (called with instance, param1 the header for
// WOM_DONE, on the thread that plays the buffer, with no lock of the device
// held: it may write the next buffer, which then plays on without a gap);
// or CALLBACK_NULL. WAVE_FORMAT_QUERY only checks the format. The device
// starts playing.
MMRESULT waveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, LPCWAVEFORMATEX format, uintptr_t callback,
                     uintptr_t instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT waveOut);
MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize);
// Queues a prepared buffer; buffers play in the order written.
MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutPause(HWAVEOUT waveOut);
MMRESULT waveOutRestart(HWAVEOUT waveOut);
// Stops playing and marks every queued buffer done (each posted as MM_WOM_DONE).
MMRESULT waveOutReset(HWAVEOUT waveOut);

#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004
struct MMTIME
{
    UINT wType;
    union
    {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};
typedef MMTIME* LPMMTIME;
// How much of the written sound has played since the open or the last
// reset, in bytes (TIME_BYTES; any other kind asked for is answered in
// bytes too, with wType saying so).
MMRESULT waveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size);
