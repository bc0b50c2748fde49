// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA: evaluation of a marked class test.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "base/cp437.h"
#include "base/path_text.h"
#include "files/exam_file.h"
#include "shell/command_line.h"
#include "printer/printer_choice.h"
#include "shell/shell.h"
#include "app/zeva.h"
#include "launch/device_choice.h"
#include "ui/kit.h"
#include "term/terminal.h"

namespace {

// A rescue that did not go to the working folder is said once the terminal
// is restored.
void TellRescue() {
  if (!zeva::files::RescueMessage().empty())
    zeva::launch::TellUser("ZEVA: Test gerettet", zeva::base::TerminalText(zeva::files::RescueMessage()));
}

}  // namespace

int main(int argc, char** argv) {
  zeva::launch::AttachTextOutput();
  // The command line is read before the screen is taken: the help, the
  // commands on saved tests and a wrong option need no screen, and what
  // they say is plain text in the terminal. On Windows it is read in UTF-16,
  // so that a file name with umlauts arrives whole.
  const std::vector<std::string> args = zeva::launch::Utf8Arguments(argc, argv);
  std::vector<const char*> argPointers;
  for (const std::string& a : args) argPointers.push_back(a.c_str());
  const zeva::shell::CommandLine line = zeva::shell::ParseCommandLine(argPointers, std::getenv("ZEVA_DRUCKER"));
  if (const auto status = zeva::shell::RunWithoutScreen(line, stdout, stderr)) return *status;
  std::unique_ptr<zeva::printer::Printer> printer =
      line.printer ? zeva::printer::MakePrinter(*line.printer, ".") : zeva::printer::MakeDefaultPrinter(".");
  // A test opened by a double-click (or named on the command line): its
  // folder is the working folder, where its neighbours are listed and saves
  // and printouts go.
  std::filesystem::path open;
  if (!line.open.empty()) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(zeva::base::PathOfUtf8(line.open), ec);
    if (!ec) std::filesystem::current_path(path.parent_path(), ec);
    if (ec) {
      zeva::launch::TellUser("ZEVA",
                             zeva::base::TerminalText("zeva: der Ordner von " + line.open + " ist nicht zu finden"));
      return 2;
    }
    open = path.filename();
  } else if (line.documents) {
    // The Start menu's entry of an installation for all users: each user
    // works in Dokumente\ZEVA of their own, made at the first start.
    const std::filesystem::path documents = zeva::launch::DocumentsFolder();
    std::error_code ec;
    if (documents.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!ec) std::filesystem::create_directories(documents / "ZEVA", ec);
    if (!ec) std::filesystem::current_path(documents / "ZEVA", ec);
    if (ec) {
      zeva::launch::TellUser("ZEVA", zeva::base::TerminalText("zeva: der Ordner ZEVA unter den Dokumenten ist nicht "
                                                              "anzulegen oder zu \xC3\xB6" "ffnen"));
      return 2;
    }
  }
  zeva::launch::DetachTextOutput();
  std::unique_ptr<zeva::ui::Device> device;
  try {
    zeva::term::HoldEndSignals(true);  // an unsaved test is rescued first
    device = zeva::launch::OpenDevice("ZEVA");
    zeva::ui::Kit kit(*device);
    zeva::app::Zeva z(kit);
    z.SetPrinter(std::move(printer));
    zeva::shell::RunZeva(z, open);
  } catch (const zeva::ui::EndSignal& e) {
    // SIGTERM, SIGHUP (or SIGINT in the window), held back until an unsaved
    // test was rescued: the device closed, then the program ends by the
    // signal as it would have without a handler.
    device.reset();
    TellRescue();
    zeva::launch::EndBySignal(e.signal);
  } catch (const zeva::term::TerminalClosed&) {
    // The terminal went away: the unsaved test is rescued, and the end is
    // no success, for whoever waits on the program.
    device.reset();
    TellRescue();
    return 1;
  } catch (const zeva::ui::DeviceClosed&) {
    // The window was closed: the program ends as by "Beenden".
    device.reset();
    TellRescue();
  } catch (const std::exception& e) {
    device.reset();  // the terminal restored before the message
    TellRescue();
    zeva::launch::TellUser("ZEVA", zeva::base::TerminalText(std::string("zeva: ") + e.what()));
    return 1;
  }
  device.reset();
  TellRescue();
  return 0;
}
