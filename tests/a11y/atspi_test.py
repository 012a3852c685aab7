#!/usr/bin/env python3
"""The real program through the accessibility bus (AT-SPI), under Xvfb with a
window manager: a short recording against the sensor simulator read the way a
screen reader reads it (and the alert its sensor failure raises), names as a
screen reader says them, the protection box ticked through its accessibility
action, modality against accessibility actions, focus back in the main window
after each configuration panel (and its reminder) closed, the close box right
after, the main window's frame on the screen, and screenshots of a long sensor
name and of each message box kind.

Run by run-atspi-test.sh inside a private session bus:
    atspi_test.py BIN_DIR SCREENSHOT_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

BIN_DIR, SHOTS = sys.argv[1], sys.argv[2]
LONG_NAME = "Cooling water pump number 1 in hall B next to the main entrance 1"
assert len(LONG_NAME) == 65
LONG_NAME = LONG_NAME[:64]
CHECK_TEXT = "Probe A"
VALUE = 421
RECORDS = 3
failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def pump_events():
    """Delivers the accessibility events that have come (listeners run here)."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump_events()
        try:
            result = predicate()
        except Exception:  # the tree changes while it is read
            result = None
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError("timed out: " + what)


# A name that ends in what the screen reader says anyway (its role).
ROLE_WORD = re.compile(r"\b(button|check ?box|field|display|control|panel|indicator|caption|"
                       r"window|menu|bar|label|dialog|pane|text|list|combo ?box|spin ?box)$",
                       re.IGNORECASE)


def ends_in_role_word(name):
    return bool(ROLE_WORD.search(re.sub(r"(, sensor \d+| \d+)$", "", name).strip()))


def spoken(text):
    """A visible label as it is read: no mnemonic marker, no trailing ... or :."""
    text = text.replace("&", "").strip()
    for end in ("...", "\u2026", ":"):
        if text.endswith(end):
            text = text[:-len(end)]
    return text.strip()


def start_display(children):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"], pass_fds=(write_end,))
    children.append(server)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise AssertionError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    os.environ["DISPLAY"] = ":" + number.decode().strip()


def configuration(port):
    sensors = ""
    for slot in range(1, 9):
        name = {1: LONG_NAME, 2: "Unreachable"}.get(slot, "Sensor %d" % slot)
        enabled = 1 if slot <= 2 else 0
        # Sensor 2 names a port nobody listens on: the run asks whether to go on.
        sensor_port = port if slot == 1 else 1
        sensors += ('[Sensor %d]\r\nSensorname = "%s"\r\nSensor Enable = %d\r\n'
                    'Communication Protocol = 1\r\nCommunication Port = 1\r\nBaudrate = 1\r\n'
                    'IP Address = "127.0.0.1"\r\nPort Number = "%d"\r\n\r\n'
                    % (slot, name, enabled, sensor_port))
    params = ""
    for n in range(1, 11):
        params += 'Enable Parameter %d = %d\r\nParameter %d = "%s"\r\n' % (
            n, 1 if n == 6 else 0, n, "Batch number" if n == 6 else "")
    output = "".join("Enable Product Parameter %d = 0\r\n" % n for n in range(1, 11))
    output += "".join("Save DATA%d to file = 0\r\n" % n for n in range(1, 17))
    return ('[GENERAL INFO]\r\nFILE TYPE: = "Panel Configurations"\r\n'
            'SCOPE VERSION: = "Quarvel V5.0"\r\n\r\n' + sensors +
            "[Product Parameters]\r\n" + params + "\r\n"
            '[Output File Configuration]\r\nSave data to file = 0\r\nOutput Directory = "/tmp"\r\n'
            'File Extension = "dat"\r\nFilename Manually = 0\r\nFilename Automatically = 0\r\n'
            + output + "\r\n"
            "[Record Mode Configuration]\r\nSelect data recording mode = 0\r\n"
            "Select record time interval = 1\r\nSelect values to be recorded = %d\r\n\r\n"
            % RECORDS)


def main():
    children = []
    program_dir = tempfile.mkdtemp(prefix="quarvel-atspi-")
    os.makedirs(SHOTS, exist_ok=True)
    try:
        run(children, program_dir)
    except Exception:
        if os.environ.get("DISPLAY"):
            screenshot("failure")
            # What the X server holds, for the log: names, sizes, map states.
            tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                  text=True).stdout
            sys.stderr.write("windows at the failure:\n" + tree)
            for child in children:
                sys.stderr.write("child %s: %s\n" % (
                    child.args[0] if isinstance(child.args, list) else child.args,
                    "running" if child.poll() is None else "exited %s" % child.returncode))
        raise
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
        shutil.rmtree(program_dir, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")


def screenshot(name):
    path = os.path.join(SHOTS, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    print("      screenshot " + path, flush=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True)


def run(children, program_dir):
    start_display(children)
    children.append(subprocess.Popen(["openbox", "--sm-disable"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    # The program starts once the window manager runs: a window mapped while
    # it is still taking over the display may never be managed and shown.
    def window_manager_ready():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True).stdout
        return "window id" in out

    wait_for(window_manager_ready, 20, "the window manager")
    sim = subprocess.Popen([os.path.join(BIN_DIR, "quarvel-sensor-sim"), "--tcp", "0",
                            "--check-text", CHECK_TEXT, "--signal", "constant:%d" % VALUE],
                           stdout=subprocess.PIPE, text=True)
    children.append(sim)
    port = None
    for line in sim.stdout:
        words = line.split()
        if words[:3] == ["sensor", "1", "tcp"]:
            port = int(words[3].rsplit(":", 1)[-1])
        if line.strip() == "ready":
            break
    assert port, "the simulator did not start"

    for name in os.listdir(BIN_DIR):
        if name == "quarvel" or name.endswith(".uir"):
            shutil.copy2(os.path.join(BIN_DIR, name), program_dir)
    with open(os.path.join(program_dir, "StartupFile.cfg"), "w", newline="") as f:
        f.write(configuration(port))

    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1")
    env.pop("QT_SCALE_FACTOR", None)
    program = subprocess.Popen([os.path.join(program_dir, "quarvel")], cwd=program_dir, env=env)
    children.append(program)

    import pyatspi  # after the display and the bus exist

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    app = wait_for(application, 30, "the program on the accessibility bus")

    # Announcements: a notification (or alert) object that starts showing.
    alerts = []

    def on_showing(event):
        try:
            if event.detail1 == 1 and event.source.getRoleName() in ("notification", "alert"):
                alerts.append(event.source.name)
        except Exception:  # gone already
            pass

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")

    def find(name, role=None, within=None):
        def matches(acc):
            return acc is not None and acc.name == name and (
                role is None or acc.getRoleName() == role)
        return pyatspi.utils.findDescendant(within or app, matches)

    def find_input(name, within):  # a field, not the caption of the same name
        return pyatspi.utils.findDescendant(within, lambda a: a is not None and a.name == name and
                                            a.getRoleName() != "label")

    def check_names(root, where):
        """No name ends in a role word; every input's name holds its caption."""
        role_words, labels, nameless = [], [], []

        def walk(acc, depth):
            if acc is None or depth > 30:
                return
            states = acc.getState()
            if not states.contains(pyatspi.STATE_SHOWING):
                return
            name = acc.name or ""
            if name and ends_in_role_word(name):
                role_words.append(name)
            role = acc.getRoleName()
            if states.contains(pyatspi.STATE_FOCUSABLE) and role != "frame":
                if not name:
                    nameless.append(role)
                for relation in acc.getRelationSet():
                    if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                        caption = spoken(relation.getTarget(0).name or "")
                        # Qt names a combo box after its current item on this
                        # bus: its caption is read through the relation.
                        if caption.lower() not in name.lower() and role != "combo box":
                            labels.append("%r labelled %r" % (name, caption))
            for i in range(acc.childCount):
                walk(acc.getChildAtIndex(i), depth + 1)

        walk(root, 0)
        check(not role_words, "%s: no name ends in a role word %s" % (where, role_words))
        check(not labels, "%s: every input's name holds its caption %s" % (where, labels))
        check(not nameless, "%s: every focusable control has a name %s" % (where, nameless))

    def text_of(acc):
        return acc.queryText().getText(0, -1)

    def sensitive(acc):
        return acc.getState().contains(pyatspi.STATE_SENSITIVE)

    def act(acc, *names):
        actions = acc.queryAction()
        for i in range(actions.nActions):
            if actions.getName(i).lower() in names:
                actions.doAction(i)
                return
        raise AssertionError("%s has no action %s" % (acc.name, names))

    def dialog(title):  # a panel or prompt is a dialog, a message box an alert; shown
        # Windows are the application's children: no walk through the whole tree.
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if (window is not None and window.name == title and
                    window.getRoleName() in ("dialog", "alert") and
                    window.getState().contains(pyatspi.STATE_SHOWING)):
                return window
        return None

    main_window = wait_for(lambda: find("Quarvel V5.0", "frame"), 30, "the main window")
    wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                          "^Quarvel V5.0$"], capture_output=True, text=True,
                         timeout=30).stdout.split()[0]

    # First start without a panel settings file: the frame, title bar included, is on screen.
    time.sleep(1.5)
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    client_top = int(info.split("Absolute upper-left Y:")[1].split()[0])
    extents = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    frame_top = int(extents.split("=")[1].split(",")[2]) if "=" in extents else 0
    check(client_top - frame_top >= 0,
          "main window title bar on screen (client top %d, frame %d)" % (client_top, frame_top))

    # What the panels expose.
    for page in ("Sensors 1-4", "Sensors 5-8", "Summary"):
        check(find(page, within=main_window) is not None, "page named " + page)
    name_display = find("Sensor name, sensor 1", within=main_window)
    check(name_display is not None and text_of(name_display) == LONG_NAME,
          "name display reads the whole long name")
    screenshot("long-sensor-name")

    # A short recording: prompt, connection question, then the run.
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=True)
    key("F5")
    prompt = wait_for(lambda: dialog("Insert Product Parameter"), 20, "the prompt")
    screenshot("prompt")
    entry = pyatspi.utils.findDescendant(prompt, lambda a: a is not None and
                                         a.getRoleName() in ("text", "entry"))
    entry.queryEditableText().setTextContents("B42")
    act(find("OK", "push button", prompt), "press")

    question = wait_for(lambda: dialog("ATTENTION!"), 20, "the connection question")
    screenshot("confirm-attention")
    act(find("Yes", "push button", question), "press")

    first_page = find("Sensors 1-4", "panel", main_window)  # the summary has the same names
    samples = find("Samples, sensor 1", within=first_page)
    wait_for(lambda: text_of(samples) == str(RECORDS), 60, "%d samples" % RECORDS)
    value = find("DATA 3, sensor 1", within=first_page)
    check(text_of(value) == str(VALUE), "DATA 3, sensor 1 reads %r" % text_of(value))
    check(value.queryValue().currentValue == VALUE, "DATA 3 has the number as value")
    check(text_of(samples) == str(RECORDS), "sample count reads %r" % text_of(samples))
    status = find("Status, sensor 1", within=first_page)
    check(text_of(status) == CHECK_TEXT, "Status, sensor 1 reads %r" % text_of(status))
    failed = find("Status, sensor 2", within=first_page)
    check(text_of(failed) == "CONNECTION FAILURE",
          "Status, sensor 2 reads %r" % text_of(failed))
    check(any("Sensor 2" in a and "FAILURE" in a for a in alerts),
          "the failure of sensor 2 raised an alert (%s)" % alerts)

    menu_bar = pyatspi.utils.findDescendant(
        main_window, lambda a: a is not None and a.getRoleName() == "menu bar")

    def item(name):
        return pyatspi.utils.findDescendant(
            menu_bar, lambda a: a is not None and a.name.replace("&", "").rstrip(".") == name)

    wait_for(lambda: sensitive(item("Start recording")), 30, "the run to end")

    # Information message: Save start-up file.
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=True)
    key("ctrl+shift+s")
    info_box = wait_for(lambda: dialog("INFO!"), 20, "the INFO! message")
    screenshot("message-info")
    box = info_box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    window = main_window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    centre = (box.x + box.width // 2, box.y + box.height // 2)
    check(window.x <= centre[0] <= window.x + window.width and
          window.y <= centre[1] <= window.y + window.height,
          "message box opens over the main window")
    act(find("OK", "push button", info_box), "press")
    wait_for(lambda: dialog("INFO!") is None, 20, "the INFO! message to close")

    # The protection box, ticked through its accessibility action.
    act(item("Change password"), "press", "click")
    change = wait_for(lambda: dialog("Change password"), 20, "the change-password panel")
    check_names(change, "Change password")
    current = find_input("Current password", change)
    relations = [r for r in current.getRelationSet()
                 if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(bool(relations) and relations[0].getTarget(0).name == "Current password",
          "current password field labelled by its caption")
    current.queryComponent().grabFocus()
    time.sleep(0.3)
    key("Return")  # the initial password is empty
    protection = find("Password protection", within=change)
    wait_for(lambda: sensitive(protection), 10, "the protection box available")
    act(protection, "toggle", "press", "click")
    wait_for(lambda: not sensitive(item("File")), 10, "File dimmed")
    check(not sensitive(item("File")), "File menu dimmed")
    check(not sensitive(item("Configure")), "Configure menu dimmed")
    check(sensitive(item("Enter password")), "Enter password available")

    # Modality holds against accessibility actions: no second modal panel.
    act(item("Enter password"), "press", "click")
    time.sleep(1.0)
    check(dialog("Enter password") is None, "no panel opens over a modal one")
    key("Escape")
    wait_for(lambda: dialog("Change password") is None, 10, "the change-password panel to close")

    # A warning: a wrong password.
    act(item("Enter password"), "press", "click")
    entry_panel = wait_for(lambda: dialog("Enter password"), 20, "the password entry panel")
    screenshot("password-entry")
    field = find_input("Password", entry_panel)
    field.queryEditableText().setTextContents("wrong")
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    key("Return")
    warning = wait_for(lambda: dialog("ATTENTION!"), 20, "the wrong-password warning")
    screenshot("message-attention")
    act(find("OK", "push button", warning), "press")
    wait_for(lambda: dialog("ATTENTION!") is None, 10, "the warning to close")
    # The right password (still the initial empty one) unlocks the menus again.
    field.queryEditableText().setTextContents("")
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    key("Return")
    wait_for(lambda: sensitive(item("Configure")), 10, "Configure available again")

    check_names(main_window, "main window")

    # Ten round trips through the configuration panels by keyboard: the
    # Configure menu by its mnemonic, the panel closed with Escape and its
    # "INFO!" reminder with Enter; then the main window must be the active
    # window again (else the next Alt+C goes nowhere). One trip goes on from the
    # sensor configuration panel to the connection set-up panel and back.
    def is_active(acc):
        return acc.getState().contains(pyatspi.STATE_ACTIVE)

    def x_active_window():
        return subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                              text=True).stdout.strip()

    def settles(predicate, timeout):
        try:
            return wait_for(predicate, timeout, "")
        except AssertionError:
            return None

    trips = [("s", "Sensor configuration"), ("p", "Product parameters"), ("o", "Output file"),
             ("r", "Record mode"), ("s", "Sensor configuration"), ("p", "Product parameters"),
             ("o", "Output file"), ("r", "Record mode"), ("s", "Connection set-up"),
             ("s", "Sensor configuration")]
    lost = []
    for n, (letter, title) in enumerate(trips, 1):
        via_slot = title == "Connection set-up"
        print("      trip %d: %s" % (n, title), flush=True)
        opened = "Sensor configuration" if via_slot else title
        for attempt in range(3):  # a key event lost by the virtual display
            key("alt+c")
            if settles(lambda: item("Sensor configuration").getState().contains(
                    pyatspi.STATE_SHOWING), 3):
                break
            print("      Alt+C again (trip %d, X focus on %s)" % (n, x_active_window()), flush=True)
        key(letter)
        panel = wait_for(lambda: dialog(opened), 10, "%s (trip %d)" % (opened, n))
        if n <= 4:
            check_names(panel, opened)
        if via_slot:
            act(find("Connection set-up, sensor 1", "push button", panel), "press", "click")
            inner = wait_for(lambda: dialog(title), 10, "the connection set-up panel")
            check_names(inner, title)
            key("Escape")
            wait_for(lambda: dialog(title) is None, 10, "the connection set-up panel to close")
            if not settles(lambda: is_active(panel), 3):
                lost.append("sensor configuration after connection set-up (trip %d)" % n)
        key("Escape")
        wait_for(lambda: dialog("INFO!"), 10, "the reminder after %s" % opened)
        key("Return")
        wait_for(lambda: dialog("INFO!") is None and dialog(opened) is None, 10,
                 "%s to close" % opened)
        if not settles(lambda: is_active(main_window) and x_active_window() == wid, 3):
            lost.append("%s (trip %d): X focus on %r" % (opened, n, x_active_window()))
            subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=True)
    check(not lost, "focus back in the window that opened the panel, 10 round trips %s" % lost)

    # The close box, within a second of the last panel and its reminder
    # closing, ends the program.
    click_close_box(wid)
    try:
        code = program.wait(15)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "the close box ends the program right after a panel closed (exit %s)" % code)
    if code is None:
        program.terminate()
        program.wait(20)

    larger_font(program_dir, env, children)


def larger_font(program_dir, env, children):
    """The program again with text as large as an 11-point font (117 dots per
    inch for the panels' 9 points at 96): every menu title in the menu bar,
    none folded away; a screenshot to look at."""
    import pyatspi
    env = dict(env, QT_FONT_DPI="117")
    program = subprocess.Popen([os.path.join(program_dir, "quarvel")], cwd=program_dir, env=env)
    children.append(program)

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    app = wait_for(application, 30, "the program at 11 points on the accessibility bus")
    bar = wait_for(lambda: pyatspi.utils.findDescendant(
        app, lambda a: a is not None and a.getRoleName() == "menu bar"), 30, "its menu bar")
    time.sleep(1.5)
    box = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    folded = []
    for i in range(bar.childCount):
        menu = bar.getChildAtIndex(i)
        if menu is None or not menu.name or menu.name.startswith("qt_"):
            continue
        place = menu.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        inside = (place.width > 0 and place.x >= box.x and
                  place.x + place.width <= box.x + box.width)
        if not (menu.getState().contains(pyatspi.STATE_SHOWING) and inside):
            folded.append(menu.name)
    check(bar.childCount >= 6 and not folded,
          "at 11 points every menu title shows in the menu bar (folded: %s)" % folded)
    screenshot("font-11pt")
    program.terminate()
    program.wait(20)


def click_close_box(wid):
    """Clicks the window manager's close button: the rightmost button of the
    title bar, half a title bar's height in from the frame's top right corner."""
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    x = int(info.split("Absolute upper-left X:")[1].split()[0])
    y = int(info.split("Absolute upper-left Y:")[1].split()[0])
    width = int(info.split("Width:")[1].split()[0])
    extents = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    left, right, top, _ = [int(v) for v in extents.split("=")[1].split(",")]
    del left
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width + right - top // 2 - 2),
                    str(y - top // 2), "click", "1"], check=True)


if __name__ == "__main__":
    main()
