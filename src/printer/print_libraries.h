// SPDX-License-Identifier: GPL-3.0-or-later
// cairo, fontconfig and libcups are loaded with dlopen at the first printout
// that needs them, not at start: a start maps none of them (nor X11, xcb,
// dbus and the rest under them), and a machine without them still runs ZEVA;
// only the printout fails. The programs use the functions through the tables
// below.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fontconfig/fontconfig.h>

#include "printer/layer.h"
#include "base/source_location.h"

namespace zeva::printer {

#define ZEVA_CAIRO_FUNCTIONS(X)                                                                                 \
  X(cairo_create) X(cairo_destroy) X(cairo_font_extents) X(cairo_font_face_destroy) X(cairo_font_face_status)  \
  X(cairo_ft_font_face_create_for_pattern) X(cairo_move_to) X(cairo_pdf_surface_create_for_stream)              \
  X(cairo_pdf_surface_set_metadata) X(cairo_set_font_face) X(cairo_set_font_size) X(cairo_set_source_rgb)      \
  X(cairo_show_page) X(cairo_show_text) X(cairo_surface_destroy) X(cairo_surface_finish)                        \
  X(cairo_surface_status) X(cairo_text_extents)

#define ZEVA_FONTCONFIG_FUNCTIONS(X)                                                                    \
  X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcNameParse) X(FcPatternDestroy)      \
  X(FcPatternGetString)

#define ZEVA_CUPS_FUNCTIONS(X)                                                                          \
  X(cupsCancelJob2) X(cupsCreateJob) X(cupsEncryption) X(cupsFinishDocument) X(cupsFreeDests)          \
  X(cupsGetNamedDest) X(cupsGetOption) X(cupsLastError) X(cupsServer) X(cupsStartDocument)             \
  X(cupsWriteRequestData) X(httpClose) X(httpConnect2) X(httpSetTimeout) X(ippPort)

#define ZEVA_PRINT_POINTER(name) decltype(&::name) name = nullptr;
struct CairoApi {
  ZEVA_CAIRO_FUNCTIONS(ZEVA_PRINT_POINTER)
};
struct FontconfigApi {
  ZEVA_FONTCONFIG_FUNCTIONS(ZEVA_PRINT_POINTER)
};
struct CupsApi {
  ZEVA_CUPS_FUNCTIONS(ZEVA_PRINT_POINTER)
};
#undef ZEVA_PRINT_POINTER

// The library's functions, loaded once. A library that is missing or lacks a
// function is run-time error 25 with its name in German words; the next
// printout tries again.
const CairoApi& Cairo(SourceLocation where = SourceLocation::current());
const FontconfigApi& Fontconfig(SourceLocation where = SourceLocation::current());
const CupsApi& Cups(SourceLocation where = SourceLocation::current());

// libcups, or null when it cannot be loaded.
const CupsApi* TryCups();

}  // namespace zeva::printer
