// ZEVA: evaluation of a marked class test.
#include <cstdio>
#include <exception>
#include <memory>

#include "printer/printer_choice.h"
#include "shell/shell.h"
#include "testdata/zeva.h"
#include "ui/device_choice.h"
#include "ui/kit.h"

int main(int argc, char** argv) {
  // The options are read before the screen is taken, so a wrong one is a
  // plain message in the terminal.
  std::unique_ptr<zeva::ui::Printer> printer;
  if (const int status = zeva::printer::ReadStartOptions(argc, argv, printer); status >= 0) return status;
  std::unique_ptr<zeva::ui::Device> device;
  try {
    device = zeva::ui::OpenDevice("ZEVA");
    zeva::ui::Kit kit(*device);
    kit.SetPrinter(std::move(printer));
    zeva::Zeva z(kit);
    zeva::RunZeva(z);
  } catch (const zeva::ui::DeviceClosed&) {
    // The terminal went away or the window was closed: the program ends as
    // by "Beenden".
  } catch (const std::exception& e) {
    device.reset();  // the terminal restored before the message
    std::fprintf(stderr, "zeva: %s\n", e.what());
    return 1;
  }
  return 0;
}
