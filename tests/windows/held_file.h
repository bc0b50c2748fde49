// SPDX-License-Identifier: GPL-3.0-or-later
// For the Windows tests: another process (zeva_hold_file.exe) that holds a
// file open as a spreadsheet holds its table, or as Windows holds a running
// program's file.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace zeva::testing {

// Another process that holds a file open as a spreadsheet does (reading
// allowed, nothing else) until it is let go or the test ends.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &in_, &inherit, 0) || !CreatePipe(&out_, &childOut, &inherit, 0)) return;
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = L"\"" + (std::filesystem::path(ZEVA_BUILD_DIR) / "zeva_hold_file.exe").wstring() + L"\" \"" +
                        std::filesystem::absolute(path).wstring() + L"\"";
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
      process_ = pi.hProcess;
      CloseHandle(pi.hThread);
    }
    CloseHandle(childIn);
    CloseHandle(childOut);
    // It says so once it holds the file.
    char buf[16] = {};
    DWORD n = 0;
    held_ = process_ && ReadFile(out_, buf, 8, &n, nullptr) && std::string(buf, n) == "gehalten";
  }
  ~HeldFile() { LetGo(); }
  bool held() const { return held_; }
  // Ends the hold and waits for the process.
  void LetGo() {
    if (in_) CloseHandle(in_);
    in_ = nullptr;
    if (process_) {
      WaitForSingleObject(process_, 30000);
      CloseHandle(process_);
    }
    process_ = nullptr;
    if (out_) CloseHandle(out_);
    out_ = nullptr;
  }

 private:
  HANDLE in_ = nullptr, out_ = nullptr, process_ = nullptr;
  bool held_ = false;
};

}  // namespace zeva::testing
