// SPDX-License-Identifier: GPL-3.0-or-later
// The printers of Windows: its print spooler (a GDI page of the printout,
// A4, 80 columns of a monospace font) and PDF files of ZEVA's own making.
#include "printer/system_printer.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/win32.h"
#include "printer/pdf_page.h"
#include "printer/pdf_printer.h"

namespace zeva::printer {

namespace {

// Prints through the Windows spooler by drawing text on a printer device context, and supplies the
// factory functions that the printer choice calls. SpoolPrinter's Send finds the queue, asks its
// driver for settings, changes them to A4 portrait and opens the context; PrintPages then draws
// the sheets from LayOut on a fixed grid of columns and lines. Windows handles are released before
// a failure is reported, because Fail does not come back.
constexpr double kMarginInches = 2.0 / 2.54;  // 2 cm left and right
constexpr int kLinesPerInch = 6;

// A printer's name for the error box: CP437 between guillemets.
std::string Quoted(const std::wstring& name) {
  // In CP437 0xAF is the closing and 0xAE the opening guillemet; used in this order they point
  // inwards, as in German print.
  std::string quoted = "\xAF";
  quoted += Utf8ToCp437(win32::Utf8(name));
  quoted += "\xAE";
  return quoted;
}

std::wstring DefaultPrinter() {
  DWORD size = 0;
  // Called without a buffer only to learn the length, which counts the terminating null; 0 means
  // there is no default printer.
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  // Drops the null from the string: for "Labor" size is 6 and 5 characters remain.
  name.resize(size > 0 ? size - 1 : 0);
  return name;
}

class SpoolPrinter : public Printer {
 public:
  explicit SpoolPrinter(std::wstring queue) : queue_(std::move(queue)) {}
  using Printer::Print;
  void Print(std::string_view job, SourceLocation where = SourceLocation::current()) override {
    Send(job, JobTitle{"Ausdruck", ""}, where);
  }

 protected:
  // Every failure is run-time error 25 with what failed in German words; a
  // document that was started but not finished is cancelled.
  std::string Send(std::string_view job, const JobTitle& title, SourceLocation where) override {
    // Looked up for each job, so with an empty queue a new default printer takes effect at the
    // next printout.
    const std::wstring name = queue_.empty() ? DefaultPrinter() : queue_;
    if (name.empty()) Fail(kErrDeviceFault, "Kein Standarddrucker eingerichtet", where);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, nullptr))
      Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " nicht gefunden", where);
    // The printer's own settings with A4 portrait.
    std::vector<char> mode;
    // Mode 0 asks for the size in bytes. Drivers append private data to DEVMODEW, so the settings
    // need a buffer of that size and not a plain struct.
    const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<wchar_t*>(name.c_str()), nullptr, nullptr, 0);
    DEVMODEW* dm = nullptr;
    if (size > 0) {
      mode.resize(static_cast<size_t>(size));
      dm = reinterpret_cast<DEVMODEW*>(mode.data());
      if (DocumentPropertiesW(nullptr, printer, const_cast<wchar_t*>(name.c_str()), dm, nullptr, DM_OUT_BUFFER) ==
          IDOK) {
        // The driver heeds only the fields flagged here, so the flags and the two values belong
        // together.
        dm->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
        dm->dmPaperSize = DMPAPER_A4;
        dm->dmOrientation = DMORIENT_PORTRAIT;
      } else {
        // With a null pointer CreateDCW uses the driver's default settings, so the job still
        // prints, though without the A4 request.
        dm = nullptr;
      }
    }
    ClosePrinter(printer);
    HDC dc = CreateDCW(L"WINSPOOL", name.c_str(), nullptr, dm);
    if (!dc) Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " nicht bereit", where);
    const bool done = PrintPages(dc, job, title);
    DeleteDC(dc);
    if (!done) Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " hat den Auftrag abgelehnt", where);
    return "Gedruckt auf " + Quoted(name);
  }

 private:
  static bool PrintPages(HDC dc, std::string_view job, const JobTitle& title) {
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const int paperWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    const int paperHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    if (dpiX <= 0 || dpiY <= 0 || paperWidth <= 0 || paperHeight <= 0) return false;
    const int margin = static_cast<int>(kMarginInches * dpiX);
    const int column = (paperWidth - 2 * margin) / kColumns;
    const int line = dpiY / kLinesPerInch;
    const int top = (paperHeight - kLinesPerPage * line) / 2;
    // A negative height sets the size of the characters without their internal leading: a line of
    // 100 dots gives -83, which leaves room between lines.
    HFONT font = CreateFontW(-line * 5 / 6, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                             L"Courier New");
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring docName = win32::Wide(TitleText(title));
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = docName.c_str();
    bool ok = StartDocW(dc, &doc) > 0;
    // When the document did not start, the empty list skips the loop and ok stays false.
    for (const Page& page : ok ? LayOut(job) : std::vector<Page>{}) {
      if (StartPage(dc) <= 0) {
        ok = false;
        break;
      }
      for (size_t i = 0; i < page.size(); ++i) {
        // Each CP437 character is one UTF-16 unit, so the text size equals the number of columns.
        const std::wstring text = win32::Wide(page[i]);
        // Each character in its own column, whatever the font's widths.
        const std::vector<INT> dx(text.size(), column);
        // The context's origin is the corner of the printable area, not of the paper, hence the
        // subtracted offsets.
        ExtTextOutW(dc, margin - offsetX, top + static_cast<int>(i) * line - offsetY, 0, nullptr, text.c_str(),
                    static_cast<UINT>(text.size()), dx.data());
      }
      if (EndPage(dc) <= 0) {
        ok = false;
        break;
      }
    }
    // EndDoc releases the document only when each page went through; otherwise AbortDoc discards
    // it.
    if (ok) ok = EndDoc(dc) > 0;
    else AbortDoc(dc);
    // A font cannot be deleted while selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
    return ok;
  }

  std::wstring queue_;
};

}  // namespace

std::unique_ptr<Printer> MakeSystemPrinter(const std::string& queue) {
  // The name comes from the command line or the environment, in the
  // system's ANSI code page.
  std::wstring wide;
  if (!queue.empty()) {
    // The first call counts the characters, the second converts. The length is passed explicitly,
    // so no terminating null ends up in the name.
    const int n = MultiByteToWideChar(CP_ACP, 0, queue.data(), static_cast<int>(queue.size()), nullptr, 0);
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, queue.data(), static_cast<int>(queue.size()), wide.data(), n);
  }
  return std::make_unique<SpoolPrinter>(wide);
}

std::unique_ptr<Printer> MakePdfPrinter(const std::filesystem::path& folder) {
  return std::make_unique<PdfPrinter>(folder);
}

// Uses the same lookup as Send, so DefaultChoice and an unnamed queue agree on the printer.
std::string SystemDefaultDestination() { return win32::Utf8(DefaultPrinter()); }

}  // namespace zeva::printer
