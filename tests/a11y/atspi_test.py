#!/usr/bin/env python3
"""The real program through the accessibility bus (AT-SPI), under Xvfb with a
window manager: a short recording against the sensor simulator read the way a
screen reader reads it, the protection box ticked through its accessibility
action, modality against accessibility actions, the main window's frame on the
screen, and screenshots of a long sensor name and of each message box kind.

Run by run-atspi-test.sh inside a private session bus:
    atspi_test.py BIN_DIR SCREENSHOT_DIR
"""
import os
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


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            result = predicate()
        except Exception:  # the tree changes while it is read
            result = None
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError("timed out: " + what)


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

    def find(name, role=None, within=None):
        def matches(acc):
            return acc is not None and acc.name == name and (
                role is None or acc.getRoleName() == role)
        return pyatspi.utils.findDescendant(within or app, matches)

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
        for role in ("dialog", "alert"):
            found = find(title, role)
            if found is not None and found.getState().contains(pyatspi.STATE_SHOWING):
                return found
        return None

    main_window = wait_for(lambda: find("main window"), 30, "the main window")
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
    name_display = find("name display, sensor 1", within=main_window)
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

    samples = find("sample count display, sensor 1", within=main_window)
    wait_for(lambda: text_of(samples) == str(RECORDS), 60, "%d samples" % RECORDS)
    value = find("value display 3, sensor 1", within=main_window)
    check(text_of(value) == str(VALUE), "value display 3, sensor 1 reads %r" % text_of(value))
    check(value.queryValue().currentValue == VALUE, "value display 3 has the number as value")
    check(text_of(samples) == str(RECORDS), "sample count reads %r" % text_of(samples))
    status = find("status display, sensor 1", within=main_window)
    check(text_of(status) == CHECK_TEXT, "status display, sensor 1 reads %r" % text_of(status))
    failed = find("status display, sensor 2", within=main_window)
    check(text_of(failed) == "CONNECTION FAILURE",
          "status display, sensor 2 reads %r" % text_of(failed))

    menu_bar = find("menu bar", within=main_window)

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
    change = wait_for(lambda: dialog("change-password panel"), 20, "the change-password panel")
    current = find("current password field", within=change)
    relations = [r for r in current.getRelationSet()
                 if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(bool(relations) and relations[0].getTarget(0).name == "Current password",
          "current password field labelled by its caption")
    current.queryComponent().grabFocus()
    time.sleep(0.3)
    key("Return")  # the initial password is empty
    protection = find("protection checkbox", within=change)
    wait_for(lambda: sensitive(protection), 10, "the protection box available")
    act(protection, "toggle", "press", "click")
    wait_for(lambda: not sensitive(item("File")), 10, "File dimmed")
    check(not sensitive(item("File")), "File menu dimmed")
    check(not sensitive(item("Configure")), "Configure menu dimmed")
    check(sensitive(item("Enter password")), "Enter password available")

    # Modality holds against accessibility actions: no second modal panel.
    act(item("Enter password"), "press", "click")
    time.sleep(1.0)
    check(dialog("password entry panel") is None, "no panel opens over a modal one")
    key("Escape")
    wait_for(lambda: dialog("change-password panel") is None, 10, "the change-password panel to close")

    # A warning: a wrong password.
    act(item("Enter password"), "press", "click")
    entry_panel = wait_for(lambda: dialog("password entry panel"), 20, "the password entry panel")
    screenshot("password-entry")
    field = find("password field", within=entry_panel)
    field.queryEditableText().setTextContents("wrong")
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    key("Return")
    warning = wait_for(lambda: dialog("ATTENTION!"), 20, "the wrong-password warning")
    screenshot("message-attention")
    act(find("OK", "push button", warning), "press")
    wait_for(lambda: dialog("ATTENTION!") is None, 10, "the warning to close")
    key("Escape")

    program.terminate()
    program.wait(20)


if __name__ == "__main__":
    main()
