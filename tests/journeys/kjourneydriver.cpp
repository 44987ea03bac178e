#include "journeys/kjourneydriver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

void SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Where a child's standard streams go: a file opened for appending, or
// /dev/null when empty.
struct ChildStreams {
  std::string errorPath;
  std::string folder;             // the working folder, the current one when empty
  int keepOpen = -1;              // a descriptor the child inherits
  std::int64_t addressSpace = 0;  // the child's address-space limit; 0 for none
  bool ofData = false;            // the limit is of the data size instead
};

// Runs the command with the environment; -1 when it cannot be started. The
// child dies with the test program, so that a failed test leaves no server
// or program behind.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const ChildStreams& streams) {
  std::vector<char*> argv;
  for (const std::string& part : command) {
    argv.push_back(const_cast<char*>(part.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) {
    return child;
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) {
    _exit(127);
  }
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  const int errors = streams.errorPath.empty()
                         ? null
                         : open(streams.errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  dup2(errors < 0 ? null : errors, 2);
  if (!streams.folder.empty() && chdir(streams.folder.c_str()) != 0) {
    _exit(127);
  }
  // Every other descriptor of the test program stays out of the child.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != streams.keepOpen) {
      close(fd);
    }
  }
  if (streams.addressSpace > 0) {
    // The soft limit: the test may move it later.
    const rlimit limit{static_cast<rlim_t>(streams.addressSpace), RLIM_INFINITY};
    if (setrlimit(streams.ofData ? RLIMIT_DATA : RLIMIT_AS, &limit) != 0) {
      _exit(127);
    }
  }
  execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

int StatusOf(int waited) {
  if (WIFEXITED(waited)) {
    return WEXITSTATUS(waited);
  }
  if (WIFSIGNALED(waited)) {
    return 128 + WTERMSIG(waited);
  }
  return -1;
}

// Ends the child: a polite signal first, then a hard one.
int EndChild(pid_t child) {
  int waited = 0;
  if (waitpid(child, &waited, WNOHANG) == child) {
    return StatusOf(waited);
  }
  kill(child, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child, &waited, WNOHANG) == child) {
      return StatusOf(waited);
    }
    SleepMs(10);
  }
  kill(child, SIGKILL);
  waitpid(child, &waited, 0);
  return StatusOf(waited);
}

}  // namespace

KJourneyDriver::KJourneyDriver() = default;

KJourneyDriver::~KJourneyDriver() {
  if (program_ > 0) {
    KillProgram();
  }
  if (display_ != nullptr) {
    XCloseDisplay(Dpy(display_));
  }
  if (manager_ > 0) {
    EndChild(manager_);
  }
  if (server_ > 0) {
    EndChild(server_);
  }
  if (!home_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
}

bool KJourneyDriver::StartServer(std::string* why, QSize screen) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    *why = "no pipe for the X server's display number";
    return false;
  }
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  const std::string size =
      std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", size,
                   "-nolisten", "tcp", "-noreset", "+extension", "GLX"},
                  environment, ChildStreams{"", "", pipeEnds[1]});
  close(pipeEnds[1]);
  if (server_ < 0) {
    close(pipeEnds[0]);
    *why = "Xvfb cannot be started (is the xvfb package installed?)";
    return false;
  }
  std::string number;
  pollfd wait = {pipeEnds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&wait, 1, 100) > 0) {
      char buffer[32];
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      number.append(buffer, static_cast<size_t>(got));
    }
  }
  close(pipeEnds[0]);
  if (number.find('\n') == std::string::npos) {
    *why = "Xvfb gave no display number (is the xvfb package installed?)";
    return false;
  }
  displayNumber_ = std::stoi(number);
  // A window can go between listing it and asking about it (a menu or a
  // box closing): the call fails and says so, rather than Xlib's default
  // handler ending the test program.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string name = ":" + std::to_string(displayNumber_);
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) {
    *why = "the X server " + name + " does not take a connection";
    return false;
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(Dpy(display_), &event, &error, &major, &minor)) {
    *why = "the X server has no XTest extension";
    return false;
  }
  // No window has the keyboard until one takes it: keys do not simply follow
  // the pointer, so a program that does not activate its window hears none.
  XSetInputFocus(Dpy(display_), None, RevertToNone, CurrentTime);
  XSync(Dpy(display_), False);
  return true;
}

bool KJourneyDriver::StartWindowManager(std::string* why) {
  if (display_ == nullptr) {
    *why = "no X server";
    return false;
  }
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "HOME=", 5) != 0) {
      environment.emplace_back(*entry);
    }
  }
  environment.push_back("DISPLAY=:" + std::to_string(displayNumber_));
  environment.push_back("HOME=" + Home());
  manager_ = Spawn({"openbox", "--sm-disable"}, environment, ChildStreams{});
  const Window root = DefaultRootWindow(Dpy(display_));
  if (manager_ < 0 ||
      !WaitUntil([&] { return !CardinalsOf(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); },
                 10000)) {
    *why = "openbox does not start (is the openbox package installed?)";
    return false;
  }
  return true;
}

std::vector<unsigned long> KJourneyDriver::CardinalsOf(unsigned long window, const char* property,
                                                       unsigned long type) {
  Display* display = Dpy(display_);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                         type, &actual, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands 32-bit items as longs.
    if (format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

std::vector<unsigned long> KJourneyDriver::ShownWindows() {
  Display* display = Dpy(display_);
  std::vector<unsigned long> windows;
  if (manager_ > 0) {
    windows = CardinalsOf(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  } else {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
      return windows;
    }
    windows.assign(children, children + count);
    XFree(children);
  }
  std::vector<unsigned long> shown;
  for (const unsigned long window : windows) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      shown.push_back(window);
    }
  }
  return shown;
}

std::string KJourneyDriver::ProgramPath() {
  if (const char* path = std::getenv("OMBRISK_RELEASE_BINARY"); path != nullptr && *path != '\0') {
    return path;
  }
  return std::string(OMBRISK_SOURCE_DIR) + "/build/release/ombrisk3d";
}

const std::string& KJourneyDriver::Home() {
  if (home_.empty()) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ombrisk-home-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      home_ = pattern;
      for (const char* folder : {"/.config", "/.local/share", "/.cache", "/run", "/Documents"}) {
        std::filesystem::create_directories(home_ + folder);
      }
      chmod((home_ + "/run").c_str(), 0700);
    }
  }
  return home_;
}

std::string KJourneyDriver::DocumentsFolder() { return Home() + "/Documents"; }

bool KJourneyDriver::StartProgram(const std::vector<std::string>& arguments, std::string* why) {
  if (display_ == nullptr) {
    *why = "no X server";
    return false;
  }
  const std::string path = ProgramPath();
  if (access(path.c_str(), X_OK) != 0) {
    *why = "the release program " + path +
           " is missing: build it (tools/test.sh builds build/release first)";
    return false;
  }
  const std::string home = Home();
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string key = text.substr(0, text.find('='));
    if (key == "HOME" || key == "DISPLAY" || key == "WAYLAND_DISPLAY" ||
        key.rfind("XDG_", 0) == 0 || key.rfind("QT_", 0) == 0 ||
        key == "OMBRISK_QUIT_AFTER_FIRST_PAINT") {
      continue;
    }
    environment.push_back(text);
  }
  environment.push_back("HOME=" + home);
  environment.push_back("DISPLAY=:" + std::to_string(displayNumber_));
  environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  environment.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  environment.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  environment.push_back("XDG_RUNTIME_DIR=" + home + "/run");
  environment.push_back("QT_QPA_PLATFORM=xcb");
  // A variable given for the program takes the place of the driver's own.
  for (const std::string& variable : programVariables_) {
    const std::string name = variable.substr(0, variable.find('=') + 1);
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
    environment.push_back(variable);
  }
  errorsPath_ = home + "/program-errors.txt";
  std::vector<std::string> command = {path};
  command.insert(command.end(), arguments.begin(), arguments.end());
  program_ = Spawn(command, environment,
                   ChildStreams{errorsPath_, home, -1, startLimit_, startLimitOfData_});
  programStatus_ = -1;
  window_ = 0;
  if (program_ < 0) {
    *why = "the program " + path + " cannot be started";
    return false;
  }
  return true;
}

std::string KJourneyDriver::TitleOf(unsigned long window) {
  Display* display = Dpy(display_);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* old = nullptr;
  if (XFetchName(display, window, &old) != 0 && old != nullptr) {
    title = old;
    XFree(old);
  }
  return title;
}

unsigned long KJourneyDriver::FindWindowTitled(const std::string& titlePart) {
  // The topmost shown window of that title: the last in stacking order.
  unsigned long found = 0;
  for (const unsigned long window : ShownWindows()) {
    if (TitleOf(window).find(titlePart) != std::string::npos) {
      found = window;
    }
  }
  return found;
}

std::vector<std::string> KJourneyDriver::ShownTitles() {
  std::vector<std::string> titles;
  for (const unsigned long window : ShownWindows()) {
    const std::string title = TitleOf(window);
    if (!title.empty()) {
      titles.push_back(title);
    }
  }
  return titles;
}

bool KJourneyDriver::WaitForMainWindow(const std::string& titlePart, int milliseconds) {
  return WaitUntil(
      [&] {
        window_ = FindWindowTitled(titlePart);
        // Maximised: the window has its full size before it counts as shown.
        if (window_ == 0 || WindowRect().width() < 1000) {
          return false;
        }
        // Painted: more than one colour on the screen.
        const QImage picture = Screenshot();
        const QRgb first = picture.pixel(0, 0);
        return CountNear(picture, first, 0) < picture.width() * picture.height();
      },
      milliseconds);
}

bool KJourneyDriver::WaitForWindowTitled(const std::string& titlePart, int milliseconds) {
  return WaitUntil([&] { return FindWindowTitled(titlePart) != 0; }, milliseconds);
}

bool KJourneyDriver::WaitForNoWindowTitled(const std::string& titlePart, int milliseconds) {
  return WaitUntil([&] { return FindWindowTitled(titlePart) == 0; }, milliseconds);
}

bool KJourneyDriver::WaitForKeyboard(const std::string& titlePart, int milliseconds) {
  Display* display = Dpy(display_);
  return WaitUntil(
      [&] {
        const Window target = FindWindowTitled(titlePart);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        // The focus may be a window inside the top-level one.
        for (Window w = focus; target != 0 && w != 0 && w != PointerRoot;) {
          if (w == target) {
            return true;
          }
          Window root = 0;
          Window parent = 0;
          Window* children = nullptr;
          unsigned int count = 0;
          if (XQueryTree(display, w, &root, &parent, &children, &count) == 0) {
            return false;
          }
          if (children != nullptr) {
            XFree(children);
          }
          if (parent == root) {
            return false;
          }
          w = parent;
        }
        return false;
      },
      milliseconds);
}

std::string KJourneyDriver::KeyboardHolder() {
  Display* display = Dpy(display_);
  const Window root = DefaultRootWindow(display);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None) return "no window";
  if (focus == PointerRoot) return "the pointer's window";
  if (focus == root) return "the root window";
  // Up to the child of the root that holds it.
  for (Window w = focus;;) {
    Window rootOut = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, w, &rootOut, &parent, &children, &count) == 0) return "a window gone";
    if (children != nullptr) XFree(children);
    if (parent == rootOut) {
      const std::string title = TitleOf(w);
      return title.empty() ? "an untitled window" : "\"" + title + "\"";
    }
    w = parent;
  }
}

bool KJourneyDriver::WaitForKeyboardAt(int x, int y, int milliseconds) {
  Display* display = Dpy(display_);
  const Window root = DefaultRootWindow(display);
  // The child of the root that holds a window, or 0.
  auto topLevelOf = [&](Window w) -> Window {
    while (w != 0 && w != PointerRoot && w != root) {
      Window rootOut = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display, w, &rootOut, &parent, &children, &count) == 0) return 0;
      if (children != nullptr) XFree(children);
      if (parent == rootOut) return w;
      w = parent;
    }
    return 0;
  };
  return WaitUntil(
      [&] {
        int localX = 0;
        int localY = 0;
        Window under = 0;
        XTranslateCoordinates(display, root, root, x, y, &localX, &localY, &under);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return under != 0 && topLevelOf(focus) == under;
      },
      milliseconds);
}

bool KJourneyDriver::Barrier(QPoint first, QPoint second, int milliseconds) {
  const QPoint target = onFirst_ ? second : first;
  const QRect look(target.x() - 8, target.y() - 8, 16, 16);
  const QImage before = Screenshot(look);
  MoveTo(target.x(), target.y());
  onFirst_ = !onFirst_;
  return WaitForChange(look, before, milliseconds);
}

std::string KJourneyDriver::Title() { return window_ != 0 ? TitleOf(window_) : std::string(); }

QRect KJourneyDriver::WindowRect() {
  if (window_ == 0) {
    return {};
  }
  Display* display = Dpy(display_);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window_, &attributes) == 0) {
    return {};
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

QRect KJourneyDriver::FrameRect() {
  const QRect place = WindowRect();
  // Left, right, top and bottom, as the manager draws them.
  const std::vector<unsigned long> frame = CardinalsOf(window_, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (place.isEmpty() || frame.size() != 4) {
    return place;
  }
  return place.adjusted(-static_cast<int>(frame[0]), -static_cast<int>(frame[2]),
                        static_cast<int>(frame[1]), static_cast<int>(frame[3]));
}

bool KJourneyDriver::Maximized() {
  Display* display = Dpy(display_);
  const std::vector<unsigned long> state = CardinalsOf(window_, "_NET_WM_STATE", XA_ATOM);
  int both = 0;
  for (const char* name : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}) {
    const Atom atom = XInternAtom(display, name, False);
    both += std::find(state.begin(), state.end(), atom) != state.end() ? 1 : 0;
  }
  return both == 2;
}

void KJourneyDriver::SetMaximized(bool maximized) {
  Display* display = Dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximized ? 1 : 0;  // add or remove
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  Settle();
}

QRect KJourneyDriver::WindowRectTitled(const std::string& titlePart) {
  const unsigned long saved = window_;
  window_ = FindWindowTitled(titlePart);
  const QRect place = WindowRect();
  window_ = saved;
  return place;
}

void KJourneyDriver::Settle() const {
  XSync(Dpy(display_), False);
  SleepMs(15);
}

void KJourneyDriver::MoveToScreen(int x, int y) {
  XTestFakeMotionEvent(Dpy(display_), DefaultScreen(Dpy(display_)), x, y, CurrentTime);
  Settle();
}

void KJourneyDriver::MoveTo(int x, int y) {
  const QRect place = WindowRect();
  MoveToScreen(place.x() + x, place.y() + y);
}

void KJourneyDriver::Button(int button, bool down) {
  XTestFakeButtonEvent(Dpy(display_), static_cast<unsigned int>(button), down ? True : False,
                       CurrentTime);
  Settle();
}

void KJourneyDriver::ClickScreen(int x, int y, int button) {
  MoveToScreen(x, y);
  Button(button, true);
  Button(button, false);
}

void KJourneyDriver::Click(int x, int y, int button) {
  MoveTo(x, y);
  Button(button, true);
  Button(button, false);
}

void KJourneyDriver::DoubleClick(int x, int y) {
  MoveTo(x, y);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(Dpy(display_), 1, True, CurrentTime);
    XTestFakeButtonEvent(Dpy(display_), 1, False, CurrentTime);
    XSync(Dpy(display_), False);
  }
  Settle();
}

void KJourneyDriver::Drag(int x0, int y0, int x1, int y1, int steps, int button) {
  MoveTo(x0, y0);
  Button(button, true);
  const int count = steps < 1 ? 1 : steps;
  for (int i = 1; i <= count; ++i) {
    MoveTo(x0 + (x1 - x0) * i / count, y0 + (y1 - y0) * i / count);
  }
  Button(button, false);
}

void KJourneyDriver::Key(unsigned long keysym, bool down) {
  Display* display = Dpy(display_);
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
  SleepMs(5);
}

void KJourneyDriver::PressKey(unsigned long keysym, int modifiers) {
  const std::pair<int, unsigned long> held[] = {
      {kControl, XK_Control_L}, {kAlt, XK_Alt_L}, {kShift, XK_Shift_L}};
  for (const auto& [flag, sym] : held) {
    if ((modifiers & flag) != 0) {
      Key(sym, true);
    }
  }
  Key(keysym, true);
  Key(keysym, false);
  for (auto it = std::rbegin(held); it != std::rend(held); ++it) {
    if ((modifiers & it->first) != 0) {
      Key(it->second, false);
    }
  }
  Settle();
}

void KJourneyDriver::TypeText(const std::string& text) {
  Display* display = Dpy(display_);
  for (const char c : text) {
    // Latin-1 characters are their own keysyms.
    const unsigned long keysym = c == '\n' ? XK_Return : static_cast<unsigned char>(c);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    const bool shifted = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) != keysym &&
                         XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
    PressKey(keysym, shifted ? kShift : 0);
  }
}

bool KJourneyDriver::WaitUntil(const std::function<bool()>& condition, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    SleepMs(20);
  }
}

bool KJourneyDriver::WaitForChange(const QRect& windowRect, const QImage& before,
                                   int milliseconds) {
  return WaitUntil([&] { return Screenshot(windowRect) != before; }, milliseconds);
}

bool KJourneyDriver::WaitForSteady(const QRect& windowRect, int milliseconds, QImage* picture) {
  QImage last = Screenshot(windowRect);
  const bool steady = WaitUntil(
      [&] {
        SleepMs(60);
        QImage now = Screenshot(windowRect);
        const bool same = now == last;
        last = std::move(now);
        return same;
      },
      milliseconds);
  if (picture != nullptr) {
    *picture = last;
  }
  return steady;
}

QImage KJourneyDriver::Grab(const QRect& screenRect) {
  Display* display = Dpy(display_);
  const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                     DisplayHeight(display, DefaultScreen(display)));
  const QRect part = screenRect.intersected(screen);
  if (part.isEmpty()) {
    return {};
  }
  // The root's pixels: what is on the screen there, the program's pop-ups
  // and dialogs included.
  XImage* image = XGetImage(display, DefaultRootWindow(display), part.x(), part.y(),
                            static_cast<unsigned int>(part.width()),
                            static_cast<unsigned int>(part.height()), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return {};
  }
  QImage picture(part.width(), part.height(), QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < part.width(); ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      line[x] = qRgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                     static_cast<int>(pixel & 0xFF));
    }
  }
  XDestroyImage(image);
  return picture;
}

QImage KJourneyDriver::Screenshot() { return Grab(WindowRect()); }

QImage KJourneyDriver::Screenshot(const QRect& windowRect) {
  return Grab(windowRect.translated(WindowRect().topLeft()));
}

QImage KJourneyDriver::ScreenScreenshot() { return Grab(QRect(0, 0, 1 << 15, 1 << 15)); }

void KJourneyDriver::SaveArtifact(const QImage& picture, const std::string& name) {
  const std::string folder = std::string(OMBRISK_SOURCE_DIR) + "/build/artifacts/journeys";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  picture.save(QString::fromStdString(folder + "/" + name + ".png"));
}

double KJourneyDriver::DifferingShare(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size() || a.isNull()) {
    return 1.0;
  }
  const QImage first = a.convertToFormat(QImage::Format_RGB32);
  const QImage second = b.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int y = 0; y < first.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = 0; x < first.width(); ++x) {
      if (std::abs(qRed(p[x]) - qRed(q[x])) > tolerance ||
          std::abs(qGreen(p[x]) - qGreen(q[x])) > tolerance ||
          std::abs(qBlue(p[x]) - qBlue(q[x])) > tolerance) {
        ++differing;
      }
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(first.width()) * first.height());
}

int KJourneyDriver::CountNear(const QImage& picture, QRgb colour, int tolerance) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (std::abs(qRed(line[x]) - qRed(colour)) <= tolerance &&
          std::abs(qGreen(line[x]) - qGreen(colour)) <= tolerance &&
          std::abs(qBlue(line[x]) - qBlue(colour)) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

void KJourneyDriver::SetStartLimit(std::int64_t bytes, bool data) {
  startLimit_ = bytes;
  startLimitOfData_ = data;
}

std::int64_t KJourneyDriver::ProgramStatusBytes(const std::string& key) {
  if (!ProgramRunning()) {
    return -1;
  }
  std::ifstream status("/proc/" + std::to_string(program_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) {
      return std::stoll(line.substr(key.size())) * 1024;
    }
  }
  return -1;
}

bool KJourneyDriver::LimitProgramMemory(std::int64_t more, bool dataOnly) {
  for (const auto& [resource, key] : {std::pair{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}}) {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    if (more >= 0 && !(dataOnly && resource == RLIMIT_AS)) {
      const std::int64_t held = ProgramStatusBytes(key);
      if (held < 0) {
        return false;
      }
      limit.rlim_cur = static_cast<rlim_t>(held + more);
    }
    if (!ProgramRunning() || prlimit(program_, resource, &limit, nullptr) != 0) {
      return false;
    }
  }
  return true;
}

bool KJourneyDriver::ProgramRunning() {
  if (program_ <= 0) {
    return false;
  }
  int waited = 0;
  if (waitpid(program_, &waited, WNOHANG) == program_) {
    programStatus_ = StatusOf(waited);
    program_ = -1;
    return false;
  }
  return true;
}

int KJourneyDriver::WaitForExit(int milliseconds) {
  if (!WaitUntil([&] { return !ProgramRunning(); }, milliseconds)) {
    return -1;
  }
  return programStatus_;
}

int KJourneyDriver::KillProgram() {
  if (program_ > 0) {
    programStatus_ = EndChild(program_);
    program_ = -1;
  }
  return programStatus_;
}

bool KJourneyDriver::SignalProgram(int signal) {
  return ProgramRunning() && kill(program_, signal) == 0;
}

std::string KJourneyDriver::ProgramErrors() {
  std::ifstream file(errorsPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
