#!/usr/bin/env bash
# Builds the Debian package from the plain build (build/), checks it with
# lintian, desktop-file-validate and appstreamcli, installs it with apt,
# starts the installed program under Xvfb, waits for its window, closes it and
# removes the package again. Passes also when the package is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quarvel quarvel-sensor-sim quarvel-recorder quarvel_trends_plot quarvel_resources \
  quarvel_package_files

out=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$out" "$home"' EXIT
chmod 755 "$out" # apt's sandbox user reads the package from here

echo "-- package"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/quarvel_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\):/  &/p'

echo "-- lintian"
lintian --fail-on error "$deb" || {
  echo "lintian found errors"
  exit 1
}

echo "-- desktop entry and AppStream metadata"
desktop-file-validate packaging/org.quarvel.Quarvel.desktop
appstreamcli validate --no-net "$build"/packaging/org.quarvel.Quarvel.metainfo.xml

echo "-- install"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --reinstall "$deb" >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; exit 1; }
for f in /usr/bin/quarvel /usr/bin/quarvel-sensor-sim /usr/bin/quarvel-recorder \
  /usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quarvel/libquarvel-trends.so \
  /lib/systemd/system/quarvel-recorder@.service /usr/share/quarvel/QuarvelV50.uir \
  /usr/share/applications/org.quarvel.Quarvel.desktop \
  /usr/share/icons/hicolor/scalable/apps/org.quarvel.Quarvel.svg \
  /usr/share/metainfo/org.quarvel.Quarvel.metainfo.xml /usr/share/man/man1/quarvel.1.gz \
  /usr/share/man/man1/quarvel-sensor-sim.1.gz /usr/share/man/man1/quarvel-recorder.1.gz; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done
env -u DISPLAY QT_QPA_PLATFORM= /usr/bin/quarvel --version

echo "-- start the installed program under Xvfb"
# A home of its own: the settings directory the program creates is checked
# and the operator's own is not touched.
script='
/usr/bin/quarvel & pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^Quarvel V5.0$" | head -n 1)
[ -n "$wid" ] || { kill $pid; exit 92; }
xdotool windowfocus --sync "$wid"
# The trends window: its plot is a module the installed program must find.
xdotool key --clearmodifiers ctrl+t
tid=$(timeout 30 xdotool search --sync --onlyvisible --name "^Trends$" | head -n 1)
[ -n "$tid" ] || { kill $pid; exit 93; }
xdotool windowfocus --sync "$tid"
xdotool key --clearmodifiers ctrl+w
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+q
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 94; fi
wait $pid'
HOME=$home XDG_CONFIG_HOME= QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c "$script" || {
  echo "the installed program showed no window or did not close (status $?)"
  exit 1
}
[ -f "$home/.config/quarvel/PanelSettings.cfg" ] || {
  echo "the installed program kept no settings in $home/.config/quarvel"
  exit 1
}
echo "window shown and closed; settings in ~/.config/quarvel"

echo "-- remove"
apt-get remove -y -q --purge quarvel >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; exit 1; }
[ ! -e /usr/bin/quarvel ] || { echo "still installed"; exit 1; }
echo "package built, checked, installed, started and removed"
