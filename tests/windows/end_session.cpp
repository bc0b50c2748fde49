// SPDX-License-Identifier: GPL-3.0-or-later
// For the window tests: ends the session for ZEVA's window as harshly as
// Windows may. WM_QUERYENDSESSION and WM_ENDSESSION are queued at once, so
// the program finds WM_ENDSESSION waiting the moment it has answered the
// query, and its process is ended the moment it answers WM_ENDSESSION.
//   zeva_end_session.exe
// Exit status 0 when the program agreed to end, 2 when it refused, 3 when
// there was no window to end.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT gQuery = -1;  // the answer to WM_QUERYENDSESSION; -1: none came

void CALLBACK OnQuery(HWND, UINT, ULONG_PTR, LRESULT result) { gQuery = result; }

}  // namespace

int main() {
  HWND window = FindWindowW(L"ZevaWindow", nullptr);
  DWORD pid = 0;
  if (window) GetWindowThreadProcessId(window, &pid);
  HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : nullptr;
  if (!process) {
    std::fprintf(stderr, "no ZEVA window\n");
    return 3;
  }
  SendMessageCallbackW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, OnQuery, 0);
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  TerminateProcess(process, 99);
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
  // The answer to the query comes as a message to this thread.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  std::printf("WM_QUERYENDSESSION answered %lld; WM_ENDSESSION answered %s\n", static_cast<long long>(gQuery),
              running ? "while the program still ran: it was ended" : "once the program had ended");
  return gQuery == 0 ? 2 : 0;
}
