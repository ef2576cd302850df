// main() of the test programs of the Windows build when they run under Wine.
//
// On Windows GoogleTest gives every thread that reports results a watcher
// thread, which waits for that thread to end. Run on the main thread, the
// tests leave that watcher waiting when the program exits, and Wine now and
// then dies of SIGSEGV while it stops a waiting thread at exit. So the tests
// run on a thread of their own; once it has ended, its watcher ends too, and
// main waits for every other thread before it returns.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

namespace {

DWORD WINAPI RunTests(LPVOID) { return static_cast<DWORD>(RUN_ALL_TESTS()); }

// Waits (up to a few seconds each) for the threads of this process other
// than the calling one.
void AwaitOtherThreads() {
  const DWORD self = GetCurrentThreadId();
  const DWORD process = GetCurrentProcessId();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, entry.th32ThreadID);
    if (thread != nullptr) {
      WaitForSingleObject(thread, 5000);
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  HANDLE runner = CreateThread(nullptr, 0, RunTests, nullptr, 0, nullptr);
  if (runner == nullptr) return RUN_ALL_TESTS();
  WaitForSingleObject(runner, INFINITE);
  DWORD result = 1;
  GetExitCodeThread(runner, &result);
  CloseHandle(runner);
  AwaitOtherThreads();
  return static_cast<int>(result);
}
