#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BUILD_TESTS=OFF >/dev/null
cmake --build build --target quarvel quarvel-sensor-sim quarvel-recorder
# Without a display the program says so (exit status 4); recording without a
# display is build/bin/quarvel-recorder's job.
# A first start (no start-up configuration in the program directory yet, no
# arguments) shows the demonstration: simulated sensors, recording at once.
if [ "$#" -eq 0 ] && [ ! -e build/bin/StartupFile.cfg ]; then
  echo "No start-up configuration in build/bin yet: starting the demonstration (quarvel --demo)."
  exec build/bin/quarvel --demo
fi
exec build/bin/quarvel "$@"
