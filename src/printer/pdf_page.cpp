// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/pdf_page.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/cp437.h"
#include "base/error.h"
#include "printer/print_libraries.h"

namespace zeva::printer {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";

// The font face, found once through fontconfig; null when it is missing.
cairo_font_face_t* MonoFace(const FontconfigApi& fc, const CairoApi& c) {
  static cairo_font_face_t* face = [&]() -> cairo_font_face_t* {
    FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
    if (!pattern) return nullptr;
    fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.FcFontMatch(nullptr, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (!match) return nullptr;
    // fontconfig answers with some font whatever is installed: only the
    // family asked for has the glyphs and the widths the page needs.
    FcChar8* family = nullptr;
    const bool right = fc.FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                       std::strcmp(reinterpret_cast<const char*>(family), kFontFamily) == 0;
    cairo_font_face_t* f = right ? c.cairo_ft_font_face_create_for_pattern(match) : nullptr;
    fc.FcPatternDestroy(match);
    if (f && c.cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS) {
      c.cairo_font_face_destroy(f);
      f = nullptr;
    }
    return f;
  }();
  return face;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string RenderPdf(std::string_view cp437, const JobTitle& title, SourceLocation where) {
  const FontconfigApi& fc = Fontconfig(where);  // first: cairo needs it too
  const CairoApi& c = Cairo(where);
  cairo_font_face_t* face = MonoFace(fc, c);
  if (!face) Fail(kErrDeviceFault, "Schrift DejaVu Sans Mono nicht gefunden", where);
  const std::vector<Page> pages = LayOut(cp437);

  std::string pdf;
  cairo_surface_t* surface = c.cairo_pdf_surface_create_for_stream(AppendBytes, &pdf, kPageWidth, kPageHeight);
  const std::string name = TitleText(title);
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, name.c_str());
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ZEVA");
  cairo_t* cr = c.cairo_create(surface);
  c.cairo_set_font_face(cr, face);
  // 80 columns of the monospace font fill the width between the margins.
  c.cairo_set_font_size(cr, 10.0);
  cairo_text_extents_t m;
  c.cairo_text_extents(cr, "M", &m);
  c.cairo_set_font_size(cr, 10.0 * (kPageWidth - 2 * kLeftMargin) / kColumns / m.x_advance);
  cairo_font_extents_t fe;
  c.cairo_font_extents(cr, &fe);
  c.cairo_set_source_rgb(cr, 0, 0, 0);
  const double column = kColumnWidth;
  for (const Page& page : pages) {
    for (size_t i = 0; i < page.size(); ++i) {
      const double baseline = kTopMargin + static_cast<double>(i) * kLineHeight + fe.ascent;
      // Each word at its own column: the blanks between are left to the
      // position, so a text extractor finds the columns again.
      const std::string& l = page[i];
      size_t at = 0;
      int col = 0;
      while (at < l.size()) {
        if (l[at] == ' ') {
          ++at;
          ++col;
          continue;
        }
        size_t end = at;
        int cells = 0;
        while (end < l.size() && l[end] != ' ') {
          end += DecodeUtf8(std::string_view(l).substr(end)).length;
          ++cells;
        }
        const std::string word = l.substr(at, end - at);
        c.cairo_move_to(cr, kLeftMargin + col * column, baseline);
        c.cairo_show_text(cr, word.c_str());
        at = end;
        col += cells;
      }
    }
    c.cairo_show_page(cr);
  }
  c.cairo_destroy(cr);
  c.cairo_surface_finish(surface);
  const cairo_status_t status = c.cairo_surface_status(surface);
  c.cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || pdf.empty()) Fail(kErrDeviceFault, "PDF nicht erzeugt", where);
  return pdf;
}

}  // namespace zeva::printer

// fontconfig keeps what it read of its configuration for the whole run, in
// part where no pointer reaches it: not a leak of this program.
#if defined(__SANITIZE_ADDRESS__)
#define ZEVA_LSAN_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEVA_LSAN_HOOK 1
#endif
#endif
#ifdef ZEVA_LSAN_HOOK
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
