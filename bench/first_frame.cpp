// first_frame CLASS WIDTH HEIGHT X Y [TIMEOUT_S]
//
// Waits until a viewable window of instance name CLASS stands at
// WIDTHxHEIGHT+X+Y with text drawn in it (more than 8 distinct colours in that
// part of the screen, as composited), then exits 0; exits 1 on timeout.
//
// bench/app_measure.sh reads the programs' CPU the moment this returns. A
// shell poll with xdotool and ImageMagick cost ~260 ms and most of a core per
// look, which both delayed the reading and competed with the program being
// measured; this looks every 2 ms for well under a millisecond each.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_set>

namespace {

struct Target {
  std::string_view instance;
  int width, height, x, y;
};

bool has_instance(Display* display, Window window, std::string_view instance) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  const bool match = hint.res_name && instance == hint.res_name;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// A viewable window of the instance at the target's place and size, searched
// two levels down so a reparenting window manager does not hide it.
bool window_in_place(Display* display, Window parent, const Target& target, int depth) {
  Window root_return, parent_return, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (has_instance(display, children[i], target.instance)) {
      int x = 0, y = 0;
      Window unused;
      XTranslateCoordinates(display, children[i], attributes.root, 0, 0, &x, &y, &unused);
      found = attributes.width == target.width && attributes.height == target.height && x == target.x &&
              y == target.y;
    } else if (depth > 0) {
      found = window_in_place(display, children[i], target, depth - 1);
    }
  }
  if (children) XFree(children);
  return found;
}

bool text_drawn(Display* display, const Target& target) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), target.x, target.y, target.width, target.height,
                            AllPlanes, ZPixmap);
  if (!image) return false;
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < image->height && colours.size() <= 8; ++y)
    for (int x = 0; x < image->width && colours.size() <= 8; ++x) colours.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  return colours.size() > 8;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s CLASS WIDTH HEIGHT X Y [TIMEOUT_S]\n", argv[0]);
    return 2;
  }
  const Target target{argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(argc > 6 ? std::atoi(argv[6]) : 60);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  // A window may go between listing and asking about it: not a reason to stop.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  while (std::chrono::steady_clock::now() < deadline) {
    if (window_in_place(display, DefaultRootWindow(display), target, 1) && text_drawn(display, target)) {
      XCloseDisplay(display);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XCloseDisplay(display);
  return 1;
}
