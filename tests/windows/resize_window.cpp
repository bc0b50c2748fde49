// SPDX-License-Identifier: GPL-3.0-or-later
// For the window tests: gives ZEVA's window a client area of WIDTH x HEIGHT
// pixels at the screen's top left, through SetWindowPos as the frame's own
// sizing loop does when a user drags it. The window's thread has taken the
// new size (WM_WINDOWPOSCHANGED, WM_SIZE) when SetWindowPos returns.
//   zeva_resize_window.exe WIDTH HEIGHT
// Exit status 0 when the client area has the size and place, 1 on wrong
// arguments, 2 when it has not, 3 when there was no window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zeva_resize_window.exe WIDTH HEIGHT\n");
    return 1;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "WIDTH and HEIGHT must be positive\n");
    return 1;
  }
  // In the program's own pixels: it is DPI aware too.
  SetProcessDPIAware();
  HWND window = FindWindowW(L"ZevaWindow", nullptr);
  if (!window) {
    std::fprintf(stderr, "no ZEVA window\n");
    return 3;
  }
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  if (!SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER)) {
    std::fprintf(stderr, "SetWindowPos failed: %lu\n", GetLastError());
    return 2;
  }
  RECT client{};
  POINT origin{0, 0};
  GetClientRect(window, &client);
  ClientToScreen(window, &origin);
  std::printf("client area %ld x %ld at (%ld, %ld)\n", client.right, client.bottom, origin.x, origin.y);
  return client.right == width && client.bottom == height && origin.x == 0 && origin.y == 0 ? 0 : 2;
}
