#!/usr/bin/env bash
# The real program read through the accessibility bus, as a screen reader reads
# it: a virtual X display with a window manager, a private session bus and its
# own accessibility bus (whatever bus the machine already runs is left alone).
#   run-atspi-test.sh BIN_DIR SCREENSHOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python: python3-pyatspi is installed for it.
python=/usr/bin/python3
for tool in Xvfb openbox dbus-run-session xdotool xprop xwininfo import "$python"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is missing: run scripts/install-deps.sh" >&2; exit 1; }
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS DISPLAY
exec dbus-run-session -- "$python" "$here/atspi_test.py" "$@"
