#!/usr/bin/python3
"""What a screen reader finds in the running banner, read through AT-SPI.

Run by screen-reader.test.sh on a private accessibility bus, with velto up;
argv[1] and argv[2] are a screen point on a row near the list's bottom edge.
Drives the page through AT-SPI actions and focus, and through xdotool for
the keys a user presses. Each check reports its own failure, with the tree
at the first one; the exit status is non-zero when any failed.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DUMPED_STATES = {
    pyatspi.STATE_FOCUSED,
    pyatspi.STATE_CHECKED,
    pyatspi.STATE_EXPANDABLE,
    pyatspi.STATE_EXPANDED,
    pyatspi.STATE_PRESSED,
}


class Failure(Exception):
    pass


failures = []


def fail(message):
    raise Failure(message)


def item(title):
    """Runs one check now; a failure is reported and the next check still runs."""

    def run(check):
        try:
            check()
        except Failure as e:
            if not failures:
                print("--- the page's tree at the first failure:", file=sys.stderr)
                try:
                    dump(page())
                except Exception as e2:  # the tree itself may be what is broken
                    print(f"(no tree: {e2})", file=sys.stderr)
            failures.append(f"{title}: {e}")
            print(f"FAIL: {title}: {e}", file=sys.stderr)
        return check

    return run


def dump(obj, depth=0):
    shown = [pyatspi.stateToString(s) for s in obj.getState().getStates() if s in DUMPED_STATES]
    print(f"{'  ' * depth}{obj.getRoleName()} {obj.name!r} {text_of(obj)[:40]!r} {obj.description!r} {shown}", file=sys.stderr)
    for child in obj:
        if child is not None:
            dump(child, depth + 1)


# Names of the info bars shown so far (the host's announcements).
shown = []


def on_showing(event):
    if event.detail1 and event.source.getRole() == pyatspi.ROLE_INFO_BAR:
        shown.append(event.source.name)


pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")


def pump():
    """Delivers the accessibility events that have arrived."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def settle(seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        time.sleep(0.05)


def wait_for(what, probe, seconds=15):
    """Polls probe() every 100 ms until it returns something truthy."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            found = probe()
        except Exception:  # an object vanishing mid-walk; look again
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.1)


def states(obj):
    return set(obj.getState().getStates())


def text_of(obj):
    try:
        t = obj.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return ""


def walk(obj):
    yield obj
    for child in obj:
        if child is not None:
            yield from walk(child)


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "velto":
            return a
    return None


def page():
    a = app()
    if a is None:
        return None
    return next((o for o in walk(a) if o.getRole() == pyatspi.ROLE_DOCUMENT_WEB), None)


def find_all(role=None, name=None, prefix=None, root=None):
    found = []
    for o in walk(root or page()):
        if role is not None and o.getRole() != role:
            continue
        if name is not None and o.name != name:
            continue
        if prefix is not None and not (o.name or "").startswith(prefix):
            continue
        found.append(o)
    return found


def find(role=None, name=None, prefix=None, root=None):
    found = find_all(role, name, prefix, root)
    return found[0] if found else None


def button(name):
    return find(pyatspi.ROLE_PUSH_BUTTON, name) or find(pyatspi.ROLE_TOGGLE_BUTTON, name)


def press(obj):
    action = obj.queryAction()
    action.doAction(0)


def focused():
    """The innermost focused object (the document reports focus as well)."""
    inner = [o for o in walk(page()) if pyatspi.STATE_FOCUSED in states(o) and o.getRole() != pyatspi.ROLE_DOCUMENT_WEB]
    return inner[-1] if inner else None


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def expect_expanded(name, expanded):
    obj = wait_for(f'button "{name}"', lambda: button(name))
    st = states(obj)
    if pyatspi.STATE_EXPANDABLE not in st:
        fail(f'"{name}" reports no expandable state')
    if (pyatspi.STATE_EXPANDED in st) != expanded:
        fail(f'"{name}" reports expanded={pyatspi.STATE_EXPANDED in st}, expected {expanded}')


def menu_items():
    return find_all(pyatspi.ROLE_MENU_ITEM)


def check_menu_structure(where):
    items = wait_for(f"menu items ({where})", menu_items)
    for item in items:
        parent = item.parent
        if parent is None or parent.getRole() != pyatspi.ROLE_MENU:
            fail(f'menu item "{item.name}" ({where}) has parent {parent and parent.getRoleName()}, not a menu')
    return [i.name for i in items]


# ---- the banner --------------------------------------------------------------

try:
    wait_for("velto's page in the accessibility tree", lambda: find(pyatspi.ROLE_CHECK_BOX, prefix="Done"), 40)
except Failure as e:
    print(f"FAIL: {e}", file=sys.stderr)
    sys.exit(1)
tick = find(pyatspi.ROLE_CHECK_BOX, prefix="Done")


@item("1. the banner's tick box names its task")
def _():
    name = find(pyatspi.ROLE_CHECK_BOX, prefix="Done").name
    if name != "Done: Buy milk":
        fail(f'it is named "{name}"')


@item("2. the heading and the counter are in the tree")
def _():
    # (The style sheet draws the heading in capitals, and WebKit names it so.)
    if not any(o.name.lower() == "today" for o in find_all(pyatspi.ROLE_HEADING)):
        fail('no heading "Today"')
    if not any(text_of(o) == "0 / 23" or o.name == "0 / 23" for o in walk(page())):
        fail('no object holds the counter "0 / 23"')


@item("5. toggles report expanded and pressed")
def _():
    for name in ("Expand", "Settings", "How to format"):
        expect_expanded(name, False)
    auto = wait_for("Auto-Scroll", lambda: button("Auto-Scroll"))
    if pyatspi.STATE_PRESSED in states(auto):
        fail("Auto-Scroll reports pressed before it runs")
    press(auto)
    try:
        wait_for("Auto-Scroll pressed", lambda: pyatspi.STATE_PRESSED in states(button("Auto-Scroll")), 5)
    finally:
        press(button("Auto-Scroll"))
    wait_for("Auto-Scroll released", lambda: pyatspi.STATE_PRESSED not in states(button("Auto-Scroll")), 5)


@item("3. a step is announced once it has rolled in, once, even to a reader without live regions")
def _():
    # Orca 43 follows no live region in a WebKitGTK page: the host shows an
    # info bar named by the new task, which Orca presents from any window. The
    # page's live region stays empty then, so a reader that follows both hears
    # the task once.
    nxt = button("Next task")
    nxt.queryComponent().grabFocus()
    wait_for('focus on "Next task"', lambda: (focused() or tick).name == "Next task", 5)
    if shown:
        fail(f"info bars shown before any step (start-up, toggles): {shown}")
    press(nxt)
    wait_for("the banner on Buy eggs", lambda: any(text_of(o) == "Buy eggs" for o in walk(page())), 5)
    wait_for("the tick box renamed to the next task", lambda: find(pyatspi.ROLE_CHECK_BOX, "Done: Buy eggs"), 5)
    wait_for("an info bar shown with the new task", lambda: "Buy eggs" in shown, 5)
    settle(1)
    if shown != ["Buy eggs"]:
        fail(f"info bars shown after one step: {shown}")
    live = [text_of(o) for o in walk(page()) if "container-live:polite" in (o.getAttributes() or []) and text_of(o)]
    if any("Buy eggs" in t for t in live):
        fail(f"the live region says it as well: {live}")


@item("7. every Tab stop is a named control, and Tab goes round")
def _():
    seen = []
    for _ in range(16):
        key("Tab")
        time.sleep(0.25)
        now = wait_for(f"a focused object after Tab, after {seen}", focused, 5)
        if not now.name:
            fail(f"Tab landed on an unnamed {now.getRoleName()} after {seen}")
        seen.append(now.name)
    if len(set(seen)) == len(seen):
        fail(f"Tab did not go round the banner: {seen}")


# ---- the expanded list -------------------------------------------------------

press(button("Expand"))
tree = wait_for("the task list", lambda: find(pyatspi.ROLE_TREE, "Tasks") or find(pyatspi.ROLE_LIST, "Tasks"), 10)


@item("5. Expand reports expanded while the list is open")
def _():
    wait_for("Expand reports expanded", lambda: pyatspi.STATE_EXPANDED in states(button("Expand")), 10)


@item("1, 4. rows are named, focusable tree items whose tick boxes name their task")
def _():
    row_ticks = [o.name for o in find_all(pyatspi.ROLE_CHECK_BOX, root=tree)]
    if row_ticks[:3] != ["Done: Buy milk", "Done: Buy eggs", "Done: Call the plumber"]:
        fail(f"row tick boxes are named {row_ticks[:3]}")
    row = wait_for("the row of Buy eggs", lambda: find(pyatspi.ROLE_TREE_ITEM, "Buy eggs, Today", root=tree), 5)
    if pyatspi.STATE_FOCUSABLE not in states(row):
        fail("the row of Buy eggs is not focusable")


@item("5. a collapsible heading reports expanded or collapsed")
def _():
    press(button("Collapse all headings"))
    try:
        head = wait_for("the collapsible heading", lambda: find(pyatspi.ROLE_TREE_ITEM, "TODAY"), 5)
        if pyatspi.STATE_EXPANDABLE not in states(head) or pyatspi.STATE_EXPANDED in states(head):
            fail("the folded heading does not report expandable and collapsed")
        head.queryComponent().grabFocus()
        time.sleep(0.3)
        key("Return")
        wait_for("the heading reports expanded", lambda: pyatspi.STATE_EXPANDED in states(find(pyatspi.ROLE_TREE_ITEM, "TODAY")), 5)
    finally:
        press(wait_for("Expand all headings", lambda: button("Expand all headings"), 5))
    wait_for("the rows back", lambda: find(pyatspi.ROLE_CHECK_BOX, "Done: Buy eggs", root=tree) or len(find_all(pyatspi.ROLE_CHECK_BOX, root=tree)) >= 3, 5)


@item("8. Shift+F10 on a focused row opens the row's menu")
def _():
    row = next(o for o in walk(tree) if (o.name or "").startswith("Buy eggs") and o.getRole() != pyatspi.ROLE_CHECK_BOX)
    row.queryComponent().grabFocus()
    wait_for("focus on the row", lambda: (focused() or tick).name == row.name, 5)
    key("shift+F10")
    try:
        names = check_menu_structure("Shift+F10 on a row")
        if "Delete Task" not in names or "Add Task Below" not in names:
            fail(f"it opened {names}")
    finally:
        key("Escape")
    wait_for("the menu closed", lambda: not menu_items(), 5)
    wait_for("focus back on the row", lambda: (focused() or tick).name == row.name, 5)


@item("9. a menu that grows the window is still a menu")
def _():
    # (Extents of web objects are not to be trusted here: the test gives the
    # place of a row near the list's bottom edge instead.)
    subprocess.run(["xdotool", "mousemove", "--sync", sys.argv[1], sys.argv[2], "click", "3"], check=True)
    try:
        names = check_menu_structure("right-click on the bottom row")
        if "Delete Task" not in names:
            fail(f"the bottom row's menu holds {names}")
    finally:
        key("Escape")
    wait_for("the grown menu closed", lambda: not menu_items(), 5)


press(button("Expand"))
wait_for("the list closed", lambda: not (find(pyatspi.ROLE_TREE, "Tasks") or find(pyatspi.ROLE_LIST, "Tasks")), 10)

if failures:
    sys.exit(1)
print("screen reader checks passed")
