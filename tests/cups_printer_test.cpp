// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts through a real CUPS daemon of the test's own, on a private socket,
// with queues that write each job to a file.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "every_folder.h"
#include "base/fileio.h"
#include "print_paths.h"
#include "pty_program.h"
#include "printer/cups_printer.h"
#include "printer/printer_choice.h"
#include "files/exam_file.h"
#include "shell/shell.h"
#include "run_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

using testing::Shell;

// PATH with the system's sbin folders after it, where a user's PATH lacks
// them: cupsd, lpadmin, cupsenable and cupsaccept live there.
std::string WithSbin(std::string path) {
  for (const char* dir : {"/usr/local/sbin", "/usr/sbin", "/sbin"}) {
    if ((":" + path + ":").find(std::string(":") + dir + ":") == std::string::npos) {
      path += path.empty() ? dir : std::string(":") + dir;
    }
  }
  return path;
}

// Whether Debian's package cups is installed, so the tests must find its programs.
bool CupsPackageInstalled() {
  return Shell("dpkg-query -W -f='${Status}' cups 2>/dev/null").ends_with(" installed");
}

// cupsd in the foreground with everything in a temporary folder. The queue
// "zeva", the default, has the sample generic PostScript driver and writes
// each job to out/zeva.ps; the documents as sent are kept in the spool.
class Cupsd {
 public:
  Cupsd() {
    if (const char* path = std::getenv("PATH")) path_ = path;
    setenv("PATH", WithSbin(path_).c_str(), 1);
    const fs::path d = dir_.path();
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out", "ppd"}) fs::create_directories(d / sub);
    fs::permissions(d / "out", fs::perms::all);
    fs::permissions(d / "tmp", fs::perms::all | fs::perms::sticky_bit);
    socket_ = (d / "cups.sock").string();
    std::ofstream(d / "cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                                    << "PreserveJobFiles Yes\n"
                                    << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                    << "  </Limit>\n</Policy>\n";
    std::ofstream(d / "cups-files.conf") << "FileDevice Yes\nServerRoot " << d.string() << "\nRequestRoot "
                                         << (d / "spool").string() << "\nCacheDir " << (d / "cache").string()
                                         << "\nStateDir " << (d / "state").string() << "\nTempDir "
                                         << (d / "tmp").string() << "\nErrorLog " << (d / "log/error_log").string()
                                         << "\nAccessLog " << (d / "log/access_log").string() << "\nPageLog "
                                         << (d / "log/page_log").string() << "\n";
  }
  ~Cupsd() {
    Stop();
    cupsSetServer(nullptr);
    unsetenv("CUPS_SERVER");
    setenv("PATH", path_.c_str(), 1);
  }

  // Starts the daemon and sets up the queues; false with the reason in why.
  bool Start(std::string& why) {
    if (Shell("command -v cupsd && command -v lpadmin").find("lpadmin") == std::string::npos) {
      why = "cupsd or lpadmin not found on PATH or in the sbin folders (Debian package cups)";
      return false;
    }
    const fs::path d = dir_.path();
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen((d / "log/stdout").c_str(), "w", stdout) || !freopen((d / "log/stderr").c_str(), "w", stderr))
        _exit(126);
      execlp("cupsd", "cupsd", "-f", "-c", (d / "cupsd.conf").c_str(), "-s", (d / "cups-files.conf").c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());
    for (int i = 0; i < 200 && !Answers(); ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!Answers()) {
      why = "cupsd did not start: " + ReadLog("stderr") + ReadLog("error_log");
      return false;
    }
    AddQueue("zeva");
    Admin("-d zeva");
    return true;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      kill(pid_, SIGCONT);  // a daemon a test stopped ends too
      testing::WaitForChild(pid_, "cupsd after SIGTERM", 60);
      pid_ = -1;
    }
  }
  pid_t pid() const { return pid_; }
  bool Answers() const {
    http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 500, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
  }
  std::string Admin(const std::string& args) { return Shell("lpadmin " + args + " 2>&1"); }
  void AddQueue(const std::string& name) {
    Admin("-p " + name + " -E -v file://" + Out(name + ".ps").string() + " -m drv:///sample.drv/generic.ppd");
  }
  // The document of a job as it was sent.
  std::string Document(int id) const {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", id);
    std::string bytes;
    ReadWholeFile(dir_.path() / "spool" / name, bytes);
    return bytes;
  }
  fs::path DocumentPath(int id) const {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", id);
    return dir_.path() / "spool" / name;
  }
  std::string Command(const std::string& command) { return Shell(command + " 2>&1"); }
  fs::path Out(const std::string& name) const { return dir_.path() / "out" / name; }
  const std::string& socket() const { return socket_; }
  std::string ReadLog(const std::string& name) const {
    std::string text;
    ReadWholeFile(dir_.path() / "log" / name, text);
    return text;
  }

  // The jobs of queue, completed or not.
  struct Job {
    int id;
    std::string title;
    ipp_jstate_t state;
  };
  std::vector<Job> Jobs(const char* queue) const {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    std::vector<Job> out;
    for (int i = 0; i < n; ++i) out.push_back({jobs[i].id, jobs[i].title ? jobs[i].title : "", jobs[i].state});
    cupsFreeJobs(n, jobs);
    return out;
  }
  // Waits until the queue's newest job is done; its state.
  ipp_jstate_t WaitDone(const char* queue) const {
    for (int i = 0; i < 400; ++i) {
      const auto jobs = Jobs(queue);
      if (!jobs.empty() && jobs.back().state >= IPP_JSTATE_CANCELED) return jobs.back().state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return IPP_JSTATE_PENDING;
  }

 private:
  testing::TempDir dir_;
  std::string path_;
  std::string socket_;
  pid_t pid_ = -1;
};

// Starts the daemon or ends the test: skipped where CUPS is not installed,
// failed where it is and still does not start.
#define CUPSD_START(cupsd)                                                                              \
  if (std::string why; !cupsd.Start(why)) {                                                        \
    if (CupsPackageInstalled()) FAIL() << "the package cups is installed, but: " << why;          \
    GTEST_SKIP() << "SKIPPED: the CUPS tests need a cupsd of their own: " << why;                  \
  }
#define START_CUPSD(cupsd) \
  Cupsd cupsd;             \
  CUPSD_START(cupsd)

// A relay between the program and the daemon, on a socket of its own: it
// passes every byte on, and just before the request that brings a job's
// document (the second request to a queue, after the job's creation) it
// sends the daemon a signal: SIGSTOP leaves the program waiting for a
// server that no longer answers, SIGKILL ends the server in the middle of
// the job.
class Relay {
 public:
  Relay(const std::string& server, pid_t daemon, int signal)
      : server_(server), daemon_(daemon), signal_(signal), socket_((dir_.path() / "relay.sock").string()) {
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = Address(socket_);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0) return;
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    if (thread_.joinable()) {
      [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
      thread_.join();
    }
    for (int fd : {listen_, wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }
  const std::string& socket() const { return socket_; }
  // Waits until the daemon got the signal.
  bool WaitSignalled() {
    std::unique_lock lock(mutex_);
    return signalled_cv_.wait_for(lock, std::chrono::seconds(60), [&] { return signalled_; });
  }

 private:
  static sockaddr_un Address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    return a;
  }
  struct Pair {
    int client, server;
  };
  void Run() {
    std::vector<Pair> pairs;
    std::string seen;  // what the program sent, for the request lines
    int requests = 0;
    for (;;) {
      std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const Pair& p : pairs) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      const size_t polled = pairs.size();
      for (size_t i = 0; i < polled; ++i) {
        const pollfd& c = fds[2 + 2 * i];
        const pollfd& sv = fds[3 + 2 * i];
        bool open = true;
        char buf[65536];
        if (c.revents) {
          const ssize_t n = ::read(pairs[i].client, buf, sizeof buf);
          if (n <= 0) open = false;
          else {
            seen.append(buf, static_cast<size_t>(n));
            for (size_t at; (at = seen.find("POST /printers/")) != std::string::npos;) {
              seen.erase(0, at + 1);
              if (++requests == 2) {
                ::kill(daemon_, signal_);
                std::lock_guard lock(mutex_);
                signalled_ = true;
                signalled_cv_.notify_all();
              }
            }
            if (seen.size() > 64) seen.erase(0, seen.size() - 64);
            // A stopped daemon reads nothing: what does not fit is dropped.
            if (::send(pairs[i].server, buf, static_cast<size_t>(n), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
                errno != EAGAIN)
              open = false;
          }
        }
        if (open && sv.revents) {
          const ssize_t n = ::read(pairs[i].server, buf, sizeof buf);
          if (n <= 0 || ::send(pairs[i].client, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) open = false;
        }
        if (!open) {
          ::close(pairs[i].client);
          ::close(pairs[i].server);
          pairs.erase(pairs.begin() + static_cast<long>(i));
          break;  // the poll set changed
        }
      }
      if (fds[1].revents & POLLIN) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a = Address(server_);
        if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          pairs.push_back({client, server});
        } else {
          for (int fd : {client, server})
            if (fd >= 0) ::close(fd);
        }
      }
    }
    for (const Pair& p : pairs) {
      ::close(p.client);
      ::close(p.server);
    }
  }

  testing::TempDir dir_;
  std::string server_;
  pid_t daemon_;
  int signal_;
  std::string socket_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable signalled_cv_;
  bool signalled_ = false;
};

// The page count of the printer's PostScript output.
int PsPages(const fs::path& ps) {
  std::string text;
  if (ReadWholeFile(ps, text) != 0) return -1;
  const size_t at = text.rfind("%%Pages: ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 9);
}

int PdfPages(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

struct CupsHarness : Harness {
  explicit CupsHarness(std::string queue) {
    z.SetPrinter(std::make_unique<printer::CupsPrinter>(std::move(queue)));
    testing::SettingsAndTest(*this);
  }
  void Print(testing::Printout p) {
    testing::QueuePrintout(*this, p);
    EXPECT_TRUE(Run([&] { RunZeva(z); }));
  }
  // The error box's two lines.
  std::string Error() const { return Row(7, 11, 58); }
  std::string Detail() const { return Row(8, 11, 58); }
};

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

TEST(CupsPrinter, EachPrintoutArrivesAsOnePdfJobNamedAfterIt) {
  START_CUPSD(cupsd);
  for (const testing::PrintoutCase& c : testing::kPrintouts) {
    fs::remove(cupsd.Out("zeva.ps"));
    const size_t before = cupsd.Jobs("zeva").size();
    CupsHarness h("");  // the default destination
    h.Print(c.printout);
    ASSERT_EQ(cupsd.Jobs("zeva").size(), before + 1) << c.name;
    EXPECT_EQ(cupsd.WaitDone("zeva"), IPP_JSTATE_COMPLETED) << c.name << cupsd.ReadLog("error_log");
    const Cupsd::Job job = cupsd.Jobs("zeva").back();
    EXPECT_EQ(job.title, std::string(c.name) + " - Mathe 1");
    // One PDF document, one page through the driver.
    EXPECT_EQ(cupsd.Document(job.id).rfind("%PDF-", 0), 0u) << c.name;
    EXPECT_EQ(PdfPages(cupsd.DocumentPath(job.id)), 1) << c.name;
    EXPECT_EQ(PsPages(cupsd.Out("zeva.ps")), 1) << c.name;
    // The job asks for A4, the page it was laid out on, though the queue's
    // default is US Letter.
    std::string ps;
    ReadWholeFile(cupsd.Out("zeva.ps"), ps);
    EXPECT_NE(ps.find("%%HiResBoundingBox: 0 0 595.00 842.00"), std::string::npos) << c.name;
    const std::string text = Shell("pdftotext -layout '" + cupsd.DocumentPath(job.id).string() + "' - 2>/dev/null");
    const char* expected = c.printout == testing::Printout::Evaluation ? "Auswertung der Mathe 1"
                           : c.printout == testing::Printout::Cover    ? "Klasse/Kurs : 7b"
                                                                       : "Der verwendete Punktemaßstab";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(Trimmed(h.Row(23)), "Gedruckt auf »zeva«") << c.name;
  }
}

// Names and a test name full of control bytes: the queue shows the job's
// title and the document holds the names with "?" for them, on one page
// (the form feed of a name is no page break).
TEST(CupsPrinter, ControlBytesOfTheUsersDataReachNoJob) {
  START_CUPSD(cupsd);
  testing::Harness h;
  h.z.SetPrinter(std::make_unique<printer::CupsPrinter>("zeva"));
  testing::HostileFiles(h);
  testing::QueuePrintout(h, testing::Printout::Evaluation);
  EXPECT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(Trimmed(h.Row(23)), "Gedruckt auf »zeva«");
  ASSERT_EQ(cupsd.WaitDone("zeva"), IPP_JSTATE_COMPLETED) << cupsd.ReadLog("error_log");
  const Cupsd::Job job = cupsd.Jobs("zeva").back();
  EXPECT_EQ(job.title, "Auswertung - Ma?[2Jthe 1");
  EXPECT_EQ(PdfPages(cupsd.DocumentPath(job.id)), 1);
  const std::string text = Shell("pdftotext -layout '" + cupsd.DocumentPath(job.id).string() + "' - 2>/dev/null");
  EXPECT_NE(text.find("An?]0;weg?na Mül?ler? :"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

TEST(CupsPrinter, ANamedQueueAndALongPrintoutOnTwoSheets) {
  START_CUPSD(cupsd);
  cupsd.AddQueue("zweite");
  printer::CupsPrinter p("zweite");
  printer::PrintJob job({"Auswertung", "Lang"});
  for (int i = 1; i <= 70; ++i) job.Line("Zeile " + std::to_string(i));
  p.Print(job);
  EXPECT_EQ(p.TakeNote(), "Gedruckt auf \xAFzweite\xAE");
  EXPECT_EQ(cupsd.WaitDone("zweite"), IPP_JSTATE_COMPLETED);
  EXPECT_EQ(PsPages(cupsd.Out("zweite.ps")), 2);
  EXPECT_TRUE(cupsd.Jobs("zeva").empty());
}

TEST(CupsPrinter, FailuresEndInTheErrorBoxWithTheirWords) {
  START_CUPSD(cupsd);
  struct Case {
    const char* queue;
    const char* setup;  // a command run before the print
    std::string detail;
  };
  const Case cases[] = {
      {"fehlt", "", "Drucker »fehlt« nicht gefunden"},
      {"zeva", "cupsdisable zeva", "Drucker »zeva« ist angehalten"},
      {"zeva", "cupsreject zeva", "Drucker »zeva« nimmt keine Aufträge an"},
  };
  for (const Case& c : cases) {
    cupsd.Command("cupsenable zeva; cupsaccept zeva");
    if (*c.setup) cupsd.Command(c.setup);
    const size_t before = cupsd.Jobs("zeva").size();
    CupsHarness h(c.queue);
    h.Print(testing::Printout::Scale);
    EXPECT_NE(h.Error().find("Fehler Nr. 25"), std::string::npos) << h.Error();
    EXPECT_EQ(Trimmed(h.Detail()), c.detail);
    EXPECT_EQ(cupsd.Jobs("zeva").size(), before) << "a job was left: " << c.detail;
    EXPECT_TRUE(Trimmed(h.Row(23)).empty()) << h.Row(23);
  }
}

TEST(CupsPrinter, NoDaemonIsError25AndThePrinterChoiceFallsBackToPdf) {
  START_CUPSD(cupsd);
  EXPECT_EQ(printer::DefaultChoice(), (printer::PrinterChoice{printer::PrinterChoice::Kind::System, ""}));
  EXPECT_EQ(printer::CupsDefaultDestination(), "zeva");
  cupsd.Stop();
  CupsHarness h("zeva");
  h.Print(testing::Printout::Evaluation);
  EXPECT_NE(h.Error().find("Es ist der Fehler Nr. 25 in Z."), std::string::npos) << h.Error();
  EXPECT_EQ(Trimmed(h.Detail()), "Druckdienst (CUPS) nicht erreichbar");
  EXPECT_EQ(printer::DefaultChoice(), (printer::PrinterChoice{printer::PrinterChoice::Kind::Pdf, ""}));
}

// The daemon stopped or killed while the job's document is on its way: the
// printout ends in the error box, within the time limit, with what happened.
TEST(CupsPrinter, AServerThatStopsOrDiesInTheMiddleOfAJobIsSaidSo) {
  const struct {
    int signal;
    const char* detail;
  } cases[] = {
      {SIGSTOP, "Druckdienst (CUPS) antwortet nicht"},
      {SIGKILL, "Verbindung zum Druckdienst (CUPS) abgebrochen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    START_CUPSD(cupsd);
    Relay relay(cupsd.socket(), cupsd.pid(), c.signal);
    testing::Harness h;
    h.z.SetPrinter(std::make_unique<printer::CupsPrinter>("zeva", 2000));
    testing::SettingsAndTest(h);
    testing::QueuePrintout(h, testing::Printout::Evaluation);
    setenv("CUPS_SERVER", relay.socket().c_str(), 1);
    cupsSetServer(relay.socket().c_str());
    EXPECT_TRUE(h.Run([&] { RunZeva(h.z); }));
    setenv("CUPS_SERVER", cupsd.socket().c_str(), 1);
    cupsSetServer(cupsd.socket().c_str());
    EXPECT_TRUE(relay.WaitSignalled()) << "the job's document never went out";
    EXPECT_NE(h.Row(7, 11, 58).find("Fehler Nr. 25"), std::string::npos) << h.Row(7, 11, 58);
    EXPECT_EQ(Trimmed(h.Row(8, 11, 58)), c.detail);
  }
}

// A server that takes connections but answers nothing is no default printer:
// the first printout goes to a PDF file after the probe's second.
TEST(CupsPrinter, AStoppedServerIsNoDefaultChoice) {
  START_CUPSD(cupsd);
  ASSERT_EQ(kill(cupsd.pid(), SIGSTOP), 0);
  EXPECT_EQ(printer::CupsDefaultDestination(), "");
  EXPECT_EQ(printer::DefaultChoice(), (printer::PrinterChoice{printer::PrinterChoice::Kind::Pdf, ""}));
}

// SIGTERM while the program waits for a stopped server: the unsaved test is
// rescued and the program ends by the signal, without waiting for the limit.
TEST(CupsPrinter, ASignalWhileTheServerIsSilentRescuesTheTest) {
  START_CUPSD(cupsd);
  Relay relay(cupsd.socket(), cupsd.pid(), SIGSTOP);
  testing::TempDir dir;
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  const std::string socket = relay.socket();
  testing::PtyProgram zeva(dir.path(), [&] {
    setenv("ZEVA_DRUCKER", "system:zeva", 1);
    setenv("CUPS_SERVER", socket.c_str(), 1);
  });
  ASSERT_TRUE(zeva.WaitFor("Notenblick V 4.0"));
  // The basic data of a new test (not saved), then the scale printout.
  const struct {
    const char* keys;
    const char* wait;
  } steps[] = {
      {"\r", "Name der Arbeit"}, {"Physik\r\r\r\r1\r0\r", "Punkte f"}, {"10\r", "O.K."},
      {"a", "Notenblick V 4.0"}, {"\x1b" "m", "trachten"},
      {"b", "drucken"},
  };
  for (const auto& step : steps) {
    const size_t from = zeva.output().size();
    zeva.Send(step.keys);
    ASSERT_TRUE(zeva.WaitFor(step.wait, from)) << step.wait << ":\n" << zeva.output().substr(from);
  }
  const size_t from = zeva.output().size();
  zeva.Send("m");
  ASSERT_TRUE(relay.WaitSignalled());
  zeva.Signal(SIGTERM);
  EXPECT_EQ(zeva.WaitExit(), 128 + SIGTERM) << zeva.output().substr(from);
  EXPECT_EQ(zeva.output().find("antwortet nicht", from), std::string::npos) << "the limit passed first";
  const std::string rescue = ReadFileBytes(dir.path() / kRescueName);
  EXPECT_EQ(rescue.rfind("Physik\r\n", 0), 0u) << rescue;
}

TEST(CupsPrinter, AServerWithoutADefaultDestinationMeansPdf) {
  START_CUPSD(cupsd);
  cupsd.Admin("-x zeva");
  EXPECT_EQ(printer::CupsDefaultDestination(), "");
  EXPECT_EQ(printer::DefaultChoice(), (printer::PrinterChoice{printer::PrinterChoice::Kind::Pdf, ""}));
  CupsHarness h("");
  h.Print(testing::Printout::Scale);
  EXPECT_EQ(Trimmed(h.Detail()), "Kein Standarddrucker eingerichtet");
}

TEST(CupsPrinter, WithoutAChoiceTheServerIsAskedAtTheFirstPrintout) {
  // ZEVA starts while no server answers on the socket; the server and its
  // default destination are there by the time of the printout.
  Cupsd cupsd;
  testing::TempDir dir;
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  fs::copy_file(testing::kThreeColumns, dir.path() / "MATHE.SEQ");
  const std::string socket = cupsd.socket();
  testing::PtyProgram zeva(dir.path(), [&] {
    unsetenv("ZEVA_DRUCKER");
    setenv("CUPS_SERVER", socket.c_str(), 1);
  });
  ASSERT_TRUE(zeva.WaitFor("Notenblick V 4.0"));
  CUPSD_START(cupsd);
  const struct {
    const char* keys;
    const char* wait;
  } steps[] = {
      {"\x1b" "d", "inlesen"}, {"\r", "MATHE.SEQ"}, {"\r", "Notenblick V 4.0"}, {"\x1b[C", "trachten"},
      {"b", "drucken"},         {"m", "Gedruckt auf"},
  };
  for (const auto& step : steps) {
    const size_t from = zeva.output().size();
    zeva.Send(step.keys);
    ASSERT_TRUE(zeva.WaitFor(step.wait, from)) << step.wait << ":\n" << zeva.output().substr(from);
  }
  EXPECT_EQ(cupsd.WaitDone("zeva"), IPP_JSTATE_COMPLETED);
  ASSERT_EQ(cupsd.Jobs("zeva").size(), 1u);
  EXPECT_EQ(cupsd.Jobs("zeva")[0].title, "Maßstab - Mathe 1");
}

}  // namespace
}  // namespace zeva
