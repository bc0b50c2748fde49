// SPDX-License-Identifier: GPL-3.0-or-later
// The text-screen kit: windows, frames and shadows, the pull-down menu bar,
// dialog forms with text, numeric and date fields, push buttons and pick
// lists, mouse zones and key reading. Everything draws into the virtual
// screen and reads input from the device.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.h"
#include "ui/layer.h"
#include "ui/device.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace zeva::ui {

// The number KIT_DlgRun reports when Enter is pressed on the last input
// position of a form: the data-entry forms and the installer end on 15, the
// scale editor and the cover-sheet form on 11.
inline constexpr int kFormDone = 15;
inline constexpr int kEditorDone = 11;

inline constexpr int kMaxWindows = 50;

// Menu configuration, set by the program before it builds the menu.
struct MenuConfig {
  int barColor = 0x2F;
  int nameColor = 0x2F;
  int titleColor = 0x2F;
  int titleHotColor = 0x2E;
  int currentTitleColor = 0x2F;
  int spacing = 3;
  int keepOpen = 0;
  int frame = 2;
  int frameColor = 0x2F;
  int bodyColor = 0x2F;
  int disabledColor = 0x2F;
  int itemHotColor = 0x2E;
  int highlightColor = 0x24;
  int captionColor = 0x7F;
  int captionPos = 2;
  int shadow = 2;
  int lastRow = 24;
  int lastCol = 80;
  int listSetting = 10;
  // A key that ends MenuRun as Esc and F10 do (0: none), for a screen the
  // caller reaches in one step.
  uint16_t endKey = 0;
  int extraColor1 = 0x2E;
  int extraColor2 = 0x2F;
};

// Dialog colours: settings of the kit that the program never changes.
struct DialogColors {
  int window = 0x70;       // body, labels, frame
  int title = 0x70;
  int field = 0x1F;        // an input field
  int fieldCurrent = 0x1E; // the field being edited
  int button = 0x20;       // push button caption
  int buttonCurrent = 0x2F;
  int hotLetter = 0x2E;    // hot letter of a button
  int list = 0x1F;
  int listHighlight = 0x2F;
  int closeBox = 0x0A;     // foreground of [■]; the background is the border's
};

class Kit {
 public:
  explicit Kit(Device& device);
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Device& device() { return device_; }

  // Where the device is asked to end the program (the window's close button,
  // q in a terminal too small), `ask` is called in the wait for input: true
  // when the request was taken back, and the wait goes on as if nothing had
  // happened; false lets the request go on to the caller. A request made
  // while `ask` runs goes to `ask`'s own wait as a CloseRequest.
  void SetCloseQuestion(std::function<bool()> ask) { closeQuestion_ = std::move(ask); }

  // --- Screen output -------------------------------------------------------
  void PrintAt(int row, int col, std::string_view text);
  void Box(int row, int col, int height, int width, int attr, int frame, int shadow, int fill);
  void Desktop(int attr);

  // --- Windows -------------------------------------------------------------
  void WinOpen(int row, int col, int height, int width, int attr, int frame, int shadow);
  void WinCloseBox();
  void WinTitle(int pos, std::string_view title, int attr);
  void WinClose();
  int WindowCount() const;

  // --- Keys and buttons ----------------------------------------------------
  uint16_t GetKey(int mode);
  uint16_t LastKey() const { return lastKey_; }
  int LastKeyChar() const;
  int Button(int row, int col, std::string_view caption, uint16_t key);

  // The next key or mouse press, for a screen that places the mouse itself
  // (a click on a close box is Esc, a window's strip drags it), or a Resize
  // while the screen takes the device's room. F1 leads to the title screen as
  // everywhere.
  Event GetEvent();

  // --- Room ----------------------------------------------------------------
  // The screen takes the size the device offers (at least 80 x 25, at most
  // Screen::kMaxRows x kMaxCols) and follows it: a change comes from
  // GetEvent as a Resize, after which the screen calls this again. A new
  // size clears the screen.
  void TakeDeviceRoom();
  // Back to 80 x 25; the device no longer reports its room.
  void DefaultRoom();

  // A key without mouse support, for WaitKey: mouse events are skipped. F1
  // leads to the title screen as everywhere.
  uint16_t ReadKey();

  // The screen's line input at the cursor: shows prompt, then the text it
  // starts with (which the user may go on with), echoes what is typed in the
  // current colour, Backspace takes the last character back, Enter ends.
  // Leading blanks are dropped from the result. The mouse is not read; F1
  // leads to the title screen as everywhere. The input stays between the
  // cursor and lastCol (0: the end of the row) and takes as many characters
  // as fit there, or up to scrollTo and scrolls inside its room.
  struct LineOptions {
    // At most that many characters after the leading blanks (0: no limit
    // but the room): a character more beeps and calls whenFull, which may
    // say why.
    int maxChars = 0;
    std::function<void()> whenFull;
    size_t scrollTo = 0;
    std::string text;
  };
  std::string LineInput(std::string_view prompt, int lastCol, LineOptions options);
  std::string LineInput(std::string_view prompt = "? ", int lastCol = 0, int maxChars = 0,
                        const std::function<void()>& whenFull = {}) {
    return LineInput(prompt, lastCol, LineOptions{maxChars, whenFull, 0, {}});
  }
  // After ms milliseconds without input (0: never) hook runs, inside
  // whatever wait is on, and the wait goes on afterwards; not again while
  // the hook itself waits.
  void SetIdleLock(int ms, std::function<void()> hook) {
    idleMs_ = ms;
    idleHook_ = std::move(hook);
  }
  // A password typed at the cursor: each character shows as "*" and goes
  // straight into locked memory, as the UTF-8 bytes a terminal would have
  // sent for it. Enter ends it; Esc gives nothing. At most up to lastCol.
  std::optional<base::Secret> SecretInput(int lastCol);

  // --- Dialogs -------------------------------------------------------------
  void DlgBegin(int& rowVar, int& colVar, int height, int width, std::string_view title, int frame);
  void DlgText(int labelRow, int labelCol, std::string_view label, int fieldRow, int fieldCol, int length,
               std::string& var);
  // What the text field added last says, right of it, when a character is
  // typed into it while it is full: that it takes no more.
  void DlgFullNotice(std::string_view notice);
  void DlgMask(int labelRow, int labelCol, std::string_view label, int fieldRow, int fieldCol, int type,
               int length, int decimals, std::string& var);
  void DlgButton(int row, int col, std::string_view caption);
  void DlgList(int labelRow, int labelCol, std::string_view label, int row, int col, int width,
               std::span<const std::string> entries, int& selection);
  // The input position (1 = the first added) the dialog begun last starts
  // on when it first runs, instead of its first: a form that comes back
  // after a refused value starts on that value.
  void DlgStartAt(int position);
  int DlgRun();
  void DlgEnd();

  // How a run of a dialog ended: the input position DlgRun reported last
  // and the key that ended it (Enter or Esc; Esc for the close box).
  struct DialogEnd {
    int position = 0;
    uint16_t key = 0;
  };
  // The loop of every dialog: runs the dialog begun last until
  // ends(position, key) is true for what DlgRun reports, then closes it.
  // done is what Enter on the last input position reports (DlgDone). F1
  // leaves with Restart, as in every wait, and leaves the dialog open: a
  // second call goes on where the first was left.
  DialogEnd RunDialog(int done, const std::function<bool(int position, uint16_t key)>& ends);
  // The same with the rule of a data-entry form: Esc (or the close box), or
  // Enter on the position done.
  DialogEnd RunForm(int done = kFormDone);

  // --- Menu ----------------------------------------------------------------
  void MenuInit(std::string_view name);
  void MenuAdd(std::string& title, std::string& list);
  void MenuRun();

  // Forgets all windows, dialogs, the menu's open list and mouse zones
  // (the restart point does this before the title screen is drawn).
  void Reset();

  // Presents the screen on the device.
  void Present();
  void Beep() { device_.Beep(); }
  // Shows the screen and waits ms milliseconds; F1 typed meanwhile leads to
  // the title screen, the first other key waits for the next input.
  void Pause(int ms);

  // Kit variables the program reads and sets.
  int MenuTitle = 1;
  std::array<int, 17> MenuItem{};
  int MenuRow = 1;
  MenuConfig menu;
  DialogColors dialog;
  int FieldViewMax = 30;
  int ListHeight = 8;
  // Number reported by DlgRun for Enter on the last input position; 0
  // reports the position's own number. DlgBegin sets it to 0.
  int DlgDone = 0;

 private:
  struct Zone;
  struct Window;
  struct Field;
  struct Dialog;
  struct MenuTitleDef;

  Event NextEvent();
  uint16_t TakeKey(uint16_t key);
  void DrawFrame(int row, int col, int height, int width, int attr, int frame);
  void DrawShadow(int row, int col, int height, int width);
  Window* Top();
  void SaveUnder(Window& w);
  void RestoreUnder(const Window& w);
  void MoveTopWindow(int dRow, int dCol);
  bool OnCloseBox(const Event& e);
  bool OnDragStrip(const Event& e);
  void DragWindow(const Event& down);
  void DrawButtonAt(int row, int col, std::string_view caption, int attr, int hotAttr);

  static Field MakeField(int kind, int labelRow, int labelCol, std::string_view label, int row, int col);
  void DrawField(Field& f, bool current);
  void DrawDialog();
  bool EditField(Field& f, uint16_t key);
  void EnterField(Field& f);
  int FieldIndexAt(int row, int col) const;

  void DrawMenuBar();
  void OpenMenuList();
  void CloseMenuList();
  void DrawMenuList();
  int MenuTitleAt(int row, int col) const;

  Device& device_;
  Screen screen_;
  uint16_t lastKey_ = 0;
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<Zone> zones_;
  std::unique_ptr<Dialog> dlg_;
  std::vector<MenuTitleDef> titles_;
  std::string menuName_;
  std::unique_ptr<Window> menuList_;
  std::optional<Event> pending_;
  std::function<bool()> closeQuestion_;
  bool askingClose_ = false;
  int idleMs_ = 0;
  std::function<void()> idleHook_;
  bool inIdleHook_ = false;
  int menuListRow_ = 0, menuListCol_ = 0, menuListH_ = 0, menuListW_ = 0;
};

// CP437 text from a UTF-8 literal, for the program's own texts.
std::string Cp(std::string_view utf8);

}  // namespace zeva::ui
