#!/usr/bin/env bash
# Fails when the libraries below the user interface (core, link, acquisition,
# publish) keep mutable state for the whole process: a run's state belongs to
# its acquisition session (acquisition/session.h), so that two sessions in one
# program share nothing. Allowed: constants (const, constexpr), and a
# variable whose line says why it is one per process or per thread with a
# comment "// one per process: ..." or "// one per thread: ...".
set -euo pipefail
cd "$(dirname "$0")/../src"

status=0
check() {
  local file=$1 line=$2 text=$3
  case "$text" in
    *"// one per process:"* | *"// one per thread:"*) return ;;
  esac
  echo "check-state: $file:$line: mutable state outside a session: ${text#"${text%%[![:space:]]*}"}"
  status=1
}

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  check "$file" "$line" "$text"
done < <(
  # Function-local and class statics and thread-locals that are not constants.
  grep -rnE '^\s*(static|thread_local)\s' core link acquisition publish --include='*.cpp' --include='*.h' |
    grep -vE ':\s*(static|thread_local)\s+(inline\s+)?(const|constexpr)\b' |
    grep -vE ':\s*static\s+[^=;{]*\(' # static functions
  # Variables at namespace scope (column 0) that are not constants.
  grep -rnE '^[A-Za-z_][A-Za-z0-9_:<>,* ]*\s[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\s*(=[^=][^;]*|\{[^}]*\})?;\s*(//.*)?$' \
    core link acquisition publish --include='*.cpp' |
    grep -vE ':(const|constexpr|inline constexpr|using|typedef|extern|return|struct|class|enum|namespace|template)\b' |
    grep -vE ':[^=(]*\(' # declarations of functions
)
[ "$status" -eq 0 ] && echo "check-state: no mutable process-wide state below the user interface"
exit "$status"
