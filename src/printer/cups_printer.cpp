// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/cups_printer.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/cp437.h"
#include "base/error.h"
#include "printer/pdf_page.h"
#include "printer/print_libraries.h"

namespace zeva::printer {

namespace {

constexpr int kConnectMs = 5000;
constexpr int kProbeMs = 1000;
// How often a wait for the server looks at the clock and the signals.
constexpr double kWaitStepSeconds = 0.1;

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

// One talk with the server, from the connection to its last answer, within
// a time limit. The signals that end the program are held while it lasts
// and end it early; when it is over they reach their handlers (the
// terminal's, which rescues the test), so the program is never stuck in a
// wait for a server that stopped answering.
class Talk {
 public:
  enum class End { Open, TimedOut, Signal };

  Talk(const CupsApi& c, int limitMs) : c_(c), deadline_(Clock::now() + std::chrono::milliseconds(limitMs)) {
    sigset_t ends;
    EndSignals(ends);
    ::pthread_sigmask(SIG_BLOCK, &ends, &saved_);
  }
  ~Talk() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  Talk(const Talk&) = delete;
  Talk& operator=(const Talk&) = delete;

  // The connection, null when the server cannot be reached in time.
  Http Connect(int ms) {
    if (Over()) return Http(nullptr, HttpClose{&c_});
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    const int wait = static_cast<int>(std::max<long long>(1, std::min<long long>(ms, left)));
    Http http(c_.httpConnect2(c_.cupsServer(), c_.ippPort(), nullptr, AF_UNSPEC, c_.cupsEncryption(), 1, wait,
                              nullptr),
              HttpClose{&c_});
    if (http) c_.httpSetTimeout(http.get(), kWaitStepSeconds, &Talk::GoOn, this);
    Over();
    return http;
  }
  // Why the talk ended before its answers; Open while it goes on.
  End end() const { return end_; }

 private:
  using Clock = std::chrono::steady_clock;

  static constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
  static void EndSignals(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : kEndSignals) sigaddset(&set, sig);
  }
  // Whether the talk is over: a signal waits or the time is up. Once over,
  // every later wait ends at once.
  bool Over() {
    if (end_ != End::Open) return true;
    sigset_t pending;
    if (::sigpending(&pending) == 0)
      for (int sig : kEndSignals)
        if (sigismember(&pending, sig) == 1) end_ = End::Signal;
    if (end_ == End::Open && Clock::now() >= deadline_) end_ = End::TimedOut;
    return end_ != End::Open;
  }
  // Asked by libcups after each step of waiting without an answer: 1 waits
  // on, 0 gives up.
  static int GoOn(http_t*, void* self) { return static_cast<Talk*>(self)->Over() ? 0 : 1; }

  const CupsApi& c_;
  Clock::time_point deadline_;
  sigset_t saved_{};
  End end_ = End::Open;
};

// A queue name for the error box: CP437, and short enough for its line.
std::string Shown(const std::string& name) {
  std::string cp = Printable(Utf8ToCp437(name));
  if (cp.size() > 30) cp = cp.substr(0, 27) + "...";
  return cp;
}

std::string Quoted(const std::string& name) {
  std::string quoted(1, '\xAF');
  quoted.append(Shown(name)).push_back('\xAE');
  return quoted;
}

// The failure of a talk that stopped early or lost its connection, in words;
// empty when the server itself answered.
std::string TalkFailure(const CupsApi& c, const Talk& talk) {
  switch (talk.end()) {
    case Talk::End::TimedOut:
      return "Druckdienst (CUPS) antwortet nicht";
    case Talk::End::Signal:
      return "Ausdruck abgebrochen";
    case Talk::End::Open:
      break;
  }
  // libcups reports a connection that broke off (the server ended or
  // crashed) as these; a refusal by the server has a status of its own.
  const ipp_status_t last = c.cupsLastError();
  if (last == IPP_STATUS_ERROR_INTERNAL || last == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
    return "Verbindung zum Druckdienst (CUPS) abgebrochen";
  return {};
}

}  // namespace

std::string CupsDefaultDestination() {
  const CupsApi* c = TryCups();
  if (!c) return {};
  Talk talk(*c, kProbeMs);
  Http http = talk.Connect(kProbeMs);
  if (!http) return {};
  Dest dest(c->cupsGetNamedDest(http.get(), nullptr, nullptr), DestFree{c});
  if (talk.end() != Talk::End::Open) return {};
  return dest && dest->name ? dest->name : "";
}

void CupsPrinter::Print(std::string_view job, SourceLocation where) { Send(job, JobTitle{"Ausdruck", ""}, where); }

std::string CupsPrinter::Send(std::string_view job, const JobTitle& title, SourceLocation where) {
  const CupsApi& c = Cups(where);
  const std::string pdf = RenderPdf(job, title, where);
  Talk talk(c, limitMs_);
  auto failed = [&](const std::string& otherwise) {
    const std::string why = TalkFailure(c, talk);
    Fail(kErrDeviceFault, why.empty() ? otherwise : why, where);
  };
  Http http = talk.Connect(kConnectMs);
  if (!http) {
    if (talk.end() != Talk::End::Open) failed({});
    Fail(kErrDeviceFault, "Druckdienst (CUPS) nicht erreichbar", where);
  }
  Dest dest(c.cupsGetNamedDest(http.get(), queue_.empty() ? nullptr : queue_.c_str(), nullptr), DestFree{&c});
  if (!dest) {
    if (queue_.empty()) failed("Kein Standarddrucker eingerichtet");
    failed("Drucker " + Quoted(queue_) + " nicht gefunden");
  }
  const std::string name = dest->name;
  const char* state = c.cupsGetOption("printer-state", dest->num_options, dest->options);
  if (state && std::string(state) == "5") Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " ist angehalten", where);
  const char* accepting = c.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  if (accepting && std::string(accepting) == "false")
    Fail(kErrDeviceFault, "Drucker " + Quoted(name) + " nimmt keine Auftr\x84ge an", where);

  // The page is laid out for A4; a queue whose default is another size
  // would scale it or cut it off.
  char mediaName[] = "media";
  char a4[] = "A4";
  cups_option_t media{mediaName, a4};
  const std::string jobTitle = TitleText(title);
  const int id = c.cupsCreateJob(http.get(), name.c_str(), jobTitle.c_str(), 1, &media);
  if (id <= 0) failed("Drucker " + Quoted(name) + " hat den Auftrag abgelehnt");
  bool sent = c.cupsStartDocument(http.get(), name.c_str(), id, jobTitle.c_str(), CUPS_FORMAT_PDF, 1) ==
              HTTP_STATUS_CONTINUE;
  if (sent) sent = c.cupsWriteRequestData(http.get(), pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  // The document is finished in any case, so the connection is free for
  // the cancel below.
  const bool finished = c.cupsFinishDocument(http.get(), name.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (!sent || !finished) {
    const std::string why = TalkFailure(c, talk);
    // A server that answers takes the job back; one that does not is not
    // asked again.
    if (talk.end() == Talk::End::Open) c.cupsCancelJob2(http.get(), name.c_str(), id, 0);
    Fail(kErrDeviceFault, why.empty() ? "Drucker " + Quoted(name) + " hat den Auftrag abgelehnt" : why, where);
  }
  return "Gedruckt auf " + Quoted(name);
}

}  // namespace zeva::printer
