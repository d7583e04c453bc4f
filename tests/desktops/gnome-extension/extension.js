// Test-only. Unsafe mode lets org.gnome.Shell.Eval run the test's pointer
// and key injection, and lets the test call org.gnome.Shell.Screenshot.
/* exported init */
class Extension {
  enable() {
    global.context.unsafe_mode = true;
  }

  disable() {
    global.context.unsafe_mode = false;
  }
}

function init() {
  return new Extension();
}
