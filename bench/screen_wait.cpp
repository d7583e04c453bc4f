// screen_wait CLASS X Y W H SETTLE_MS TIMEOUT_S [GATE_FILE GATE_TEXT] -- COMMAND...
//
// Times what the user sees after an action. Takes a picture of the screen
// region W x H + X + Y, runs COMMAND (the action: a click, an append to the
// file), then looks at the region every 2 ms. Prints three numbers, in ms
// from just before COMMAND started:
//
//   first   the first change of the region (the first frame that answers);
//   settled the last change before the region stood still for SETTLE_MS. With
//           a gate, only once GATE_FILE holds GATE_TEXT (the host has done its
//           part, e.g. the cursor moved in state.json), so a still spell while
//           the host works does not count as the end;
//   stall   the longest the window's main loop left a _NET_WM_PING unanswered
//           meanwhile: GDK answers pings from its main loop, so a ping that
//           waits is a main loop that is not taking input or drawing frames.
//
// Exits 1 when nothing settled before TIMEOUT_S.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool has_instance(Display* display, Window window, std::string_view instance) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  const bool match = hint.res_name && instance == hint.res_name;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// The viewable window of the instance, two levels down from the root.
Window find_window(Display* display, Window parent, std::string_view instance, int depth) {
  Window root_return, parent_return, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (has_instance(display, children[i], instance)) found = children[i];
    else if (depth > 0) found = find_window(display, children[i], instance, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

std::vector<unsigned long> grab(Display* display, int x, int y, int w, int h) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(w) * h);
  for (int row = 0; row < image->height; ++row)
    for (int col = 0; col < image->width; ++col) pixels.push_back(XGetPixel(image, col, row));
  XDestroyImage(image);
  return pixels;
}

bool file_holds(const char* path, std::string_view text) {
  std::ifstream in(path);
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return content.find(text) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  int dash = 1;
  while (dash < argc && std::strcmp(argv[dash], "--") != 0) ++dash;
  if ((dash != 8 && dash != 10) || dash + 1 >= argc) {
    std::fprintf(stderr, "usage: %s CLASS X Y W H SETTLE_MS TIMEOUT_S [GATE_FILE GATE_TEXT] -- COMMAND...\n", argv[0]);
    return 2;
  }
  const std::string_view instance = argv[1];
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const double settle_ms = std::atof(argv[6]);
  const auto timeout = std::chrono::seconds(std::atoi(argv[7]));
  const char* gate_file = dash == 10 ? argv[8] : nullptr;
  const char* gate_text = dash == 10 ? argv[9] : nullptr;

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Window root = DefaultRootWindow(display);
  const Window target = find_window(display, root, instance, 1);
  if (!target) {
    std::fprintf(stderr, "%s: no window of %s\n", argv[0], argv[1]);
    return 2;
  }
  // GDK answers a ping by sending it to the root window.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  auto send_ping = [&](long stamp) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(target);
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
  };

  const std::vector<unsigned long> before = grab(display, x, y, w, h);
  const Clock::time_point t0 = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[dash + 1], argv + dash + 1);
    _exit(127);
  }

  double first = -1, last_change = -1, stall = 0;
  double gate_time = gate_file == nullptr ? 0 : -1;
  std::vector<unsigned long> previous = before;
  long ping_stamp = 1;
  Clock::time_point ping_sent = Clock::now();
  send_ping(ping_stamp);
  while (Clock::now() - t0 < timeout) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == ping_stamp) {
        stall = std::max(stall, ms_since(ping_sent));
        ping_sent = Clock::now();
        send_ping(++ping_stamp);
      }
    }
    stall = std::max(stall, ms_since(ping_sent));  // a ping still out counts as it waits

    const std::vector<unsigned long> now = grab(display, x, y, w, h);
    const double t = ms_since(t0);
    if (now != previous) {
      if (first < 0 && now != before) first = t;
      if (first >= 0) last_change = t;
      previous = now;
    }
    if (gate_time < 0 && file_holds(gate_file, gate_text)) gate_time = t;
    // The last change counts only when it came after the gate opened.
    if (gate_time >= 0 && first >= 0 && last_change >= gate_time && t - last_change >= settle_ms) {
      std::printf("%.0f %.0f %.0f\n", first, last_change, stall);
      waitpid(child, nullptr, 0);
      XCloseDisplay(display);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("%.0f -1 %.0f\n", first, stall);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 1;
}
