// Watches the X display of DISPLAY as a desktop of the continuous
// integration's run: once a window manager has announced itself there
// (_NET_SUPPORTING_WM_CHECK on the root window, naming a window that names
// itself), it writes "ready" on its standard output and then notes every
// window that another client makes or shows on the root window, until its
// standard input ends. It then writes what it noted, a line a window ("appeared
// <window> <how> <where> <names>"), and whether the server and the window
// manager are still as they were, and exits 0 when nothing appeared and
// both are untouched, 1 otherwise.
//   windowwatch
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Windows go while they are looked at; such errors are not the watch's.
static int IgnoreError(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static int ServerGone(Display* display) {
  (void)display;
  printf("the X server went away during the run\n");
  fflush(stdout);
  _exit(1);
}

// The window the root names as the window manager's, when that window names
// itself (the manager runs); 0 otherwise.
static Window ManagerWindow(Display* display, Window root, Atom check) {
  Window found[2] = {0, 0};
  Window at[2] = {root, 0};
  for (int i = 0; i < 2; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, at[i], check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
      found[i] = *(Window*)data;
    }
    if (data != NULL) XFree(data);
    if (found[i] == 0) return 0;
    at[1] = found[0];
  }
  return found[0] == found[1] ? found[0] : 0;
}

// The window's names and class, and those of its children (a window
// manager's frame holds the program's window), appended to text.
static void AppendNames(Display* display, Window window, Atom netName, Atom utf8, char* text,
                        size_t size, int depth) {
  XTextProperty name;
  if (XGetTextProperty(display, window, &name, netName) && name.value != NULL) {
    if (name.encoding == utf8 && name.format == 8) {
      snprintf(text + strlen(text), size - strlen(text), " \"%.*s\"", (int)name.nitems,
               (const char*)name.value);
    }
    XFree(name.value);
  } else if (XGetWMName(display, window, &name) && name.value != NULL) {
    snprintf(text + strlen(text), size - strlen(text), " \"%.*s\"", (int)name.nitems,
             (const char*)name.value);
    XFree(name.value);
  }
  XClassHint hint = {NULL, NULL};
  if (XGetClassHint(display, window, &hint)) {
    snprintf(text + strlen(text), size - strlen(text), " (%s, %s)",
             hint.res_name != NULL ? hint.res_name : "", hint.res_class != NULL ? hint.res_class : "");
    if (hint.res_name != NULL) XFree(hint.res_name);
    if (hint.res_class != NULL) XFree(hint.res_class);
  }
  if (depth > 0) return;
  Window rootBack = 0;
  Window parent = 0;
  Window* children = NULL;
  unsigned int count = 0;
  if (XQueryTree(display, window, &rootBack, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      AppendNames(display, children[i], netName, utf8, text, size, depth + 1);
    }
    if (children != NULL) XFree(children);
  }
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "windowwatch: cannot open the display %s\n", getenv("DISPLAY"));
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  XSetIOErrorHandler(ServerGone);
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
  XSync(display, False);

  // The window manager's announcement: looked for once the root's
  // property changes are reported, then at each change.
  Window manager = ManagerWindow(display, root, check);
  while (manager == 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify && event.xproperty.atom == check) {
      manager = ManagerWindow(display, root, check);
    }
  }
  XWindowAttributes screen;
  XGetWindowAttributes(display, root, &screen);
  // The window manager keeps making windows of its own (its pop-ups, the
  // frames of the windows it manages): those are told by the part of
  // their identifier the server gave the manager's connection, the same as
  // its announcing window's.
  const XID mask = display->resource_mask;
  const XID managers = manager & ~mask;
  printf("ready 0x%lx\n", manager);
  fflush(stdout);

  // A note a window: how it came, and its names as last read (they are
  // read again whenever the window's properties change, so a window that
  // is named after it is made, or gone by the end, keeps its names).
  typedef struct {
    Window window;
    char how[256];
    char names[768];
  } Note;
  size_t noted = 0;
  size_t capacity = 64;
  Note* notes = malloc(capacity * sizeof *notes);
  if (notes == NULL) return 2;
  struct pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (int open = 1; open;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == PropertyNotify && event.xproperty.window != root) {
        for (size_t i = 0; i < noted; ++i) {
          if (notes[i].window != event.xproperty.window) continue;
          char names[sizeof notes[i].names] = "";
          AppendNames(display, notes[i].window, netName, utf8, names, sizeof names, 0);
          if (names[0] != '\0') strcpy(notes[i].names, names);
        }
        continue;
      }
      Window window = 0;
      char how[256] = "";
      if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
        window = event.xcreatewindow.window;
        snprintf(how, sizeof how, "made%s at %d,%d %dx%d",
                 event.xcreatewindow.override_redirect ? " (override-redirect)" : "",
                 event.xcreatewindow.x, event.xcreatewindow.y, event.xcreatewindow.width,
                 event.xcreatewindow.height);
      } else if (event.type == MapNotify && event.xmap.event == root) {
        window = event.xmap.window;
        snprintf(how, sizeof how, "shown");
      } else {
        continue;
      }
      if ((window & ~mask) == managers) continue;
      Note* seen = NULL;
      for (size_t i = 0; i < noted; ++i) {
        if (notes[i].window == window) seen = &notes[i];
      }
      if (seen != NULL) {
        snprintf(seen->how + strlen(seen->how), sizeof seen->how - strlen(seen->how), ", %s", how);
        continue;
      }
      if (noted == capacity) {
        capacity *= 2;
        Note* more = realloc(notes, capacity * sizeof *notes);
        if (more == NULL) return 2;
        notes = more;
      }
      Note* note = &notes[noted++];
      note->window = window;
      strcpy(note->how, how);
      note->names[0] = '\0';
      XSelectInput(display, window, PropertyChangeMask);
      AppendNames(display, window, netName, utf8, note->names, sizeof note->names, 0);
    }
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) {
      char bytes[256];
      if (read(STDIN_FILENO, bytes, sizeof bytes) <= 0) open = 0;
    }
    if (watched[0].revents != 0) XEventsQueued(display, QueuedAfterReading);
  }

  int status = noted == 0 ? 0 : 1;
  for (size_t i = 0; i < noted; ++i) {
    printf("appeared 0x%lx %s%s\n", notes[i].window, notes[i].how, notes[i].names);
  }
  const Window after = ManagerWindow(display, root, check);
  if (after != manager) {
    printf("the window manager 0x%lx is gone (now 0x%lx)\n", manager, after);
    status = 1;
  }
  XWindowAttributes now;
  XGetWindowAttributes(display, root, &now);
  if (now.width != screen.width || now.height != screen.height) {
    printf("the screen changed from %dx%d to %dx%d\n", screen.width, screen.height, now.width,
           now.height);
    status = 1;
  }
  if (status == 0) printf("no window appeared; the server and the window manager are as they were\n");
  fflush(stdout);
  XCloseDisplay(display);
  return status;
}
