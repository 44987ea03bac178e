// The file dialog and the start under real limits of the process, each in
// a child process whose address space or data size is limited (setrlimit)
// to what it holds and a little more: a file dialog (Save As, Open) the
// limit leaves too little room for is lent the room kept back for the
// boxes, and where that is not enough either it is refused with the words
// that name the limit and its size; the box of a start refused for memory
// shows on the X server by the server's own means and goes at OK.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDir>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/kmemoryreserve.h"
#include "core/kmemoryroom.h"
#include "platform/kdialogprompter.h"
#include "platform/kmodalloop.h"
#include "platform/kplainbox.h"
#include "support/glharness.h"
#include "support/limitedchild.h"
#include "support/scriptedprompter.h"

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

// The room kept back for the boxes is the children's to take: the test
// program's own goes for the test's time.
class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override { KMemoryReserve::Release(); }
  void TearDown() override { KMemoryReserve::Restore(); }
};

TEST_F(MemoryLimit, AFileDialogWithoutRoomIsRefusedNamingTheLimit) {
  for (const limitedchild::Limit& limit : {limitedchild::AddressSpace, limitedchild::DataSize}) {
    SCOPED_TRACE(limit.words);
    const limitedchild::Result child = limitedchild::Run(limit, 24 * MiB, [](const auto& say) {
      KMemoryReserve::Release();
      KScriptedPrompter prompter;
      prompter.Answer(KPrompter::Ok);
      KPrompter::FileRequest save;
      save.save = true;
      save.initialFolder = QDir::tempPath().toStdString();
      std::string chosen = "kept";
      if (KDialogPrompter::Instance().ChooseFile(save, nullptr, chosen)) return 1;
      if (chosen != "kept" || prompter.asked.size() != 1) return 2;
      say(prompter.asked[0].message.text);
      return 0;
    });
    ASSERT_EQ(child.status, 0) << child.said;
    const std::string start =
        "Not enough memory: the command needs more than this process may take under " +
        std::string(limit.words) + KMemoryRoom::SizeText(child.limit) + limit.option +
        ": it would take 64 MiB, and ";
    EXPECT_EQ(child.said.rfind(start, 0), 0u) << child.said;
    EXPECT_TRUE(child.said.ends_with(" MiB is left. The scene is kept.")) << child.said;
  }
}

// Where the limit leaves less than a dialog takes, the room kept back makes
// it up, and is taken again after.
TEST_F(MemoryLimit, ADialogIsLentTheRoomKeptBack) {
  for (const limitedchild::Limit& limit : {limitedchild::AddressSpace, limitedchild::DataSize}) {
    SCOPED_TRACE(limit.words);
    const limitedchild::Result child =
        limitedchild::Run(limit, 24 * MiB + KMemoryReserve::Bytes, [](const auto&) {
          if (!KMemoryReserve::Take()) return 1;
          bool lent = false;
          if (!KModalLoop::MakeRoom(KModalLoop::DialogRoom, lent) || !lent) return 2;
          if (KModalLoop::TooLittleRoom(KModalLoop::DialogRoom)) return 3;
          KModalLoop::Restore(lent);
          // Taken again: the room is what it was.
          if (!KModalLoop::TooLittleRoom(KModalLoop::DialogRoom)) return 4;
          // A limit with room to spare lends nothing.
          if (!KModalLoop::MakeRoom(16 * MiB, lent) || lent) return 5;
          return 0;
        });
    EXPECT_EQ(child.status, 0);
  }
}

// A window's name (WM_NAME) and its size.
struct Shown {
  std::string name;
  int width = 0;
  int height = 0;
};

// The top-level windows of the server named caption, by a connection of
// the test's own.
Shown FindWindow(xcb_connection_t* c, const std::string& caption, xcb_window_t& found) {
  Shown shown;
  found = XCB_WINDOW_NONE;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &std::free);
  if (tree == nullptr) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
            nullptr),
        &std::free);
    if (name == nullptr) continue;
    const std::string text(static_cast<const char*>(xcb_get_property_value(name.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
    if (text != caption) continue;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
    if (geometry == nullptr) continue;
    found = children[i];
    shown = {text, geometry->width, geometry->height};
  }
  return shown;
}

TEST(PlainBox, ShowsTheWordsOnTheServerAndGoesAtOk) {
  OMBRISK_NEED_DISPLAY();
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  xcb_connection_t* c = xcb_connect(display, nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  const std::string text =
      "Not enough memory to start: the program needs more than this process may take under its "
      "address space limit (1.0 GiB, ulimit -v): a start takes 936 MiB, and 510 MiB is left.";
  bool shown = false;
  std::thread box([&] { shown = KPlainBox::Show("Ombrisk test box", text); });
  xcb_window_t window = XCB_WINDOW_NONE;
  Shown found;
  // The box maps its window; the suite's one bound waits for it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventMs);
  while (window == XCB_WINDOW_NONE && std::chrono::steady_clock::now() < until) {
    found = FindWindow(c, "Ombrisk test box", window);
    if (window == XCB_WINDOW_NONE) std::this_thread::yield();
  }
  ASSERT_NE(window, XCB_WINDOW_NONE);
  // The words in lines of 72 characters at most: two of them, and the
  // button under them.
  EXPECT_EQ(KPlainBox::Wrapped(text, 72).find('\n'), text.rfind(' ', 72));
  EXPECT_GT(found.width, 300);
  EXPECT_GT(found.height, 60);
  // A click on OK, in the middle of the box above its lower margin.
  xcb_button_press_event_t press{};
  press.response_type = XCB_BUTTON_PRESS;
  press.detail = 1;
  press.event = window;
  press.event_x = static_cast<std::int16_t>(found.width / 2);
  press.event_y = static_cast<std::int16_t>(found.height - 16 - 13);
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&press));
  xcb_flush(c);
  box.join();
  EXPECT_TRUE(shown);
  xcb_disconnect(c);
  // No server: no box, at once.
  EXPECT_FALSE(KPlainBox::Show("Ombrisk test box", text, ":4093"));
}

}  // namespace
