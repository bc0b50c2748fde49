// SPDX-License-Identifier: GPL-3.0-or-later
// zeva-install: copies the installation medium into a folder of the user's choice.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "base/cp437.h"
#include "installer/installer.h"
#include "launch/device_choice.h"
#include "ui/kit.h"

namespace {

constexpr const char* kHelp =
    "ZEVA " ZEVA_VERSION ": Installation\n"
    "\n"
    "Aufruf: zeva-install\n"
    "Fragt nach einem Zielordner (vorgegeben: ~/zevaprog) und kopiert ZEVA dorthin:\n"
    "von einem Installationsmedium alle Dateien seines Ordners, aus einer\n"
    "installierten Fassung (etwa /usr/bin) nur zeva, zeva-install und die\n"
    "mitgelieferten Einstellungen NUTZER40.DAT. Eigene Einstellungen im Ziel\n"
    "bleiben erhalten (Anleitung: man zeva-install).\n"
    "\n"
    "  --version       die Versionsnummer\n"
    "  --help, -h      diese Hilfe\n";

constexpr const char* kVersion =
    "zeva-install " ZEVA_VERSION "\n"
    "Lizenz: GNU GPL Version 3 oder neuer <https://www.gnu.org/licenses/gpl.html>\n"
    "Dies ist freie Software: Sie d\xC3\xBCrfen sie \xC3\xA4ndern und weitergeben.\n"
    "Es gibt KEINE GARANTIE, soweit gesetzlich zul\xC3\xA4ssig.\n";

}  // namespace

int main(int argc, char** argv) {
  // The options are answered before the screen is taken; the installer
  // itself takes none.
  zeva::launch::AttachTextOutput();
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      help = true;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      version = true;
    } else {
      // The word as the screens would show it: no control character of it
      // reaches the terminal.
      std::fprintf(stderr,
                   "zeva-install: unbekannte Option \xC2\xBB%s\xC2\xAB (zeva-install --help zeigt die Optionen)\n",
                   zeva::base::TerminalText(argv[i]).c_str());
      return 2;
    }
  }
  if (help || version) {
    std::fputs(help ? kHelp : kVersion, stdout);
    return 0;
  }
  zeva::launch::DetachTextOutput();
  std::unique_ptr<zeva::ui::Device> device;
  try {
    const auto medium = zeva::installer::MediumFolder();
    const auto home = zeva::installer::HomeFolder();
    device = zeva::launch::OpenDevice("ZEVA-Installation");
    zeva::ui::Kit kit(*device);
    if (!zeva::installer::RunInstaller(kit, medium, home)) return 1;
  } catch (const zeva::ui::EndSignal& e) {
    // SIGTERM, SIGHUP or SIGINT in the window: the window closed, then the
    // program ends by the signal as it does in the terminal.
    device.reset();
    zeva::launch::EndBySignal(e.signal);
  } catch (const zeva::ui::DeviceClosed&) {
    // The terminal went away or the window was closed: nothing left to show.
  } catch (const std::exception& e) {
    device.reset();  // the terminal restored before the message
    zeva::launch::TellUser("ZEVA-Installation", "zeva-install: Fehler: " + zeva::base::TerminalText(e.what()));
    return 1;
  }
  return 0;
}
