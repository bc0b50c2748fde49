// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/print_libraries.h"

#include <dlfcn.h>

#include <string>

#include "base/error.h"

namespace zeva::printer {

namespace {

// How a library is called in the error box (CP437).
struct Library {
  const char* soname;
  const char* shown;
};

constexpr Library kCairo{"libcairo.so.2", "PDF-Bibliothek cairo"};
constexpr Library kFontconfig{"libfontconfig.so.1", "Schriftbibliothek fontconfig"};
constexpr Library kCups{"libcups.so.2", "Druckbibliothek CUPS"};

// Opens the library; the second line of the error box when that fails.
void* Open(const Library& lib, std::string& why) {
  void* handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) why = std::string(lib.shown) + " nicht installiert";
  return handle;
}

// Fills the table from handle; false (and the library let go) when a
// function is missing.
template <typename Api, typename Fill>
bool Resolve(void* handle, const Library& lib, Api& api, Fill fill, std::string& why) {
  Api loaded;
  if (!fill(handle, loaded)) {
    dlclose(handle);
    why = std::string(lib.shown) + " ist zu alt";
    return false;
  }
  api = loaded;
  return true;
}

#define ZEVA_PRINT_LOAD(name)                                                      \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));            \
  if (!api.name) return false;

bool FillCairo(void* handle, CairoApi& api) {
  ZEVA_CAIRO_FUNCTIONS(ZEVA_PRINT_LOAD)
  return true;
}
bool FillFontconfig(void* handle, FontconfigApi& api) {
  ZEVA_FONTCONFIG_FUNCTIONS(ZEVA_PRINT_LOAD)
  return true;
}
bool FillCups(void* handle, CupsApi& api) {
  ZEVA_CUPS_FUNCTIONS(ZEVA_PRINT_LOAD)
  return true;
}
#undef ZEVA_PRINT_LOAD

// Loads the library into api unless it is there already (loaded stays set);
// the libraries stay loaded for the rest of the run.
template <typename Api, typename Fill>
bool Load(const Library& lib, Api& api, bool& loaded, Fill fill, std::string& why) {
  if (loaded) return true;
  void* handle = Open(lib, why);
  if (!handle || !Resolve(handle, lib, api, fill, why)) return false;
  loaded = true;
  return true;
}

CairoApi gCairo;
FontconfigApi gFontconfig;
CupsApi gCups;
bool gCairoLoaded = false;
bool gFontconfigLoaded = false;
bool gCupsLoaded = false;

}  // namespace

const CairoApi& Cairo(SourceLocation where) {
  std::string why;
  if (!Load(kCairo, gCairo, gCairoLoaded, FillCairo, why)) Fail(kErrDeviceFault, why, where);
  return gCairo;
}

const FontconfigApi& Fontconfig(SourceLocation where) {
  std::string why;
  if (!Load(kFontconfig, gFontconfig, gFontconfigLoaded, FillFontconfig, why)) Fail(kErrDeviceFault, why, where);
  return gFontconfig;
}

const CupsApi& Cups(SourceLocation where) {
  std::string why;
  if (!Load(kCups, gCups, gCupsLoaded, FillCups, why)) Fail(kErrDeviceFault, why, where);
  return gCups;
}

const CupsApi* TryCups() {
  std::string why;
  return Load(kCups, gCups, gCupsLoaded, FillCups, why) ? &gCups : nullptr;
}

}  // namespace zeva::printer
