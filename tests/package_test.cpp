// SPDX-License-Identifier: GPL-3.0-or-later
// What a package holds: the files as the package build lays them out, the
// libraries it must depend on, the version in every place that shows it, the
// installer copying only ZEVA from that layout, and make install as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "pty_program.h"
#include "run_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::RunProgram;

const fs::path kSource = ZEVA_SOURCE_DIR;
const std::vector<std::string> kPath = {"PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"};

std::string Read(const fs::path& p) {
  std::string data;
  EXPECT_EQ(ReadWholeFile(p, data), 0) << p;
  return data;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every file (and link) under root, relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory() || e.is_symlink()) names.push_back(e.path().lexically_relative(root).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The build's install into DESTDIR with the prefix /usr, as the package
// build lays it out; the root of the tree.
fs::path InstallAsPackage(const fs::path& tmp, const std::string& prefix = "/usr") {
  const fs::path root = tmp / "root";
  const fs::path log = tmp / "install.log";
  std::vector<std::string> env = kPath;
  env.push_back("DESTDIR=" + root.string());
  EXPECT_EQ(RunProgram({"/usr/bin/env", "cmake", "--install", ZEVA_BUILD_DIR, "--prefix", prefix}, env, log), 0)
      << Read(log);
  return root;
}

TEST(Package, InstallTreeHoldsExactlyZevasFiles) {
  testing::TempDir tmp;
  const fs::path root = InstallAsPackage(tmp.path());
  const std::vector<std::string> want = {
      "usr/bin/zeva",
      "usr/bin/zeva-desktop",
      "usr/bin/zeva-install",
      "usr/share/applications/zeva.desktop",
      "usr/share/doc/zeva/ANLEITUNG.md",
      "usr/share/doc/zeva/FONT-LICENSE.txt",
      "usr/share/doc/zeva/LICENSE",
      "usr/share/doc/zeva/grade-distribution.png",
      "usr/share/doc/zeva/points-grid.png",
      "usr/share/doc/zeva/title.png",
      "usr/share/icons/hicolor/scalable/apps/zeva.svg",
      "usr/share/man/man1/zeva-desktop.1",
      "usr/share/man/man1/zeva-install.1",
      "usr/share/man/man1/zeva.1",
      "usr/share/metainfo/" ZEVA_APPSTREAM_ID ".metainfo.xml",
      "usr/share/zeva/NUTZER40.DAT",
  };
  EXPECT_EQ(FilesUnder(root), want);
  EXPECT_EQ(Read(root / "usr/share/doc/zeva/FONT-LICENSE.txt"), Read(kSource / "tools/FONT-LICENSE.txt"));
  EXPECT_EQ(Read(root / "usr/share/doc/zeva/ANLEITUNG.md"), Read(kSource / "docs/ANLEITUNG.md"));
  EXPECT_TRUE(Has(Read(root / "usr/share/doc/zeva/LICENSE"), "GNU GENERAL PUBLIC LICENSE\n                       Version 3"));

  // The manual pages name the folders as installed and carry the version.
  const std::string page = Read(root / "usr/share/man/man1/zeva.1");
  EXPECT_TRUE(Has(page, "\"ZEVA " ZEVA_VERSION "\"")) << page.substr(0, 200);
  EXPECT_TRUE(Has(page, "/share/zeva/NUTZER40.DAT"));
  EXPECT_FALSE(Has(page, "@")) << "an unreplaced placeholder";
  EXPECT_FALSE(Has(Read(root / "usr/share/man/man1/zeva-install.1"), "@"));

  // The metadata is valid and names the licence and this version's release.
  const fs::path meta = root / "usr/share/metainfo/" ZEVA_APPSTREAM_ID ".metainfo.xml";
  const std::string xml = Read(meta);
  EXPECT_TRUE(Has(xml, "<project_license>GPL-3.0-or-later</project_license>"));
  EXPECT_TRUE(Has(xml, "<release version=\"" ZEVA_VERSION "\""));
  EXPECT_TRUE(Has(xml, "<launchable type=\"desktop-id\">zeva.desktop</launchable>"));
  EXPECT_TRUE(Has(xml, "<screenshot type=\"default\">"));
  EXPECT_TRUE(Has(xml, "<id>" ZEVA_APPSTREAM_ID "</id>"));
  EXPECT_TRUE(Has(xml, "<url type=\"homepage\">" ZEVA_HOMEPAGE "</url>"));
  if (access("/usr/bin/appstreamcli", X_OK) == 0) {
    const fs::path log = tmp.path() / "validate.log";
    EXPECT_EQ(RunProgram({"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic", meta.string()}, kPath, log),
              0)
        << Read(log);
  } else if (std::getenv("ZEVA_REQUIRE_WINDOW")) {
    ADD_FAILURE() << "appstreamcli missing (apt-get install appstream)";
  }
}

// The maintainer's name and address stand in debian/control; each entry of
// debian/changelog is signed with them.
TEST(Package, TheChangelogIsSignedByTheMaintainer) {
  std::smatch m;
  const std::string control = Read(kSource / "debian/control");
  ASSERT_TRUE(std::regex_search(control, m, std::regex("\nMaintainer: ([^\n]+)\n")));
  const std::string maintainer = m[1].str();
  const std::string changelog = Read(kSource / "debian/changelog");
  const std::regex signature("\n -- (.+>)  ");
  int entries = 0;
  for (auto it = std::sregex_iterator(changelog.begin(), changelog.end(), signature); it != std::sregex_iterator();
       ++it) {
    ++entries;
    EXPECT_EQ((*it)[1].str(), maintainer);
  }
  EXPECT_GT(entries, 0);
}

// The manual pages read without a warning from the formatter.
TEST(Package, ManualPagesFormatCleanly) {
  if (access("/usr/bin/man", X_OK) != 0) {
    // On Debian make test installs it.
    if (std::getenv("ZEVA_REQUIRE_WINDOW")) FAIL() << "man missing (apt-get install man-db)";
    GTEST_SKIP() << "man not installed";
  }
  testing::TempDir tmp;
  for (const char* page : {"zeva.1", "zeva-install.1", "zeva-desktop.1"}) {
    SCOPED_TRACE(page);
    const fs::path text = tmp.path() / "page.txt";
    const fs::path src = fs::path(ZEVA_BUILD_DIR) / "man" / page;
    ASSERT_EQ(RunProgram({"/usr/bin/man", "--warnings", "-E", "UTF-8", "-l", src.string()},
                         {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "MANWIDTH=80"}, text),
              0)
        << Read(text);
    const std::string out = Read(text);
    for (const char* section : {"BEZEICHNUNG", "DATEIEN", "EXIT-STATUS"}) EXPECT_TRUE(Has(out, section)) << section;
    if (std::string(page) != "zeva-desktop.1") {
      EXPECT_TRUE(Has(out, "--version"));
    }
    EXPECT_FALSE(Has(out, "warning")) << out;
    EXPECT_FALSE(Has(out, "Warnung")) << out;
  }
}

// The options named in a text: "-o", "--export" (from "--drucker=ZIEL" the
// option's name), each standing after a blank, a bracket, a bar or a comma.
std::set<std::string> OptionsIn(const std::string& text) {
  static const std::regex option("(?:^|[\\s\\[(|,\"])(--?[a-z][a-z]*)");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

// The lines of a manual page (roff) that name its options: the synopsis
// and the head of each entry under OPTIONEN.
std::string ManualOptionLines(const std::string& page) {
  std::string text = std::regex_replace(page, std::regex("\\\\-"), "-");
  text = std::regex_replace(text, std::regex("\\\\f[BIRP]"), "");
  std::istringstream in(text);
  std::string line, section, out;
  bool head = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      continue;
    }
    if (section == "ÜBERSICHT" || (section == "OPTIONEN" && head)) out += line + "\n";
    head = line == ".TP";
  }
  return out;
}

// zeva(1) and zeva --help name the same options, and so do the
// installer's page and its --help.
TEST(Package, ManualPagesAndHelpNameTheSameOptions) {
  struct Case {
    const char* page;
    std::string program;
    std::set<std::string> atLeast;  // so that a page that names none fails
  };
  const Case cases[] = {
      {"zeva.1", ZEVA_BINARY, {"--drucker", "--export", "--rueckmeldung", "-o", "--version", "--help", "-h"}},
      {"zeva-install.1", std::string(ZEVA_BUILD_DIR) + "/zeva-install", {"--version", "--help", "-h"}},
  };
  testing::TempDir tmp;
  const fs::path log = tmp.path() / "help.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::set<std::string> manual = OptionsIn(ManualOptionLines(Read(fs::path(ZEVA_BUILD_DIR) / "man" / c.page)));
    ASSERT_EQ(RunProgram({c.program, "--help"}, kPath, log), 0);
    const std::set<std::string> help = OptionsIn(Read(log));
    EXPECT_EQ(manual, help);
    for (const std::string& o : c.atLeast) EXPECT_EQ(manual.count(o), 1u) << o;
  }
}

// The libraries ZEVA loads itself appear in no automatic dependency: the
// package must name them, under the names Debian 12 and 13 give them.
TEST(Package, DependsOnTheLibrariesZevaLoads) {
  const std::string control = Read(kSource / "debian/control");
  const size_t binary = control.find("\nPackage: zeva\n");
  ASSERT_NE(binary, std::string::npos);
  std::smatch m;
  const std::string stanza = control.substr(binary);
  ASSERT_TRUE(std::regex_search(stanza, m, std::regex("\nDepends:((?:[^\n]|\n )*)")));
  std::set<std::string> depends;  // each entry, its alternatives joined by " | "
  std::string all = m[1].str();
  std::replace(all.begin(), all.end(), '\n', ' ');
  for (size_t at = 0; at <= all.size();) {
    size_t comma = all.find(',', at);
    if (comma == std::string::npos) comma = all.size();
    std::string e = std::regex_replace(all.substr(at, comma - at), std::regex("^\\s+|\\s+$"), "");
    if (!e.empty()) depends.insert(e);
    at = comma + 1;
  }
  struct Need {
    const char* file;      // the library or font the program opens
    const char* depends;   // its entry in Depends
  };
  const Need needs[] = {
      {"libSDL2-2.0.so.0", "libsdl2-2.0-0"},
      {"libcairo.so.2", "libcairo2"},
      {"libfontconfig.so.1", "libfontconfig1"},
      {"libcups.so.2", "libcups2t64 | libcups2"},  // renamed in Debian 13
      // moved to fonts-dejavu-mono in Debian 13
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-mono | fonts-dejavu-core"},
  };
  for (const Need& n : needs) {
    SCOPED_TRACE(n.file);
    EXPECT_EQ(depends.count(n.depends), 1u) << "Depends: " << all;
    // On this Debian the file belongs to one of the named packages.
    if (access("/usr/bin/dpkg-query", X_OK) != 0) continue;
    std::string path = n.file;
    if (path[0] != '/') {
      for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/", "/lib/x86_64-linux-gnu/"})
        if (fs::exists(std::string(dir) + n.file)) {
          path = std::string(dir) + n.file;
          break;
        }
    }
    ASSERT_TRUE(fs::exists(path)) << "not installed here";
    testing::TempDir tmp;
    const fs::path out = tmp.path() / "owner.txt";
    ASSERT_EQ(RunProgram({"/usr/bin/dpkg-query", "-S", path}, kPath, out), 0) << Read(out);
    const std::string owner = Read(out).substr(0, Read(out).find(':'));
    EXPECT_TRUE(Has(std::string(" ") + n.depends + " ", " " + owner + " ")) << owner;
  }
  // The package takes its version from the build's one version.
  EXPECT_TRUE(Read(kSource / "debian/changelog").starts_with("zeva (" ZEVA_VERSION ")"));
}

TEST(Package, OptionsAnswerWithoutStarting) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> shown;
  };
  const std::string zeva = ZEVA_BINARY;
  const std::string installer = std::string(ZEVA_BUILD_DIR) + "/zeva-install";
  const Case cases[] = {
      {{zeva, "--version"}, 0, {"zeva " ZEVA_VERSION "\n", "GPL Version 3 oder neuer"}},
      {{installer, "--version"}, 0, {"zeva-install " ZEVA_VERSION "\n", "GPL Version 3 oder neuer"}},
      {{zeva, "--help"}, 0, {"ZEVA " ZEVA_VERSION ":", "--version", "--drucker=ZIEL"}},
      {{installer, "--help"}, 0, {"ZEVA " ZEVA_VERSION ":", "Aufruf: zeva-install", "--version", "NUTZER40.DAT"}},
      {{installer, "-h"}, 0, {"Aufruf: zeva-install"}},
      {{installer, "--ziel=/tmp"}, 2, {"zeva-install: unbekannte Option \xC2\xBB--ziel=/tmp\xC2\xAB"}},
      // A control character of the word as its glyph: ESC as an arrow, BEL as a dot.
      {{installer, "--\x1b]0;T\x07"}, 2, {"zeva-install: unbekannte Option \xC2\xBB--\xE2\x86\x90]0;T\xE2\x80\xA2\xC2\xAB"}},
  };
  testing::TempDir tmp;
  const fs::path log = tmp.path() / "out.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    // With a terminal type and a display set, a program that started would
    // try to take them instead of answering.
    EXPECT_EQ(RunProgram(c.args, {"PATH=/usr/bin:/bin", "TERM=xterm", "DISPLAY=:99", "HOME=" + tmp.path().string()},
                         log),
              c.status);
    const std::string out = Read(log);
    for (const std::string& s : c.shown) EXPECT_TRUE(Has(out, s)) << out;
    EXPECT_FALSE(Has(out, "\x1b[")) << "the screen was taken";
  }
  EXPECT_TRUE(std::regex_match(std::string(ZEVA_VERSION), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}

// The installer started from /usr/bin of a package layout copies the two
// programs and the shipped settings, and nothing else of that folder.
TEST(Package, InstallerFromThePackageLayoutCopiesOnlyZeva) {
  testing::TempDir tmp;
  const fs::path root = InstallAsPackage(tmp.path());
  for (const char* other : {"sudo", "gpasswd", "vim"}) WriteFileAtomic(root / "usr/bin" / other, "#!/bin/sh\n");
  const fs::path home = tmp.path() / "home";
  fs::create_directories(home);

  testing::PtyProgram p(home, [&] { setenv("HOME", home.c_str(), 1); }, 30, 100, (root / "usr/bin/zeva-install").string());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Verzeichnis :")) << p.output();
  const size_t asked = p.output().size();
  p.Send("\r");  // the default target ~/zevaprog
  ASSERT_TRUE(p.WaitFor("Installieren", asked)) << p.output();
  const size_t shown = p.output().size();
  p.Send("i");
  ASSERT_TRUE(p.WaitFor("Datei(en) kopiert", shown)) << p.output();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(), 0);

  const fs::path target = home / "zevaprog";
  EXPECT_EQ(FilesUnder(target), (std::vector<std::string>{"NUTZER40.DAT", "zeva", "zeva-install"}));
  EXPECT_EQ(Read(target / "NUTZER40.DAT"), Read(kSource / "dist/NUTZER40.DAT"));
  for (const char* program : {"zeva", "zeva-install"}) {
    EXPECT_EQ(Read(target / program), Read(root / "usr/bin" / program)) << program;
    EXPECT_EQ(access((target / program).c_str(), X_OK), 0) << program;
  }
}

// make uninstall removes every file of the install's list under DESTDIR, as
// the install put them there, and ZEVA's own folders, and nothing else. (The list is made from the installed tree, as
// the install's own one in the build folder is shared by parallel tests.)
TEST(Package, MakeUninstallRemovesWhatTheInstallWrote) {
  testing::TempDir tmp;
  // A prefix that is nowhere outside DESTDIR, so a fault cannot reach the
  // system's own files.
  const std::string prefix = "/zeva-uninstall-test-" + tmp.path().filename().string();
  const fs::path root = InstallAsPackage(tmp.path(), prefix);
  const fs::path top = root / prefix.substr(1);
  WriteFileAtomic(top / "bin/vim", "#!/bin/sh\n");
  fs::create_directories(top / "share/doc/other");
  WriteFileAtomic(top / "share/doc/other/README", "x");
  std::string manifest;  // as the install writes it: without DESTDIR
  for (const std::string& f : FilesUnder(top))
    if (f != "bin/vim" && f != "share/doc/other/README") manifest += prefix + "/" + f + "\n";
  const fs::path tree = tmp.path() / "tree";
  fs::create_directories(tree / "build");
  fs::create_directories(tree / "tools");
  fs::copy_file(kSource / "Makefile", tree / "Makefile");
  fs::copy_file(kSource / "CMakeLists.txt", tree / "CMakeLists.txt");
  fs::copy_file(kSource / "tools/uninstall.cmake", tree / "tools/uninstall.cmake");
  WriteFileAtomic(tree / "build/install_manifest.txt", manifest);

  const fs::path log = tmp.path() / "make.log";
  ASSERT_EQ(RunProgram({"/usr/bin/make", "-C", tree.string(), "uninstall", "DESTDIR=" + root.string()}, kPath, log), 0)
      << Read(log);
  EXPECT_EQ(FilesUnder(top), (std::vector<std::string>{"bin/vim", "share/doc/other/README"})) << Read(log);
  EXPECT_FALSE(fs::exists(top / "share/zeva"));
  EXPECT_FALSE(fs::exists(top / "share/doc/zeva"));
  EXPECT_TRUE(fs::is_directory(top / "share/man/man1"));  // not ZEVA's own

  // Nothing installed from this build: said, and a failure.
  fs::remove(tree / "build/install_manifest.txt");
  EXPECT_NE(RunProgram({"/usr/bin/make", "-C", tree.string(), "uninstall"}, kPath, log), 0);
  EXPECT_TRUE(Has(Read(log), "No install manifest")) << Read(log);
}

// Every source names its licence in its head: the programs' own code GPL 3
// or later, the font table the font's licence.
TEST(Package, EverySourceNamesItsLicence) {
  std::vector<fs::path> sources;
  for (const char* dir : {"src", "tests", "fuzz", "bench", "tools"}) {
    for (auto it = fs::recursive_directory_iterator(kSource / dir); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name == "corpus" || name == "fixtures")) it.disable_recursion_pending();
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".py" || ext == ".sh" || ext == ".cmake"))
        sources.push_back(it->path());
    }
  }
  for (const char* f : {"CMakeLists.txt", "Makefile", ".ci/run", "debian/rules", "debian/tests/command-line",
                        "dist/zeva-desktop",
                        "tools/install-packages", "tools/add-licence-lines", "dist/zeva.1.in",
                        "dist/zeva-install.1.in", "dist/zeva-desktop.1.in", "dist/zeva.metainfo.xml.in"})
    sources.push_back(kSource / f);
  ASSERT_GT(sources.size(), 100u);
  std::vector<std::string> without;
  for (const fs::path& f : sources) {
    const std::string text = Read(f);
    size_t end = 0;
    for (int line = 0; line < 3 && end != std::string::npos; ++line) end = text.find('\n', end + 1);
    const std::string head = text.substr(0, end);
    const std::string licence = f.filename() == "font8x16.cpp" ? "OFL-1.1" : "GPL-3.0-or-later";
    if (!std::regex_search(head, std::regex("SPDX-License-Identifier: " + licence + "(\\s|-->|$)")))
      without.push_back(f.lexically_relative(kSource).string());
  }
  EXPECT_EQ(without, std::vector<std::string>{}) << "tools/add-licence-lines puts the line into their heads";
}

// sudo make install in a user's tree: the build, where there is none yet,
// runs as the tree's owner, the install as root, and every file in the tree
// belongs to its owner afterwards. cmake is a stand-in that notes who ran it
// and lays out what the real one would.
TEST(Package, MakeInstallAsRootLeavesTheTreeToItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act for another user";
  testing::TempDir tmp;
  const fs::path tree = tmp.path() / "tree";
  const fs::path bin = tmp.path() / "bin";
  const fs::path log = tmp.path() / "cmake.log";
  fs::create_directories(tree);
  fs::create_directories(bin);
  fs::copy_file(kSource / "Makefile", tree / "Makefile");
  fs::copy_file(kSource / "CMakeLists.txt", tree / "CMakeLists.txt");
  WriteFileAtomic(log, "");
  fs::permissions(log, fs::perms(0666));
  WriteFileAtomic(bin / "cmake",
                  "#!/bin/sh\n"
                  "echo \"$(id -u) $*\" >> " + log.string() + "\n"
                  "case \"$*\" in\n"
                  "  *--install*) echo x > build/install_manifest.txt ;;\n"
                  "  *--build*) printf '#!/bin/sh\\n' > build/zeva; cp build/zeva build/zeva-install;"
                  " chmod +x build/zeva build/zeva-install ;;\n"
                  "  *-B*) mkdir -p build ;;\n"
                  "esac\n");
  fs::permissions(bin / "cmake", fs::perms(0755));
  const uid_t user = 65534;  // nobody
  ASSERT_EQ(chown(tree.c_str(), user, user), 0);
  ASSERT_EQ(chown((tree / "Makefile").c_str(), user, user), 0);
  ASSERT_EQ(chown((tree / "CMakeLists.txt").c_str(), user, user), 0);

  const std::vector<std::string> env = {"PATH=" + bin.string() + ":/usr/bin:/bin:/usr/sbin:/sbin", "HOME=/root"};
  const fs::path out = tmp.path() / "make.log";
  auto lines = [&] {
    std::vector<std::string> got;
    const std::string text = Read(log);
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      got.push_back(text.substr(at, text.find(' ', at) - at) + (Has(text.substr(at, nl - at), "--install") ? " install"
                                                                 : Has(text.substr(at, nl - at), "--build") ? " build"
                                                                                                      : " configure"));
    return got;
  };
  const std::string owner = std::to_string(user);
  ASSERT_EQ(RunProgram({"/usr/bin/make", "-C", tree.string(), "install", "PREFIX=" + (tmp.path() / "p").string()}, env,
                       out),
            0)
      << Read(out);
  EXPECT_EQ(lines(), (std::vector<std::string>{owner + " configure", owner + " build", "0 install"})) << Read(out);
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    struct stat st {};
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user) << e.path();
  }

  // Built already: the install builds nothing.
  WriteFileAtomic(log, "");
  ASSERT_EQ(RunProgram({"/usr/bin/make", "-C", tree.string(), "install", "PREFIX=" + (tmp.path() / "p").string()}, env,
                       out),
            0)
      << Read(out);
  EXPECT_EQ(lines(), (std::vector<std::string>{"0 install"})) << Read(out);
}

}  // namespace
}  // namespace zeva
