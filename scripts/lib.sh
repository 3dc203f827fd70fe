# Shared by the platform scripts (sourced, never run): Debian packages, quiet build steps, counted checks.
#
#   source scripts/lib.sh
#   need_packages gcc-arm-none-eabi zip ...   installs what is missing (root), or says what and ends
#   quiet cmake --build ...                   a step whose output shows only when it fails
#   seconds "$start"                          whole seconds since a `date +%s`
#   result $? "what was wrong"                counts one check (passed, failed)
#   count_suite NAME "$output" "where"        counts a GoogleTest run given --gtest_brief=1

# Installs the Debian packages of the arguments that are not installed yet.
# Another apt-get holding the lock (several people share the machine) is
# waited for, up to ten minutes, rather than failed on.
need_packages() {
  local need=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  echo "Installing: ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${need[*]}" >&2
    exit 1
  fi
  local apt=(apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends)
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "${need[@]}" >/dev/null ||
    { apt-get -o DPkg::Lock::Timeout=600 update -qq &&
      DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "${need[@]}" >/dev/null; }
}

# Runs a build step, showing its output only when it fails.
quiet() {
  local log
  log=$(mktemp)
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; rm -f "$log"; exit 1; }
  rm -f "$log"
}

seconds() { echo $(($(date +%s) - $1)); }

passed=0
failed=0
result() { # status, what was wrong when it is not 0
  if [ "$1" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $2"; fi
}

# Adds a GoogleTest run's counts (its output with --gtest_brief=1) to passed and
# failed; a run that never printed its summary (it crashed or hung) counts as one failure.
count_suite() { # suite name, output, where it ran ("under wine")
  local ok bad
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' <<<"$2")
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:/\1/p' <<<"$2")
  [ -n "$ok" ] || { echo "$2" | tail -n 20; bad=${bad:-1}; }
  [ -z "$bad" ] || echo "$2" | grep -E '^\[  FAILED  \]|Failure' | head -n 20
  passed=$((passed + ${ok:-0}))
  failed=$((failed + ${bad:-0}))
  echo "$1 tests $3: ${ok:-0} passed, ${bad:-0} failed"
}

# Packs a folder into a zip whose bytes depend on the files alone: every time
# set to the commit's (SOURCE_DATE_EPOCH, else the last commit's time), names
# sorted, the same permissions, no extra fields, no folder entries. The names
# inside start with the folder's own name. The zip is written aside and moved in place.
pack_zip() { # folder, zip
  local dir=$1 zip epoch
  zip=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  chmod -R u=rwX,go=rX "$dir"
  find "$dir" -exec touch -h -d "@$epoch" {} +
  rm -f "$zip.part"
  (cd "$(dirname "$dir")" && find "$(basename "$dir")" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -D -@ "$zip.part") && mv -f "$zip.part" "$zip"
}

# Writes DIR/SHA256SUMS: every file under DIR but itself, by name, as sha256sum -c reads it.
write_sums() { # folder
  local sums
  sums=$(cd "$1" && find . -type f ! -path ./SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum) &&
    printf '%s\n' "$sums" >"$1/SHA256SUMS"
}
