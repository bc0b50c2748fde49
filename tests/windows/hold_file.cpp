// SPDX-License-Identifier: GPL-3.0-or-later
// For the file tests: holds a file open as a spreadsheet holds the table it
// shows (others may read it, nobody may write, replace or delete it), until
// its standard input ends.
//   zeva_hold_file.exe PATH
// Writes "gehalten" to standard output once it holds the file; exit status 0
// after letting go, 2 when the file could not be opened.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s: %lu\n", argv[1], GetLastError());
    return 2;
  }
  std::fputs("gehalten\n", stdout);
  std::fflush(stdout);
  char buf[64];
  DWORD n = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) {
  }
  CloseHandle(file);
  return 0;
}
