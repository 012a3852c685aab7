#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder that is not below
# it. The folders form layers, bottom to top; a folder may include its own
# headers and those of the folders listed for it, never one above it, so that
# no two folders include each other. (Widget headers below the user interface
# cannot compile at all: those libraries do not link Qt Widgets.)
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A below=(
  [core]=""
  [link]="core"
  [acquisition]="core link"
  [start]="core link acquisition"
  [ui]="core link acquisition"
  [publish]="core"
  [display]="core link acquisition ui"
  [trends]="core link acquisition ui display channels"
  [channels]="core link acquisition ui display"
  [config]="core link acquisition ui"
  [connection]="core link acquisition start ui display config"
  [recording]="core link acquisition start ui display connection config"
  [access]="core ui"
  [printing]="core link acquisition ui config"
  [app]="core link acquisition start ui display channels trends connection config recording access printing publish"
  [recorder]="core link acquisition start publish"
)

status=0
while IFS= read -r line; do
  file=${line%%:*}
  target=$(sed -n 's/.*#include "\([^/"]*\)\/.*/\1/p' <<<"${line#*:}")
  folder=${file%%/*}
  [ -n "$target" ] || continue
  [ "$folder" != "$file" ] || continue # main.cpp, the entry, stands above every layer
  if [ -z "${below[$folder]+set}" ]; then
    echo "check-layers: $file: folder '$folder' has no layer; add it to scripts/check-layers.sh"
    status=1
    continue
  fi
  [ "$target" = "$folder" ] && continue
  case " ${below[$folder]} " in
    *" $target "*) ;;
    *) echo "check-layers: $file includes $target/, which is not below $folder/"; status=1 ;;
  esac
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' . | sed 's#^\./##; s#:[0-9]*:#:#' | grep '/')
[ "$status" -eq 0 ] && echo "check-layers: every include runs downwards"
exit "$status"
