// zeva-install: copies the installation medium into a folder of the user's choice.
#include <cstdio>
#include <exception>
#include <memory>

#include "installer/installer.h"
#include "launch/device_choice.h"
#include "ui/kit.h"

int main() {
  std::unique_ptr<zeva::ui::Device> device;
  try {
    const auto medium = zeva::installer::MediumFolder();
    const auto home = zeva::installer::HomeFolder();
    device = zeva::ui::OpenDevice("ZEVA-Installation");
    zeva::ui::Kit kit(*device);
    zeva::installer::RunInstaller(kit, medium, home);
  } catch (const zeva::ui::EndSignal& e) {
    // SIGTERM, SIGHUP or SIGINT in the window: the window closed, then the
    // program ends by the signal as it does in the terminal.
    device.reset();
    zeva::ui::EndBySignal(e.signal);
  } catch (const zeva::ui::DeviceClosed&) {
    // The terminal went away or the window was closed: nothing left to show.
  } catch (const std::exception& e) {
    device.reset();  // the terminal restored before the message
    std::fprintf(stderr, "zeva-install: Fehler: %s\n", e.what());
    return 1;
  }
  return 0;
}
