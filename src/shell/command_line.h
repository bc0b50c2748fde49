// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, read in one place: the options of a start
// with the screen (--drucker, --help, --version) and the commands that work
// on a saved test or grade book without one (--export, --rueckmeldung,
// --notenliste). Each command is one
// row of a table (its option, what it takes, its help, what runs it), from
// which the parser, the usage lines and zeva --help are made.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/layer.h"
#include "printer/printer_choice.h"

namespace zeva::shell {

// A command on saved tests, as the command line gave it.
struct CommandRequest {
  std::vector<std::string> tests;     // the test files named after the option
  std::optional<std::string> output;  // -o AUS, if given
};

// A command that works without the screen: "--export DATEI.seq [-o AUS.csv]".
struct Command {
  std::string_view option;      // "--export"
  std::string_view operand;     // what follows it: "DATEI.seq"
  std::string_view outputName;  // what -o takes: "AUS.csv"
  size_t mostTests;             // how many test files it takes (at least one)
  std::string_view help;        // the lines under it in zeva --help (UTF-8, each ended by \n)
  // Runs it; the exit status. Text for the terminal goes through Say.
  int (*run)(const CommandRequest& request, std::FILE* out, std::FILE* err);
};

// The commands, in the order of zeva --help.
std::span<const Command> Commands();

// What the command line asks for.
struct CommandLine {
  enum class Kind { Screen, Help, Version, Command, Wrong };
  Kind kind = Kind::Screen;
  // Screen: the printer chosen by --drucker or ZEVA_DRUCKER, if any, and
  // the test file to open at the start (a double-click on it), if any.
  std::optional<printer::PrinterChoice> printer;
  std::string open;
  // Screen, Windows: --dokumente, work in Dokumente\ZEVA of the user (the
  // Start menu's entry of an installation for all users); a test to open
  // has its own folder.
  bool documents = false;
  // Command: which, and what it was given.
  const Command* command = nullptr;
  CommandRequest request;
  // Wrong: the message (one line, no line end) and the exit status (2).
  std::string error;
};

// Reads args (without the program's name); printerVariable is ZEVA_DRUCKER
// (null or empty: not set). A command option makes the whole line that
// command: its test files and -o, nothing else. Without one the line is a
// start with the screen; a wrong option or printer target is Wrong.
CommandLine ParseCommandLine(std::span<const char* const> args, const char* printerVariable);

// The text of zeva --help (UTF-8).
std::string HelpText();

// The text of zeva --version: the version and the licence.
std::string VersionText();

// "zeva: Aufruf: zeva --export DATEI.seq [-o AUS.csv]" for a command.
std::string UsageLine(const Command& command);

// Writes text to a terminal (or whatever stands for one) after the guard the
// screens use: no control character of a file name or an argument reaches
// the terminal as a command (TerminalText).
void Say(std::FILE* to, std::string_view text);

// Does what needs no screen: the help, the version, a command, the message
// of a wrong command line. Returns the exit status, or nothing for a start
// with the screen.
std::optional<int> RunWithoutScreen(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace zeva::shell
