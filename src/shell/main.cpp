// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA: evaluation of a marked class test.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <string>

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
  if (!zeva::files::RescueMessage().empty()) zeva::shell::Say(stderr, zeva::files::RescueMessage() + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is read before the screen is taken: the help, the
  // commands on saved tests and a wrong option need no screen, and what
  // they say is plain text in the terminal.
  const zeva::shell::CommandLine line = zeva::shell::ParseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1)), std::getenv("ZEVA_DRUCKER"));
  if (const auto status = zeva::shell::RunWithoutScreen(line, stdout, stderr)) return *status;
  std::unique_ptr<zeva::printer::Printer> printer =
      line.printer ? zeva::printer::MakePrinter(*line.printer, ".") : zeva::printer::MakeDefaultPrinter(".");
  std::unique_ptr<zeva::ui::Device> device;
  try {
    zeva::term::HoldEndSignals(true);  // an unsaved test is rescued first
    device = zeva::launch::OpenDevice("ZEVA");
    zeva::ui::Kit kit(*device);
    zeva::app::Zeva z(kit);
    z.SetPrinter(std::move(printer));
    zeva::shell::RunZeva(z);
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
    zeva::shell::Say(stderr, std::string("zeva: ") + e.what() + "\n");
    return 1;
  }
  device.reset();
  TellRescue();
  return 0;
}
