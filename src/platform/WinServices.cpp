/*
 * Keeps the last error code per thread and records Beep calls under a mutex instead of sounding
 * anything. The process error mode is held in an atomic, so SetErrorMode swaps in the new value
 * and returns the old one.
 */
#include "platform/WinServices.h"

#include <atomic>
#include <mutex>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

std::mutex beepMutex;
BeepRecord beeps;

std::atomic<UINT> errorMode{0};

}  // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD code) {
    lastError = code;
}

BOOL Beep(DWORD frequency, DWORD duration) {
    std::lock_guard lock(beepMutex);
    ++beeps.Count;
    beeps.LastFrequency = frequency;
    beeps.LastDuration = duration;
    return 1;
}

BeepRecord BeepHistory() {
    std::lock_guard lock(beepMutex);
    return beeps;
}

void ResetBeepHistory() {
    std::lock_guard lock(beepMutex);
    beeps = BeepRecord{};
}

UINT SetErrorMode(UINT mode) {
    return errorMode.exchange(mode);
}
