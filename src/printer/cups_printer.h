// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts through the system's printing service (CUPS): each job is sent
// as one PDF document to a queue.
#pragma once

#include <string>

#include "printer/layer.h"
#include "printer/printer.h"

namespace zeva::printer {

// How long a job's talk with the server may take, from the connection to
// the last answer.
inline constexpr int kCupsTalkMs = 15000;

class CupsPrinter : public Printer {
 public:
  // An empty queue name: the default destination, looked up at each job.
  explicit CupsPrinter(std::string queue = {}, int limitMs = kCupsTalkMs)
      : queue_(std::move(queue)), limitMs_(limitMs) {}
  using Printer::Print;
  void Print(std::string_view job, SourceLocation where = SourceLocation::current()) override;
  const std::string& queue() const { return queue_; }

 protected:
  // Every failure is run-time error 25 with what failed in German words; a
  // job that was created but not completed is cancelled where the server
  // still answers. A server that does not answer within the limit, a
  // connection that breaks off and SIGTERM, SIGHUP, SIGINT or SIGQUIT during
  // the talk end it at once, with their own words; the signal then goes on
  // to its handler.
  std::string Send(std::string_view job, const JobTitle& title, SourceLocation where) override;

 private:
  std::string queue_;
  int limitMs_;
};

// The name of the default destination when a CUPS server answers within a
// second and has one; empty otherwise (also when an end signal comes
// meanwhile).
std::string CupsDefaultDestination();

}  // namespace zeva::printer
