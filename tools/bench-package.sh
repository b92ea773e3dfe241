#!/usr/bin/env bash
# Benchmark of the update's long steps (not a test; it takes a few minutes
# and a few GiB of RAM). Everything runs in a RAM-backed folder (/dev/shm
# unless NIVRA_BENCH_DIR names another), so the disk drops out and what is
# left is the programs' own work and the system's per-file costs.
#
# For a realistic package of the given size (a few thousand small files and
# some large ones, half compressible) it times, each against a yardstick:
#   - the updater's checksum check under Wine, beside a bare BCrypt SHA-256
#     loop under Wine and sha256sum natively;
#   - inflate + CRC-32 alone, in memory under Wine, beside Info-ZIP's
#     "unzip -t" natively (which inflates and checks, and writes nothing);
#     and the unpacking's reading side alone (the package read from its
#     file and inflated on the second thread, nothing written);
#   - the updater's unpacking under Wine, beside a bare Win32 program that
#     creates the same folders and writes the same files with the same sizes
#     (no zip, no inflate, no CRC) under Wine, and Info-ZIP unzip natively;
#   - Setup.exe's run on the package (check, unpack, hand-over);
# then, for a realistic application folder (a few thousand files, NIVRA_APP_MIB
# MiB, default 200 (0: none), with a node_modules folder that every copy
# leaves out):
#   - the snapshot and the copy (the updater's tree copy, twice) beside the
#     bare program copying the same trees plainly, through ".part" and a
#     rename, and through ".part", a flush and a rename for each file;
#   - the whole update of that folder in-process, until its last box, with
#     the phases its run log shows.
# Each line gives the wall time of the whole process (Wine's start
# included; the fastest of NIVRA_BENCH_RUNS runs, default 3), the time the
# program measured itself, its processor time (the process, Wine's start
# included, + this prefix's Wine server meanwhile), and the peak memory.
# Usage: tools/bench-package.sh [MiB ...]   (default 512; "64 1024" shows
# whether memory stays flat with size). NIVRA_BENCH_BIN names another folder
# holding bench_package.exe and bench_bare.exe (an older build, say).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${NIVRA_BENCH_BIN:-$root/build/windows/tests/bench}
bench="$bin/bench_package.exe" bare="$bin/bench_bare.exe"
[ -f "$bench" ] && [ -f "$bare" ] || { echo "build the windows preset first" >&2; exit 2; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
command -v unzip >/dev/null || { echo "needs Info-ZIP unzip: run tools/setup.sh" >&2; exit 2; }
base=${NIVRA_BENCH_DIR:-/dev/shm}
work=$(mktemp -d "$base/nivra-bench.XXXXXX")
prefix="$root/build/windows/wineprefix"
wine=("$root/tools/wine-run.sh" --prefix "$prefix")
"${wine[@]}"  # the prefix made before anything is timed
# One Wine server for the whole run (it stays a minute after the last
# program), started by a first untimed program, so no step pays for starting
# Wine.
WINEPREFIX="$prefix" wineserver -p60 2>/dev/null || true  # or one runs already
"${wine[@]}" "$bare" none none none >/dev/null 2>&1 || true
trap 'rm -rf "$work"' EXIT
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

echo "bench folder $work ($(df --output=fstype "$work" | tail -1)), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

make_package() {  # size in MiB -> $work/p<size>/Nivra-Update-Package-1.0.0.zip, and its listing
  local mib=$1 dir="$work/p$1"
  mkdir -p "$dir"
  python3 - "$dir/app" "$mib" <<'PY'
import os, random, sys
root, mib = sys.argv[1], int(sys.argv[2])
rng = random.Random(8787)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 9))) for _ in range(4000)]
def text(n):
    out, size = [], 0
    while size < n:
        w = rng.choice(words); out.append(w); size += len(w) + 1
    return (' '.join(out))[:n].encode()
total = mib << 20
small_budget = total // 8
count, used = 0, 0
while used < small_budget:            # a few thousand small source files
    n = rng.randint(200, 40000)
    p = os.path.join(root, 'lib', 'm%02d' % (count % 40), 'f%05d.js' % count)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    open(p, 'wb').write(text(n)); used += n; count += 1
large = total - used                  # large files: half compressible, half not
for sub in ('bin', 'assets'):
    os.makedirs(os.path.join(root, sub), exist_ok=True)
open(os.path.join(root, 'package.json'), 'w').write('{"version":"1.0.0"}')
open(os.path.join(root, 'bin', 'nivra.js'), 'w').write('// server')
chunk = 1 << 20
for i in range(4):
    with open(os.path.join(root, 'assets', 'big%d.bin' % i), 'wb') as f:
        left = large // 4
        while left > 0:
            n = min(chunk, left)
            f.write(os.urandom(n) if i % 2 else text(n)); left -= n
print(count, 'small files')
PY
  (cd "$dir/app" && zip -q -r ../Nivra-Update-Package-1.0.0.zip .)
  (cd "$dir" && sha256sum Nivra-Update-Package-1.0.0.zip > Nivra-Update-Package-1.0.0.zip.sha256)
  rm -rf "$dir/app"
  # What the bare program writes: every folder once, every file at its size.
  python3 - "$dir/Nivra-Update-Package-1.0.0.zip" > "$dir/listing.txt" <<'PY'
import sys, zipfile
seen = set()
def folder(name):
    parts = name.split('/')
    for i in range(1, len(parts) + 1):
        f = '\\'.join(parts[:i])
        if f and f not in seen:
            seen.add(f); print('D', f)
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    name = info.filename.rstrip('/')
    if info.is_dir():
        folder(name)
    else:
        folder(name.rpartition('/')[0])
        print('F', info.file_size, name.replace('/', '\\'))
PY
}

make_app() {  # folder seed node_modules(0/1) -> an installed application of $NIVRA_APP_MIB MiB
  python3 - "$1" "$2" "$3" "${NIVRA_APP_MIB:-200}" <<'PY'
import os, random, sys
root, seed, modules, mib = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1', int(sys.argv[4])
rng = random.Random(seed)
def put(rel, n):
    p = os.path.join(root, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, 'wb') as f: f.write(rng.randbytes(n))
os.makedirs(os.path.join(root, 'bin'), exist_ok=True)
open(os.path.join(root, 'package.json'), 'w').write('{"name":"nivra","version":"1.%d.0"}' % seed)
put('bin/nivra.js', 2000)
budget, i = (mib << 20) * 2 // 3, 0      # sources, styles, pictures: a few thousand files
while budget > 0:
    n = min(budget, int(rng.paretovariate(1.2) * 6000))
    put('public/%s/d%02d/f%04d.%s' % (rng.choice(['js', 'css', 'img', 'fonts']), i % 37, i, 'dat'), n)
    budget -= n; i += 1
for k in range(3):                       # a few large ones (the runtime's own files, databases of samples)
    put('resources/big%d.bin' % k, (mib << 20) // 9)
if modules:                              # installed dependencies, left out by every copy
    for k in range(1500):
        put('node_modules/pkg%03d/lib/x%04d.js' % (k % 150, k), rng.randint(500, 60000))
print(i + 5, 'files' + (' and node_modules' if modules else ''))
PY
}

# measure label command... -> one line: label, wall seconds, own seconds,
# peak MiB; the fastest of NIVRA_BENCH_RUNS runs (default 3), each after
# "$prep" (a command that puts the folders back as the step needs them).
prep=true
# The processor time of this prefix's Wine server so far, in clock ticks:
# the file work of a Windows program is partly done there.
server_ticks() {
  local pid total=0
  for pid in $(pgrep -x 'wineserver|wineserver64' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" || continue
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat")))
  done
  echo "$total"
}
hz=$(getconf CLK_TCK)
measure() {
  local label=$1; shift
  local own seconds kib user system before after best="" run
  for run in $(seq "${NIVRA_BENCH_RUNS:-3}"); do
    eval "$prep"
    before=$(server_ticks)
    if ! /usr/bin/time -o "$work/time.txt" -f "%e %M %U %S" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt"; then
      echo "$label failed:" >&2; cat "$work/stderr.txt" >&2; exit 1
    fi
    after=$(server_ticks)
    read -r seconds kib user system <"$work/time.txt"
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc)" = 1 ]; then
      best=$seconds best_kib=$kib
      own=$(grep -o 'seconds=[0-9.]*' "$work/stdout.txt" | cut -d= -f2 || true)
      processor=$(printf '%.2f+%.2f s' "$(echo "$user + $system" | bc)" "$(echo "($after - $before) / $hz" | bc -l)")
    fi
  done
  printf '%-40s %8.2f s %10s %14s %8.1f MiB\n' "$label" "$best" "${own:+${own} s}" "$processor" \
    "$(echo "$best_kib/1024" | bc -l)"
  last=$best last_own=${own:-0}
}
ratio() { printf '  %-38s %8.2f\n' "$1" "$(echo "$2/$3" | bc -l)"; }
printf '%-40s %10s %10s %14s %12s\n' "step" "wall" "in-process" "processor" "peak memory"

for mib in "${@:-512}"; do
  make_package "$mib" >/dev/null
  pkg="$work/p$mib/Nivra-Update-Package-1.0.0.zip"
  echo "== package of $mib MiB ($(du -m "$pkg" | cut -f1) MiB compressed, $(grep -c '^F' "$work/p$mib/listing.txt") files)"
  measure "bare BCrypt loop (Wine)" "${wine[@]}" "$bench" bare "$(winpath "$pkg")"
  measure "updater check (Wine)" "${wine[@]}" "$bench" verify "$(winpath "$pkg")"
  measure "sha256sum (native)" sha256sum "$pkg"
  measure "inflate + CRC in memory (Wine)" "${wine[@]}" "$bench" inflate "$(winpath "$pkg")"
  measure "inflate + CRC from the file (Wine)" "${wine[@]}" "$bench" inflate-file "$(winpath "$pkg")"
  reading=$last reading_own=$last_own
  measure "Info-ZIP unzip -t (native)" unzip -tq "$pkg"
  out="$work/out"
  prep='rm -rf "$out"'
  measure "bare write, same files (Wine)" "${wine[@]}" "$bare" write "$(winpath "$work/p$mib/listing.txt")" "$(winpath "$out")"
  bare_write=$last bare_write_own=$last_own
  measure "Info-ZIP unzip (native)" unzip -q "$pkg" -d "$out"
  infozip=$last
  unzip_tree=$(cd "$out" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum)
  measure "updater unpack (Wine)" "${wine[@]}" "$bench" unzip "$(winpath "$pkg")" "$(winpath "$out")"
  ours=$last ours_own=$last_own
  prep=true
  [ "$(cd "$out" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum)" = "$unzip_tree" ] ||
    echo "  !! the updater's files differ from Info-ZIP's"
  ratio "unpack: ours vs Wine bare work" "$ours" "$bare_write"
  ratio "  the same, in-process times" "$ours_own" "$bare_write_own"
  ratio "unpack: ours vs native Info-ZIP unzip" "$ours" "$infozip"
  ratio "unpack: ours vs its own reading side" "$ours_own" "$reading_own"
  setup_temp="$work/setup-temp"
  prep='rm -rf "$setup_temp" && mkdir -p "$setup_temp"'
  measure "Setup.exe run: check + unpack (Wine)" "${wine[@]}" "$bench" setup "$(winpath "$work/p$mib")" "$(winpath "$setup_temp")"
  prep=true
  rm -rf "$setup_temp"
  rm -rf "$out" "$work/p$mib"
done

if [ "${NIVRA_APP_MIB:-200}" != 0 ]; then
  app="$work/app" payload="$work/payload"
  make_app "$app" 1 1 >/dev/null
  make_app "$payload" 2 0 >/dev/null
  echo "== application folder of $(du -sm --exclude=node_modules "$app" | cut -f1) MiB, $(find "$app" -path '*/node_modules' -prune -o -type f -print | wc -l) files (node_modules $(du -sm "$app/node_modules" | cut -f1) MiB, left out)"
  pristine="$work/pristine"
  cp -a "$app" "$pristine"
  copy_pair() {  # label program mode: the snapshot app -> rollback, then the copy payload -> app
    local label=$1 total
    shift
    prep='rm -rf "$app" "$work/rollback" && cp -a "$pristine" "$app"'
    measure "$label snapshot" "$@" "$(winpath "$app")" "$(winpath "$work/rollback")"
    total=$last
    prep='rm -rf "$app" && cp -a "$pristine" "$app"'
    measure "$label copy" "$@" "$(winpath "$payload")" "$(winpath "$app")"
    last=$(echo "$total + $last" | bc -l)
    prep=true
  }
  copy_pair "bare copy (Wine)" "${wine[@]}" "$bare" copy
  bare_copy=$last
  copy_pair "bare copy, .part+rename (Wine)" "${wine[@]}" "$bare" copy-part
  copy_pair "bare copy, .part+flush+rename (Wine)" "${wine[@]}" "$bare" copy-durable
  bare_durable=$last
  copy_pair "updater" "${wine[@]}" "$bench" copy
  ours=$last
  ratio "snapshot + copy: ours vs bare copy" "$ours" "$bare_copy"
  ratio "ours vs bare copy, .part+flush+rename" "$ours" "$bare_durable"

  # The whole update: the payload as a package, an installed application
  # with its settings file, Update.exe's run in-process until its last box.
  upd="$work/upd" temp="$work/update-temp"
  mkdir -p "$upd"
  (cd "$payload" && zip -q -r "$upd/Nivra-Update-Package-1.2.0.zip" .)
  (cd "$upd" && sha256sum Nivra-Update-Package-1.2.0.zip > Nivra-Update-Package-1.2.0.zip.sha256)
  reset_install() {
    rm -rf "$app" "$temp" && cp -a "$pristine" "$app" && mkdir -p "$temp/Nivra"
    python3 -c 'import json, sys; json.dump({"appDir": sys.argv[1], "appVersion": "1.1.0"}, open(sys.argv[2], "w"))' \
      "$(winpath "$app")" "$temp/Nivra/config.json"
  }
  prep=reset_install
  measure "whole update to its last box (Wine)" "${wine[@]}" "$bench" update "$(winpath "$app")" "$(winpath "$upd/Nivra-Update-Package-1.2.0.zip")" "$(winpath "$temp")"
  prep=true
  echo "  the version question came at $(grep -o 'question at=[0-9.]*' "$work/stdout.txt" | cut -d= -f2) s; the run log of the last run:"
  tr -d '\r' < "$temp/Nivra-Update.log" | awk '{ split($2, t, ":"); s = t[1] * 3600 + t[2] * 60 + t[3];
    if (NR == 1) first = s; $1 = ""; $2 = ""; printf "    +%3d s %s\n", s - first, substr($0, 3) }'
fi
