// Printouts through a real CUPS daemon of the test's own, on a private socket,
// with queues that write each job to a file.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "base/fileio.h"
#include "print_paths.h"
#include "pty_program.h"
#include "printer/cups_printer.h"
#include "printer/printer_choice.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// cupsd in the foreground with everything in a temporary folder. The queue
// "zeva", the default, has the sample generic PostScript driver and writes
// each job to out/zeva.ps; the documents as sent are kept in the spool.
class Cupsd {
 public:
  Cupsd() {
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
  }

  // Starts the daemon and sets up the queues; false with the reason in why.
  bool Start(std::string& why) {
    if (Shell("command -v cupsd lpadmin").empty()) {
      why = "cupsd or lpadmin not installed (Debian package cups)";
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
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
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
  std::string socket_;
  pid_t pid_ = -1;
};

#define START_CUPSD(cupsd)                                                  \
  Cupsd cupsd;                                                              \
  if (std::string why; !cupsd.Start(why)) {                                 \
    GTEST_SKIP() << "SKIPPED: the CUPS tests need a cupsd of their own: " << why; \
  }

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
    const std::string text = Shell("pdftotext -layout '" + cupsd.DocumentPath(job.id).string() + "' - 2>/dev/null");
    const char* expected = c.printout == testing::Printout::Evaluation ? "Auswertung der Mathe 1"
                           : c.printout == testing::Printout::Cover    ? "Klasse/Kurs : 7b"
                                                                       : "Der verwendete Punktemaßstab";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(Trimmed(h.Row(23)), "Gedruckt auf »zeva«") << c.name;
  }
}

TEST(CupsPrinter, ANamedQueueAndALongPrintoutOnTwoSheets) {
  START_CUPSD(cupsd);
  cupsd.AddQueue("zweite");
  printer::CupsPrinter p("zweite");
  ui::PrintJob job({"Auswertung", "Lang"});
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
  if (std::string why; !cupsd.Start(why)) GTEST_SKIP() << "SKIPPED: the CUPS tests need a cupsd of their own: " << why;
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
