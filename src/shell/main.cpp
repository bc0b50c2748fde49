// ZEVA: evaluation of a marked class test.
#include <cstdio>
#include <exception>
#include <memory>

#include "shell/shell.h"
#include "testdata/zeva.h"
#include "ui/device_choice.h"
#include "ui/kit.h"

int main() {
  std::unique_ptr<zeva::ui::Device> device;
  try {
    device = zeva::ui::OpenDevice("ZEVA");
    zeva::ui::Kit kit(*device);
    zeva::Zeva z(kit);
    zeva::RunZeva(z);
  } catch (const zeva::ui::EndSignal& e) {
    // SIGTERM, SIGHUP or SIGINT in the window: the window closed, then the
    // program ends by the signal as it does in the terminal.
    device.reset();
    zeva::ui::EndBySignal(e.number);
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
