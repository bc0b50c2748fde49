// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA: evaluation of a marked class test.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <span>

#include "files/exam_file.h"
#include "shell/export_command.h"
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
  if (!zeva::files::RescueMessage().empty()) std::fprintf(stderr, "%s\n", zeva::files::RescueMessage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // An export from the command line needs no screen.
  if (auto status = zeva::shell::RunExportCommand(std::span<const char* const>(argv + 1, argc - 1), stdout, stderr))
    return *status;
  // The options are read before the screen is taken, so a wrong one is a
  // plain message in the terminal.
  std::unique_ptr<zeva::printer::Printer> printer;
  if (const int status = zeva::printer::ReadStartOptions(argc, argv, printer); status >= 0) return status;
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
    std::fprintf(stderr, "zeva: %s\n", e.what());
    return 1;
  }
  device.reset();
  TellRescue();
  return 0;
}
