// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/cups_printer.h"

#include <memory>

#include "base/cp437.h"
#include "base/error.h"
#include "printer/pdf_page.h"
#include "printer/print_libraries.h"

namespace zeva::printer {

namespace {

constexpr int kConnectMs = 5000;
constexpr int kProbeMs = 1000;

struct HttpClose {
  const CupsApi* cups;
  void operator()(http_t* h) const { cups->httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
  const CupsApi* cups;
  void operator()(cups_dest_t* d) const { cups->cupsFreeDests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

Http Connect(const CupsApi& c, int ms) {
  return Http(c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC, c.cupsEncryption(), 1, ms, nullptr),
              HttpClose{&c});
}

// A queue name for the error box: CP437, and short enough for its line.
std::string Shown(const std::string& name) {
  std::string cp = Utf8ToCp437(name);
  if (cp.size() > 30) cp = cp.substr(0, 27) + "...";
  return cp;
}

std::string Quoted(const std::string& name) { return "\xAF" + Shown(name) + "\xAE"; }

}  // namespace

std::string CupsDefaultDestination() {
  const CupsApi* c = TryCups();
  if (!c) return {};
  Http http = Connect(*c, kProbeMs);
  if (!http) return {};
  Dest dest(c->cupsGetNamedDest(http.get(), nullptr, nullptr), DestFree{c});
  return dest && dest->name ? dest->name : "";
}

void CupsPrinter::Print(std::string_view job, SourceLocation where) { Send(job, ui::JobTitle{"Ausdruck", ""}, where); }

std::string CupsPrinter::Send(std::string_view job, const ui::JobTitle& title, SourceLocation where) {
  const CupsApi& c = Cups(where);
  const std::string pdf = RenderPdf(job, title, where);
  Http http = Connect(c, kConnectMs);
  if (!http) Fail(kErrDeviceFault, "Druckdienst (CUPS) nicht erreichbar", where);
  Dest dest(c.cupsGetNamedDest(http.get(), queue_.empty() ? nullptr : queue_.c_str(), nullptr), DestFree{&c});
  if (!dest) {
    if (queue_.empty()) Fail(kErrDeviceFault, "Kein Standarddrucker eingerichtet", where);
    Fail(kErrDeviceFault, "Drucker " + Quoted(queue_) + " nicht gefunden", where);
  }
  const std::string name = dest->name;
  const char* state = c.cupsGetOption("printer-state", dest->num_options, dest->options);
  if (state && std::string(state) == "5") Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " ist angehalten", where);
  const char* accepting = c.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  if (accepting && std::string(accepting) == "false")
    Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " nimmt keine Auftr\x84ge an", where);

  const std::string jobTitle = TitleText(title);
  const int id = c.cupsCreateJob(http.get(), name.c_str(), jobTitle.c_str(), 0, nullptr);
  if (id <= 0) Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " hat den Auftrag abgelehnt", where);
  bool sent = c.cupsStartDocument(http.get(), name.c_str(), id, jobTitle.c_str(), CUPS_FORMAT_PDF, 1) ==
              HTTP_STATUS_CONTINUE;
  if (sent) sent = c.cupsWriteRequestData(http.get(), pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  // The document is finished in any case, so the connection is free for
  // the cancel below.
  const bool finished = c.cupsFinishDocument(http.get(), name.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (!sent || !finished) {
    c.cupsCancelJob2(http.get(), name.c_str(), id, 0);
    Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " hat den Auftrag abgelehnt", where);
  }
  return "Gedruckt auf " + Quoted(name);
}

}  // namespace zeva::printer
