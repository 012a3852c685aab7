#!/usr/bin/env bash
# Builds the two Debian packages (quarvel-recorder, and quarvel on top of it)
# from the plain build (build/), checks them with lintian, desktop-file-validate,
# appstreamcli and systemd-analyze, installs them with apt and checks:
#   - quarvel-recorder pulls in no GUI library (dpkg -s, ldd);
#   - the installed recorder, run as the user quarvel against the simulator
#     with a publishing queue and a 0640 password file, writes nothing outside
#     /var/lib/quarvel, /var/log/quarvel and /etc/quarvel, and the shipped
#     logrotate rule rotates its event file;
#   - the installed window program shows its window under Xvfb with the class
#     its desktop entry names, opens its trends module and keeps its settings
#     in ~/.config/quarvel;
# and purges both again, leaving only the user and group quarvel (kept, as
# Debian does with system users). Passes also when the packages are installed
# already. Needs root (apt, the user quarvel).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quarvel quarvel-sensor-sim quarvel-recorder quarvel_trends_plot quarvel_resources \
  quarvel_package_files

out=$(mktemp -d)
home=$(mktemp -d)
station=
sim=
cleanup() {
  [ -z "$sim" ] || kill "$sim" 2>/dev/null || true
  [ -z "$station" ] || rm -rf "$station"
  rm -rf "$out" "$home"
}
trap cleanup EXIT
chmod 755 "$out" # apt's sandbox user reads the packages from here
fail() {
  echo "$*"
  exit 1
}

echo "-- packages"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
recorder_deb=$(ls "$out"/quarvel-recorder_*.deb)
window_deb=$(ls "$out"/quarvel_*.deb)
for deb in "$recorder_deb" "$window_deb"; do
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\):/  &/p'
done
case "$(dpkg-deb --field "$window_deb" Depends)" in *"quarvel-recorder (= "*) ;; *) false ;; esac ||
  fail "quarvel does not depend on its own quarvel-recorder"

echo "-- lintian --pedantic"
# Clean at every level but pedantic; pedantic notes are shown (the README
# says which remain and why).
lintian --pedantic --display-info --fail-on error,warning "$recorder_deb" "$window_deb" || fail "lintian found errors or warnings"

echo "-- desktop entry, AppStream metadata and the unit"
desktop-file-validate packaging/org.quarvel.Quarvel.desktop
appstreamcli validate --no-net "$build"/packaging/org.quarvel.Quarvel.metainfo.xml
unit_dir=$out/unit
mkdir -p "$unit_dir"
dpkg-deb -x "$recorder_deb" "$unit_dir"
# An instance of the template, as systemd reads it (offline: systemd need not
# run here).
cp "$unit_dir/usr/lib/systemd/system/quarvel-recorder@.service" "$out/quarvel-recorder@example.service"
sed -i "s|^ExecStart=/usr/bin/quarvel-recorder|ExecStart=$unit_dir/usr/bin/quarvel-recorder|" \
  "$out/quarvel-recorder@example.service"
SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$out/quarvel-recorder@example.service" ||
  fail "systemd-analyze verify refused the unit"
systemd-analyze security --offline=true --no-pager "$out/quarvel-recorder@example.service" |
  tail -n 1 | sed 's/^/  /'

echo "-- install"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --reinstall "$recorder_deb" "$window_deb" >"$out/apt.log" 2>&1 || {
  cat "$out/apt.log"
  exit 1
}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in /usr/bin/quarvel-sensor-sim /usr/bin/quarvel-recorder /usr/lib/systemd/system/quarvel-recorder@.service \
  /usr/lib/sysusers.d/quarvel-recorder.conf /etc/quarvel/example.cfg /etc/quarvel/Publishing.cfg \
  /etc/logrotate.d/quarvel-recorder /usr/share/man/man1/quarvel-sensor-sim.1.gz /usr/share/man/man1/quarvel-recorder.1.gz \
  /usr/share/man/man5/quarvel.cfg.5.gz /usr/share/doc/quarvel-recorder/copyright; do
  dpkg -S "$f" 2>/dev/null | grep -q '^quarvel-recorder:' || fail "not in quarvel-recorder: $f"
done
for f in /usr/bin/quarvel /usr/lib/$multiarch/quarvel/libquarvel-trends.so /usr/share/quarvel/QuarvelV50.uir \
  /usr/share/applications/org.quarvel.Quarvel.desktop /usr/share/icons/hicolor/scalable/apps/org.quarvel.Quarvel.svg \
  /usr/share/metainfo/org.quarvel.Quarvel.metainfo.xml /usr/share/man/man1/quarvel.1.gz \
  /usr/share/doc/quarvel/copyright; do
  dpkg -S "$f" 2>/dev/null | grep -q '^quarvel:' || fail "not in quarvel: $f"
done
[ "$(dpkg-query -W -f='${Conffiles}' quarvel-recorder | awk '{print $1}' | sort | tr '\n' ' ')" = \
  "/etc/logrotate.d/quarvel-recorder /etc/quarvel/Publishing.cfg /etc/quarvel/example.cfg " ] ||
  fail "the conffiles are not the two examples and the log rotation"
[ "$(stat -c '%a %U' /etc/quarvel/Publishing.cfg)" = "600 root" ] || fail "Publishing.cfg is not root's 0600"
env -u DISPLAY QT_QPA_PLATFORM= /usr/bin/quarvel --version

echo "-- quarvel-recorder holds no GUI library"
gui_packages='libqt6(gui|widgets|charts|printsupport|uitools|opengl)|qt6-qpa|libcups|libfontconfig|libfreetype|libxcb|libx11|libgl1|libegl|libwayland|libgtk'
gui_libraries='libQt6(Gui|Widgets|Charts|PrintSupport|UiTools|OpenGL|XcbQpa)|libcups|libfontconfig|libfreetype|libxcb|libX11|libGL|libEGL|libwayland|libgtk'
depends=$(dpkg -s quarvel-recorder | sed -n 's/^Depends: //p')
echo "  Depends: $depends"
if echo "$depends" | tr ',|' '\n\n' | grep -Eiq "^ *($gui_packages)"; then fail "quarvel-recorder depends on a GUI library"; fi
for program in /usr/bin/quarvel-recorder /usr/bin/quarvel-sensor-sim; do
  if ldd "$program" | grep -Eq "$gui_libraries"; then
    ldd "$program"
    fail "$program loads a GUI library"
  fi
done
echo "  ldd: $(ldd /usr/bin/quarvel-recorder | awk '{print $1}' | grep -Eo 'lib(Qt6[A-Za-z]+|mosquitto)' | sort -u | tr '\n' ' ')"

echo "-- the installed recorder as the user quarvel"
id quarvel >/dev/null || fail "no user quarvel"
id -nG quarvel | tr ' ' '\n' | grep -qx dialout || fail "quarvel is not in dialout"
# The simulator on a free port; the recorder publishes to a port where no
# broker listens, so its readings wait in the queue.
exec {sim_in}< <(sleep 300)
/usr/bin/quarvel-sensor-sim --tcp 0 --signal counter <&"$sim_in" >"$out/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 100); do grep -q '^ready' "$out/sim.out" && break; sleep 0.1; done
port=$(sed -n 's/^sensor 1 tcp 127.0.0.1:\([0-9]*\)$/\1/p' "$out/sim.out")
[ -n "$port" ] || fail "the simulator did not start: $(cat "$out/sim.out")"
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The station: the shipped example with the simulator's port, three passes,
# and its own publishing settings (root:quarvel 0640: the password file of a
# station run by hand), in a folder of /etc/quarvel that goes again.
station=$(mktemp -d /etc/quarvel/package-check.XXXXXX)
chmod 755 "$station"
sed -e "s/^Port Number = .*/Port Number = \"$port\"/" \
  -e 's|^Output Directory = .*|Output Directory = "/var/lib/quarvel/check"|' \
  -e 's/^Select data recording mode = .*/Select data recording mode = 0/' \
  -e 's/^Select values to be recorded = .*/Select values to be recorded = 3/' \
  /etc/quarvel/example.cfg >"$station/check.cfg"
printf '[PUBLISHING]\nEnabled = 1\nBrokerUrl = "mqtt://127.0.0.1:%s"\nUserName = "check"\nPassword = "not-to-be-seen-7"\n' \
  "$closed" >"$station/Publishing.cfg"
chown root:quarvel "$station/Publishing.cfg"
chmod 0640 "$station/Publishing.cfg"
# What the unit's StateDirectory= and LogsDirectory= make.
install -d -o quarvel -g quarvel -m 0750 /var/lib/quarvel/check /var/log/quarvel
status=0
(umask 0027 && cd / && setpriv --reuid=quarvel --regid=quarvel --init-groups \
  env -i PATH=/usr/bin:/bin HOME=/nonexistent STATE_DIRECTORY=/var/lib/quarvel/check \
  LOGS_DIRECTORY=/var/log/quarvel timeout 60 /usr/bin/quarvel-recorder "$station/check.cfg" \
  --station check --events check.log) >"$out/recorder.out" 2>&1 || status=$?
kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
sim=
sed 's/^/  /' "$out/recorder.out"
[ "$status" = 0 ] || fail "the recorder ended with exit status $status"
data=$(ls /var/lib/quarvel/check/*.dat)
[ "$(stat -c '%U:%G %a' "$data")" = "quarvel:quarvel 640" ] ||
  fail "the output file is not quarvel's, group-readable: $(stat -c '%U:%G %a' "$data")"
[ "$(grep -c $'\t' "$data")" -ge 4 ] || fail "the output file lacks its rows"
ls /var/lib/quarvel/check/PublishQueue/check/queue-* >/dev/null || fail "no publishing queue in the state directory"
grep -q 'Recording ended' /var/log/quarvel/check.log || fail "no event file in the logs directory"
if grep -rq 'not-to-be-seen-7' "$out/recorder.out" /var/log/quarvel /var/lib/quarvel; then
  fail "the broker password was written out"
fi
# The user quarvel can write only where it owns or may write to: whatever it
# made elsewhere would be owned by it.
elsewhere=$(find / \( -path /proc -o -path /sys -o -path /var/lib/quarvel -o -path /var/log/quarvel \) -prune \
  -o -user quarvel -print 2>/dev/null || true)
[ -z "$elsewhere" ] || fail "the recorder wrote outside its folders: $elsewhere"
echo "  rows in $data, queue in /var/lib/quarvel/check/PublishQueue/check, events in /var/log/quarvel/check.log; nothing else"
# The shipped rotation, forced, on the event file the recorder wrote: the
# rotated file keeps the events and stays the user quarvel's.
logrotate --force --state "$out/logrotate.state" /etc/logrotate.d/quarvel-recorder >"$out/logrotate.out" 2>&1 || {
  cat "$out/logrotate.out"
  fail "logrotate refused the shipped rotation"
}
grep -q 'Recording ended' /var/log/quarvel/check.log.1 || fail "the event file was not rotated"
[ "$(stat -c '%U:%G' /var/log/quarvel/check.log.1)" = "quarvel:quarvel" ] ||
  fail "the rotated event file is not quarvel's: $(stat -c '%U:%G' /var/log/quarvel/check.log.1)"
echo "  the event file rotated by the shipped logrotate rule"
rm -rf "$station"
station=

echo "-- start the installed program under Xvfb"
# A home of its own: the settings directory the program creates is checked
# and the operator's own is not touched.
wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/org.quarvel.Quarvel.desktop)
# A waiting xdotool search ends with an X error when a window it looks at
# goes away meanwhile: find_window searches again until its time is up.
script='
find_window() {
  end=$(( $(date +%s) + $2 ))
  while left=$(( end - $(date +%s) )); [ "$left" -gt 0 ]; do
    w=$(timeout "$left" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}
/usr/bin/quarvel & pid=$!
wid=$(find_window "^Quarvel V5.0$" 30)
[ -n "$wid" ] || { kill $pid; exit 92; }
xprop -id "$wid" WM_CLASS | grep -q "\"'"$wm_class"'\"$" || { xprop -id "$wid" WM_CLASS; kill $pid; exit 95; }
xdotool windowfocus --sync "$wid"
# The trends window: its plot is a module the installed program must find.
xdotool key --clearmodifiers ctrl+t
tid=$(find_window "^Trends$" 30)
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
  echo "the installed program showed no window of class $wm_class or did not close (status $?)"
  exit 1
}
[ -f "$home/.config/quarvel/PanelSettings.cfg" ] || {
  echo "the installed program kept no settings in $home/.config/quarvel"
  exit 1
}
echo "window of class $wm_class shown and closed; settings in ~/.config/quarvel"

echo "-- purge"
apt-get purge -y -q quarvel quarvel-recorder >"$out/apt.log" 2>&1 || {
  cat "$out/apt.log"
  exit 1
}
for f in /usr/bin/quarvel /usr/bin/quarvel-recorder /etc/quarvel /etc/logrotate.d/quarvel-recorder \
  /var/lib/quarvel /var/log/quarvel \
  /usr/lib/sysusers.d/quarvel-recorder.conf /lib/systemd/system/quarvel-recorder@.service; do
  [ ! -e "$f" ] || fail "left after purge: $f"
done
left=$(find /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked \
  -name 'quarvel*' 2>/dev/null || true)
[ -z "$left" ] || fail "the systemd helpers still know the unit: $left"
dpkg-query -W -f='${Status}\n' quarvel quarvel-recorder 2>/dev/null | grep -qv 'not-installed' &&
  fail "a package is still known to dpkg"
echo "purged; kept as Debian keeps system users: $(id quarvel)"
echo "packages built, checked, installed, run and purged"
