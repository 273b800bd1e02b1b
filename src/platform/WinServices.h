// The small Windows services the components call: the thread's last error code, the warning
// beep and the process error mode. There is no sound device to drive, so Beep only counts and
// remembers its calls; a conversion that beeps on every frame must not flood a terminal.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;

// Per thread, as the system keeps it.
DWORD GetLastError();
void SetLastError(DWORD code);

BOOL Beep(DWORD frequency, DWORD duration);

struct BeepRecord {
    std::size_t Count = 0;
    DWORD LastFrequency = 0;
    DWORD LastDuration = 0;
};
// Every Beep call since the start of the process (or the last reset), for tests.
BeepRecord BeepHistory();
void ResetBeepHistory();

// Sets the process error mode and returns the previous one.
UINT SetErrorMode(UINT mode);
