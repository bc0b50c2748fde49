// SPDX-License-Identifier: GPL-3.0-or-later
// The window device in this process, on an X server of the test's own:
// the beep's tone, the close request, and keys as SDL delivers them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "every_folder.h"
#include "harness.h"

#if defined(ZEVA_HAVE_X11) && defined(ZEVA_HAVE_SDL)

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <vector>

#include "base/fileio.h"
#include "ui/keys.h"
#include "window/sdl_device.h"
#include "xserver.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

class SdlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb = testing::FindOnPath("Xvfb");
    if (xvfb.empty()) {
      if (testing::WindowRequired()) FAIL() << "Xvfb is not on PATH; ZEVA_REQUIRE_WINDOW=1 wants the window tested";
      GTEST_SKIP() << "Xvfb is not on PATH (Debian package xvfb)";
    }
    ASSERT_TRUE(server_.Start(xvfb, 1280, 1024, tmp_.path() / "xvfb.log")) << server_.error();
    setenv("DISPLAY", server_.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The software renderer here; the tests of the built program use the
    // one SDL picks (OpenGL where there is one).
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override { server_.Stop(); }

  // Puts an SDL event in the queue, as the X keyboard would.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void PushKey(SDL_Keycode sym, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    Push(e);
  }
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }

  // Runs body in a child process: SDL's libraries (D-Bus, and those it loads
  // and unloads) leave memory behind at exit, which the leak check would
  // count against the test. The child ends without that check and passes on
  // its verdict by its exit status; what it reports shows on failure.
  static void InChild(const std::function<void()>& body) {
    EXPECT_EXIT(
        {
          ::testing::TestPartResultArray results;
          {
            ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            body();
          }
          int failures = 0;
          for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(i);
            if (!r.failed()) continue;
            ++failures;
            std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
          }
          std::fflush(nullptr);
          _exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }

  testing::TempDir tmp_;
  testing::Xvfb server_;
};

TEST_F(SdlDeviceTest, TheBeepIsA250MsToneOf800HzAndOneAtATime) {
  InChild([&] {
    const fs::path out = tmp_.path() / "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
      window::SdlDevice dev;
      ASSERT_NO_THROW(dev.Open());
      dev.Beep();
      dev.Beep();  // while the first sounds: adds nothing
      dev.Pause(700);
      EXPECT_EQ(dev.beeps(), 2);
      dev.Close();
    }
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(out, bytes), 0);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t first = samples.size(), last = 0;
    int crossings = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (samples[i] == 0) continue;
      first = std::min(first, i);
      last = i;
    }
    ASSERT_LT(first, last) << "no tone in " << samples.size() << " samples";
    for (size_t i = first + 1; i <= last; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    const double seconds = static_cast<double>(last - first + 1) / 22050;
    EXPECT_NEAR(seconds, 0.25, 0.01);
    EXPECT_NEAR(crossings / 2.0 / seconds, 800, 20);
  });
}

TEST_F(SdlDeviceTest, WithoutSoundTheBeepFlashesTheWindow) {
  InChild([&] {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    window::SdlDevice dev;
    ASSERT_NO_THROW(dev.Open());
    dev.Beep();
    dev.Beep();
    EXPECT_EQ(dev.beeps(), 2);
    PushKey(SDLK_RETURN, 0);
    EXPECT_EQ(dev.WaitEvent().key, ui::kKeyEnter);  // and the device goes on
  });
}

TEST_F(SdlDeviceTest, TheCloseRequestEndsTheWaitAndThePause) {
  InChild([&] {
    {
      window::SdlDevice dev;
      ASSERT_NO_THROW(dev.Open());
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      Push(quit);
      EXPECT_THROW(dev.WaitEvent(), window::WindowClosed);
    }
    {
      window::SdlDevice dev;
      ASSERT_NO_THROW(dev.Open());
      PushKey(SDLK_a, KMOD_LALT);
      SDL_Event close{};
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      Push(close);
      // The close button is a request, reported once, ahead of the key
      // before it; the program may still ask and go on.
      EXPECT_THROW(dev.Pause(5000), ui::CloseRequest);
      EXPECT_TRUE(dev.EventWaiting());
      EXPECT_EQ(dev.WaitEvent().kind, ui::Event::Kind::Key);
      Push(close);
      EXPECT_THROW(dev.WaitEvent(), ui::CloseRequest);
    }
  });
}

TEST_F(SdlDeviceTest, AltAltGrCtrlAndTextAsTheKeyboardSendsThem) {
  InChild([&] {
    window::SdlDevice dev;
    ASSERT_NO_THROW(dev.Open());
    const auto next = [&] { return dev.WaitEvent().key; };

    PushKey(SDLK_q, KMOD_LALT);
    PushText("q");
    PushKey(SDLK_q, KMOD_RALT);  // AltGr+Q on a German keyboard
    PushText("@");
    PushKey(SDLK_7, KMOD_LALT);  // Alt with a digit: no key
    PushText("7");
    PushKey(SDLK_c, KMOD_LCTRL);
    PushKey(SDLK_a, 0);
    PushText("a");
    PushKey(SDLK_F11, 0);  // full screen: no key of the program
    PushText("\xE2\x82\xAC");  // the euro sign: refused with a beep
    PushKey(SDLK_TAB, KMOD_LSHIFT);
    PushText("\xC3\x9F");  // ß
    PushKey(SDLK_UP, KMOD_LALT);      // the plain key, as a terminal sends it
    PushKey(SDLK_F2, KMOD_RALT);
    PushKey(SDLK_RETURN, KMOD_LALT);  // nothing, as in the terminal
    PushKey(SDLK_KP_ENTER, 0);

    EXPECT_EQ(next(), 0x1000);  // Alt-Q
    EXPECT_EQ(next(), ui::KeyOfChar('@'));
    EXPECT_EQ(next(), 0x2E03);  // Ctrl-C
    EXPECT_EQ(next(), ui::KeyOfChar('a'));
    EXPECT_EQ(next(), ui::kKeyShiftTab);
    EXPECT_EQ(dev.beeps(), 1);
    EXPECT_EQ(next(), 0x0CE1);  // ß on its German key
    EXPECT_EQ(next(), ui::kKeyUp);
    EXPECT_EQ(next(), ui::kKeyF2);
    EXPECT_EQ(next(), ui::kKeyEnter);
    EXPECT_FALSE(dev.EventWaiting());
  });
}

}  // namespace
}  // namespace zeva

#else

TEST(SdlDeviceTest, NeedsX11AndSdl2) {
  if (zeva::testing::WindowRequired()) FAIL() << "built without SDL2 or X11; ZEVA_REQUIRE_WINDOW=1 wants the window tested";
  GTEST_SKIP() << "built without SDL2 or X11";
}

#endif
