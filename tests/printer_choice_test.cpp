// SPDX-License-Identifier: GPL-3.0-or-later
// The printer chosen at start: --drucker=ZIEL, ZEVA_DRUCKER, and the program's
// answer to wrong ones.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>

#include <chrono>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "print_paths.h"
#include "run_program.h"
#include "shell/shell.h"
#include "printer/cups_printer.h"
#include "printer/pdf_printer.h"
#include "printer/printer_choice.h"
#include "shell/command_line.h"

namespace zeva {
namespace {

using printer::PrinterChoice;
using Kind = PrinterChoice::Kind;

// Runs each row through ParseCommandLine and compares the parsed printer, whether the line counts
// as Wrong, and the form of the message. The row with --drucker=drucker beside the variable "pdf"
// fixes that a bad option is an error of its own: the valid variable does not step in for it.
TEST(PrinterChoice, OptionsAndVariable) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    std::optional<PrinterChoice> printer;
    bool error;
  };
  // Target names match by case, so "pdf" is taken and "PDF" refused. "system" alone gives a choice
  // with an empty queue name, but "system:" with nothing after the colon is an error.
  const Case cases[] = {
      {{"--drucker=system"}, nullptr, PrinterChoice{Kind::System, ""}, false},
      {{"--drucker=system:Büro_2"}, nullptr, PrinterChoice{Kind::System, "Büro_2"}, false},
      {{"--drucker=pdf"}, nullptr, PrinterChoice{Kind::Pdf, ""}, false},
      {{"--drucker=datei"}, nullptr, PrinterChoice{Kind::File, ""}, false},
      {{"--drucker", "pdf"}, nullptr, PrinterChoice{Kind::Pdf, ""}, false},
      {{}, "datei", PrinterChoice{Kind::File, ""}, false},
      {{}, "system:lp", PrinterChoice{Kind::System, "lp"}, false},
      {{"--drucker=pdf"}, "datei", PrinterChoice{Kind::Pdf, ""}, false},  // the option wins
      {{}, "", std::nullopt, false},                                       // empty: not set
      {{}, nullptr, std::nullopt, false},
      {{"--drucker=PDF"}, nullptr, std::nullopt, true},
      {{"--drucker=system:"}, nullptr, std::nullopt, true},
      {{"--drucker="}, nullptr, std::nullopt, true},
      {{"--drucker"}, nullptr, std::nullopt, true},
      {{"--drucker=drucker"}, "pdf", std::nullopt, true},
      {{}, "papier", std::nullopt, true},
      {{"--farbe"}, nullptr, std::nullopt, true},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    what += c.env ? std::string("ZEVA_DRUCKER=") + c.env : "";
    // The pointers borrow the strings in c.args, which live as long as the table, so they stay
    // valid through the call.
    std::vector<const char*> args;
    for (const auto& a : c.args) args.push_back(a.c_str());
    // The variable's value is passed in, with null for unset, so a ZEVA_DRUCKER in the environment
    // of the test run has no effect here.
    const shell::CommandLine o = shell::ParseCommandLine(args, c.env);
    EXPECT_EQ(o.printer, c.printer) << what;
    // Compares two truth values, so a valid row that is refused fails as surely as a wrong row
    // that is accepted.
    EXPECT_EQ(o.kind == shell::CommandLine::Kind::Wrong, c.error) << what;
    if (c.error) {
      // The message carries no line break of its own. rfind with position 0 can match only at the
      // very start, which makes the next check a prefix test.
      EXPECT_EQ(o.error.find('\n'), std::string::npos) << what;
      EXPECT_EQ(o.error.rfind("zeva: ", 0), 0u) << what;
    } else {
      EXPECT_EQ(o.kind, shell::CommandLine::Kind::Screen) << what;
    }
  }
  // Help is given even though the variable holds a value that names no printer.
  const char* help[] = {"--help"};
  EXPECT_EQ(shell::ParseCommandLine(help, "falsch").kind, shell::CommandLine::Kind::Help);
}

// A start may name one test file to open (as Windows does for a
// double-click on it), beside the printer; a second one is refused.
TEST(CommandLine, AStartTakesOneTestFileToOpen) {
  using Kind = shell::CommandLine::Kind;
  // The row with --help expects the file name in open as well: asking for help changes the kind
  // but does not drop the word already parsed.
  const struct {
    std::vector<const char*> args;
    Kind kind;
    std::string open;
  } kCases[] = {
      {{"MATHE.SEQ"}, Kind::Screen, "MATHE.SEQ"},
      {{"C:\\Klassen\\7b\\Prüfung.seq", "--drucker=pdf"}, Kind::Screen, "C:\\Klassen\\7b\\Prüfung.seq"},
      {{"--drucker", "pdf", "Klasse 7b/a.seq"}, Kind::Screen, "Klasse 7b/a.seq"},
      {{"a.seq", "b.seq"}, Kind::Wrong, ""},
      {{"--help", "a.seq"}, Kind::Help, "a.seq"},
      {{}, Kind::Screen, ""},
  };
  for (const auto& c : kCases) {
    std::string what;
    for (const char* a : c.args) what.append(a).append(" ");
    SCOPED_TRACE(what);
    const shell::CommandLine line = shell::ParseCommandLine(c.args, nullptr);
    EXPECT_EQ(line.kind, c.kind);
    if (c.kind == Kind::Wrong) {
      // The message names the second file, so this literal fits only a row whose surplus word is
      // b.seq. Another refused row with other names would need its own expected text.
      EXPECT_EQ(line.error, "zeva: nur eine Testdatei zum Öffnen, nicht auch »b.seq«");
      continue;
    }
    EXPECT_EQ(line.open, c.open);
  }
}

// A command option makes the whole line that command's: its test file and
// -o once each, in any order, and nothing else; the first word after the
// option is the test file whatever it looks like.
TEST(CommandLine, ACommandTakesItsFileAndOutputOnly) {
  using Kind = shell::CommandLine::Kind;
  const struct {
    std::vector<const char*> args;
    Kind kind;
    const char* command;  // the command run, or whose usage is said
    std::vector<std::string> tests;
    std::optional<std::string> output;
    // Rows that leave this out get null and expect the command's usage line. Only the mixtures of
    // two commands, or of a command with --drucker, have a message of their own.
    const char* said = nullptr;  // a Wrong line's message other than the usage line
  } kCases[] = {
      {{"--export", "t.seq"}, Kind::Command, "--export", {"t.seq"}, std::nullopt},
      {{"-o", "a.csv", "--export", "t.seq"}, Kind::Command, "--export", {"t.seq"}, "a.csv"},
      {{"--rueckmeldung", "-x.seq", "-o", "s.pdf"}, Kind::Command, "--rueckmeldung", {"-x.seq"}, "s.pdf"},
      {{"--export"}, Kind::Wrong, "--export", {}, std::nullopt},
      {{"--export", "a.seq", "b.seq"}, Kind::Wrong, "--export", {}, std::nullopt},
      {{"--export", "a.seq", "--rueckmeldung", "b.seq"}, Kind::Wrong, "--export", {}, std::nullopt,
       "zeva: --export und --rueckmeldung gehen nicht in einem Aufruf, bitte nacheinander"},
      {{"--export", "a.seq", "-o"}, Kind::Wrong, "--export", {}, std::nullopt},
      {{"--export", "a.seq", "-o", ""}, Kind::Wrong, "--export", {}, std::nullopt},
      {{"--export", ""}, Kind::Wrong, "--export", {}, std::nullopt},
      {{"--export", "a.seq", "-o", "x", "-o", "y"}, Kind::Wrong, "--export", {}, std::nullopt},
      {{"--help", "--rueckmeldung", "a.seq"}, Kind::Wrong, "--rueckmeldung", {}, std::nullopt},
      {{"--rueckmeldung", "a.seq", "--drucker=pdf"}, Kind::Wrong, "--rueckmeldung", {}, std::nullopt,
       "zeva: --drucker gilt nur beim Start mit dem Bildschirm, nicht mit --rueckmeldung"},
      {{"--drucker", "pdf", "--export", "a.seq"}, Kind::Wrong, "--export", {}, std::nullopt,
       "zeva: --drucker gilt nur beim Start mit dem Bildschirm, nicht mit --export"},
      {{"--version"}, Kind::Version, nullptr, {}, std::nullopt},
      {{}, Kind::Screen, nullptr, {}, std::nullopt},
  };
  for (const auto& c : kCases) {
    std::string what;
    for (const char* a : c.args) what.append(a).append(" ");
    SCOPED_TRACE(what);
    const shell::CommandLine line = shell::ParseCommandLine(c.args, nullptr);
    EXPECT_EQ(line.kind, c.kind);
    // A start without a command, such as --version or an empty line, must leave the pointer null;
    // there is then no request to compare.
    if (c.command == nullptr) {
      EXPECT_EQ(line.command, nullptr);
      continue;
    }
    // A fatal check, because the pointer is dereferenced right after it.
    ASSERT_NE(line.command, nullptr);
    EXPECT_EQ(line.command->option, c.command);
    if (c.kind == Kind::Wrong && c.said) {
      EXPECT_EQ(line.error, c.said);
    } else if (c.kind == Kind::Wrong) {
      // Comparing with UsageLine alone would also pass if that function itself returned nonsense,
      // so the next check holds its beginning against a literal. The literal stops after "AUS."
      // and leaves open which file ending follows.
      EXPECT_EQ(line.error, shell::UsageLine(*line.command));
      EXPECT_EQ(line.error.rfind(std::string("zeva: Aufruf: zeva ") + c.command + " DATEI.seq [-o AUS.", 0), 0u)
          << line.error;
    } else {
      EXPECT_EQ(line.request.tests, c.tests);
      EXPECT_EQ(line.request.output, c.output);
    }
  }
}

// MakePrinter hands back its result through a base pointer, so dynamic_cast is what tells the
// concrete class. For the file and the system printer the test also checks that the directory and
// the queue name reached the object.
TEST(PrinterChoice, EachChoiceMakesItsPrinter) {
  testing::TempDir dir;
  EXPECT_NE(dynamic_cast<printer::PdfPrinter*>(printer::MakePrinter({Kind::Pdf, ""}, dir.path()).get()), nullptr);
  auto file = printer::MakePrinter({Kind::File, ""}, dir.path());
  // Must be fatal: the next line calls path() through the same cast, which would be a null pointer
  // for another class.
  ASSERT_NE(dynamic_cast<printer::FilePrinter*>(file.get()), nullptr);
  EXPECT_EQ(dynamic_cast<printer::FilePrinter*>(file.get())->path(), dir.path() / "ZEVA.PRN");
  auto cups = printer::MakePrinter({Kind::System, "Labor"}, dir.path());
  ASSERT_NE(dynamic_cast<printer::CupsPrinter*>(cups.get()), nullptr);
  EXPECT_EQ(dynamic_cast<printer::CupsPrinter*>(cups.get())->queue(), "Labor");
}

// status is the exit code, or 128 plus the signal number if a signal ended the program (signal 9
// gives 137), or -1 if WaitForChild returned -1. The child itself uses 126 when its setup fails
// and 127 when the program cannot be executed.
struct Result {
  int status = -1;
  std::string out, err;
};

// Runs the built program with args and ZEVA_DRUCKER (null: unset), output to
// files.
Result RunZeva(const std::vector<std::string>& args, const char* env) {
  testing::TempDir dir;
  const std::filesystem::path out = dir.path() / "out", err = dir.path() / "err";
  const pid_t pid = fork();
  // The child leaves this block only through execv or _exit. Returning from it would carry on the
  // test run in a second process, and plain exit would flush stdio buffers copied from the parent.
  if (pid == 0) {
    if (env) setenv("ZEVA_DRUCKER", env, 1);
    else unsetenv("ZEVA_DRUCKER");
    // The redirected streams survive execv, so the program writes straight into the two files.
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(ZEVA_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execv(ZEVA_BINARY, argv.data());
    _exit(127);
  }
  Result r;
  std::string what = ZEVA_BINARY;
  for (const auto& a : args) what += " " + a;
  // The files are read only after the child has ended, so their contents are complete.
  const int status = testing::WaitForChild(pid, what);
  r.status = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream o(out), e(err);
  r.out.assign(std::istreambuf_iterator<char>(o), {});
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

TEST(PrinterChoice, AWrongTargetEndsTheStartWithOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    const char* shown;
  };
  const Case cases[] = {
      {{"--drucker=laser"}, nullptr, "»laser«"},
      {{}, "Drucker1", "»Drucker1«"},
      {{"--unbekannt"}, nullptr, "»--unbekannt«"},
  };
  for (const Case& c : cases) {
    const Result r = RunZeva(c.args, c.env);
    EXPECT_EQ(r.status, 2) << c.shown;
    EXPECT_TRUE(r.out.empty()) << "the screen was taken: " << r.out;
    // Must be fatal and come before the line check: for an empty string both find and size() - 1
    // give the largest size_t, and the comparison below would pass.
    ASSERT_FALSE(r.err.empty()) << c.shown;
    // The first line break has to be the last character, which means exactly one finished line.
    // For "zeva: x\n", 8 characters long, find gives 7, equal to size() - 1.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
  }
}

TEST(PrinterChoice, HelpListsTheOption) {
  const Result r = RunZeva({"--help"}, nullptr);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--drucker=ZIEL"), std::string::npos) << r.out;
  for (const char* t : {"system:NAME", "pdf", "datei", "ZEVA_DRUCKER"}) EXPECT_NE(r.out.find(t), std::string::npos) << t;
  // Help is plain text that can be piped or saved, with no terminal control sequences in it.
  EXPECT_EQ(r.out.find("\x1b["), std::string::npos);
}

// The built program in a pseudo-terminal, started with args in dir.
class Terminal {
 public:
  // env: variables set for the program (name, value).
  Terminal(const std::filesystem::path& dir, const std::vector<std::string>& args,
           const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // The size is handed over when the terminal is created, so the program sees 30 rows and 100
    // columns from its first query.
    struct winsize ws {};
    ws.ws_row = 30;
    ws.ws_col = 100;
    // The child gets the terminal's other end as its standard input, output and error; the parent
    // keeps master_ to type keys and read the screen.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      // Cleared before the loop below, so a value from the test run does not leak in while a test
      // can still set one through env.
      unsetenv("ZEVA_DRUCKER");
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(ZEVA_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ZEVA_BINARY, argv.data());
      _exit(127);
    }
  }
  // Ends a program that is still running, for example after a failed assertion, and reaps it.
  // After WaitExit has collected the child pid_ is -1, so no signal goes to a process number that
  // may have been reused.
  ~Terminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  // Collects output until text appears behind the last match, and returns false after 15 seconds
  // or when the terminal can no longer be read. It searches the collected bytes from seen_ on, not
  // just the newest piece, so a text split over two reads is still found.
  bool WaitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (out_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      struct pollfd p {master_, POLLIN, 0};
      // Wakes every 100 ms even if the program is silent, so that the time limit is checked.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[8192];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<size_t>(n));
    }
    // Moves past the match, so waiting for the same text again needs it to be drawn again. A
    // 16-character text found at 100 sets seen_ to 116.
    seen_ = out_.find(text, seen_) + text.size();
    return true;
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Returns the exit code, 128 plus the signal number, or -1 if the program still runs after 15
  // seconds. What it reads meanwhile is dropped, so output() does not contain it.
  int WaitExit() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Tells the destructor that there is nothing left to kill or reap.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Reads what it still writes, so it never blocks on a full terminal.
      struct pollfd p {master_, POLLIN, 0};
      char buf[8192];
      // The pause also covers a failed read: once the program has closed its side, poll returns at
      // once, and the loop would otherwise spin until waitpid reports the end.
      if (poll(&p, 1, 20) <= 0 || read(master_, buf, sizeof buf) <= 0) usleep(20000);
    }
    return -1;
  }
  const std::string& output() const { return out_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  size_t seen_ = 0;
};

// Reads MATHE.SEQ and prints the scale.
void StartScalePrintout(Terminal& t) {
  ASSERT_TRUE(t.WaitFor("Notenblick V 4.0")) << t.output();
  // Alt+D arrives as Escape followed by the letter. The literal is split because d is a hex digit
  // and would otherwise be taken into the \x escape.
  t.Send("\x1b" "d");
  ASSERT_TRUE(t.WaitFor("inlesen"));
  t.Send("\r");
  ASSERT_TRUE(t.WaitFor("MATHE.SEQ"));
  t.Send("\r");
  // This is the second wait for the same text. It passes only when the title screen is drawn anew
  // after the file was read, so the next key does not come too early.
  ASSERT_TRUE(t.WaitFor("Notenblick V 4.0"));
  t.Send("\x1b[C");  // the next title: Maßstab
  ASSERT_TRUE(t.WaitFor("trachten"));  // only changed cells are sent
  t.Send("b");
  ASSERT_TRUE(t.WaitFor("drucken"));
  // Returns without waiting for a result, since callers expect different ones: a note on where the
  // printout went, or an error box.
  t.Send("m");
}

// Keeps failure messages short: of 5000 bytes it gives those from 2000 on, and output of up to
// 3000 bytes comes back whole.
std::string Tail(const Terminal& t) { return t.output().substr(t.output().size() > 3000 ? t.output().size() - 3000 : 0); }

void EndFromTheTitleScreen(Terminal& t) {
  // The sequence of the Page Down key. The program must be at its title screen when this is
  // called.
  t.Send("\x1b[6~");
  ASSERT_TRUE(t.WaitFor("ZEVA beenden"));
  t.Send("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

// ... then waits for the line that tells where it went, and ends the program.
void PrintScaleInTheTerminal(Terminal& t, const std::string& note) {
  // A failed ASSERT inside a helper returns from that helper only; the wrapper makes this function
  // stop as well.
  ASSERT_NO_FATAL_FAILURE(StartScalePrintout(t));
  ASSERT_TRUE(t.WaitFor(note)) << Tail(t);
  ASSERT_NO_FATAL_FAILURE(EndFromTheTitleScreen(t));
}

TEST(PrinterChoice, DateiAppendsTheJobBytesUnchangedToZevaPrn) {
  // The job as the printout makes it, on the headless device.
  testing::Harness h;
  testing::SettingsAndTest(h);
  testing::QueuePrintout(h, testing::Printout::Scale);
  ASSERT_TRUE(h.Run([&] { zeva::RunZeva(h.z); }));
  // Exactly one job, because jobs()[0] is compared below with the whole of ZEVA.PRN.
  ASSERT_EQ(h.printer->jobs().size(), 1u);

  testing::TempDir dir;
  // The same test file as in the headless run, so both runs print the same scale.
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  std::filesystem::copy_file(testing::kThreeColumns, dir.path() / "MATHE.SEQ");
  {
    // The inner block ends this program before the file is read, and before the second program
    // starts in the same folder.
    Terminal t(dir.path(), {"--drucker=datei"});
    PrintScaleInTheTerminal(t, "Angehängt an ZEVA.PRN");
  }
  EXPECT_EQ(ReadFileBytes(dir.path() / "ZEVA.PRN"), h.printer->jobs()[0]);
  {
    Terminal t(dir.path(), {"--drucker=pdf"});
    // The space in the title "Mathe 1" becomes an underscore in the file name. The part after the
    // last hyphen is left unchecked.
    PrintScaleInTheTerminal(t, "Gespeichert als Maßstab-Mathe_1-");
  }
  int pdfs = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    pdfs += e.path().extension() == ".pdf" && e.path().filename().string().starts_with("Maßstab-Mathe_1-");
  EXPECT_EQ(pdfs, 1);
  EXPECT_EQ(ReadFileBytes(dir.path() / "ZEVA.PRN"), h.printer->jobs()[0]);  // not printed to twice
}


// The path of a loaded shared library whose name starts with prefix.
std::string LoadedLibrary(const std::string& prefix) {
  // Each line of this Linux file describes one mapping of the test process, with the path, if
  // there is one, at the end. The first slash therefore starts the path, and mappings without a
  // file are skipped. An empty result means no such library is loaded.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t at = line.find('/');
    if (at == std::string::npos) continue;
    const std::string path = line.substr(at);
    if (std::filesystem::path(path).filename().string().starts_with(prefix)) return path;
  }
  return {};
}

TEST(PrinterChoice, AMissingPrintingLibraryIsError25AndZevaGoesOn) {
  // The program finds a library in LD_LIBRARY_PATH before the system's: an
  // empty file there is a library that cannot be loaded, another library
  // under the name one that lacks the functions.
  const std::string other = LoadedLibrary("libz.so");
  ASSERT_FALSE(other.empty());
  struct Case {
    const char* target;  // null: no choice
    const char* soname;
    bool empty;
    const char* shown;
  };
  // An empty file must be reported as not installed, a foreign library as too old. The last row
  // shows that the system printer needs cairo too: without it the PDF library's message appears
  // although CUPS was chosen.
  const Case cases[] = {
      {"pdf", "libcairo.so.2", true, "PDF-Bibliothek cairo nicht installiert"},
      {"pdf", "libcairo.so.2", false, "PDF-Bibliothek cairo ist zu alt"},
      {"pdf", "libfontconfig.so.1", true, "Schriftbibliothek fontconfig nicht installiert"},
      {"system", "libcups.so.2", true, "Druckbibliothek CUPS nicht installiert"},
      {"system:Labor", "libcups.so.2", false, "Druckbibliothek CUPS ist zu alt"},
      {"system", "libcairo.so.2", true, "PDF-Bibliothek cairo nicht installiert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " without " + c.soname);
    testing::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
    std::filesystem::copy_file(testing::kThreeColumns, dir.path() / "MATHE.SEQ");
    const std::filesystem::path libs = dir.path() / "libs";
    std::filesystem::create_directory(libs);
    // Opening the stream is enough to create the empty file. Its name must be the soname, as that
    // is what the loader looks for.
    if (c.empty) std::ofstream(libs / c.soname);
    else std::filesystem::copy_file(other, libs / c.soname);
    // The variable is set only in the child, before execv, because the loader reads it at program
    // start; the test process keeps its own libraries.
    Terminal t(dir.path(), {std::string("--drucker=") + c.target}, {{"LD_LIBRARY_PATH", libs.string()}});
    ASSERT_NO_FATAL_FAILURE(StartScalePrintout(t));
    ASSERT_TRUE(t.WaitFor("Fehler Nr. 25")) << Tail(t);
    // WaitFor only searches forward, so the explanation has to follow the error number on the
    // screen.
    ASSERT_TRUE(t.WaitFor(c.shown)) << Tail(t);
    t.Send("\r");  // the box ends; ZEVA goes on at the title screen
    ASSERT_TRUE(t.WaitFor("Notenblick V 4.0")) << Tail(t);
    ASSERT_NO_FATAL_FAILURE(EndFromTheTitleScreen(t));
    int pdfs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) pdfs += e.path().extension() == ".pdf";
    // A failed printout must leave no PDF behind, not even a partly written one.
    EXPECT_EQ(pdfs, 0);
  }
}

TEST(PrinterChoice, WithoutLibcupsTheDefaultIsPdf) {
  testing::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  std::filesystem::copy_file(testing::kThreeColumns, dir.path() / "MATHE.SEQ");
  const std::filesystem::path libs = dir.path() / "libs";
  std::filesystem::create_directory(libs);
  std::ofstream(libs / "libcups.so.2");
  // Neither option nor variable is given, and Terminal clears ZEVA_DRUCKER. The same empty
  // libcups.so.2 gives error 25 when "system" is asked for by name; without a choice the program
  // falls back to a PDF.
  Terminal t(dir.path(), {}, {{"LD_LIBRARY_PATH", libs.string()}});
  PrintScaleInTheTerminal(t, "Gespeichert als Maßstab-Mathe_1-");
}

}  // namespace
}  // namespace zeva
