// A shell function for the scripts that drive the real program under Xvfb:
//   wid=$(find_window '^Trends$' 30)
// prints the first visible window whose name matches within the seconds
// given, or fails. A waiting xdotool search ends with an X error when a
// window it looks at goes away meanwhile (the program's start makes and
// drops windows); the search is then made again, so a search that failed
// this way does not count as a missing window.
#pragma once

#include <QString>

inline QString FindWindowShellFunction()
{
    return QStringLiteral(
        "find_window() {\n"
        "  end=$(( $(date +%s) + $2 ))\n"
        "  while left=$(( end - $(date +%s) )); [ \"$left\" -gt 0 ]; do\n"
        "    w=$(timeout \"$left\" xdotool search --sync --onlyvisible --name \"$1\" 2>/dev/null "
        "| head -n 1)\n"
        "    [ -n \"$w\" ] && { echo \"$w\"; return 0; }\n"
        "    sleep 0.2\n"
        "  done\n"
        "  return 1\n"
        "}\n");
}
