#!/usr/bin/env bash
# Benchmark of the package check and unpacking (not a test; it takes a few
# minutes and a few GiB of disk). It makes a realistic package of the given
# size (a few thousand small files and some large ones), then times, on the
# same file:
#   - the updater's checksum check under Wine, and a bare BCrypt SHA-256 loop
#     under Wine, and sha256sum natively;
#   - the updater's unpacking under Wine, and Info-ZIP unzip natively;
# with each one's peak memory. Usage: tools/bench-package.sh [MiB ...]
# (default 512; "64 1024" shows whether memory stays flat with size).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench="$root/build/windows/tests/bench/bench_package.exe"
[ -f "$bench" ] || { echo "build the windows preset first" >&2; exit 2; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d /tmp/nivra-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
wine=("$root/tools/wine-run.sh" --prefix "$root/build/windows/wineprefix")

make_package() {  # size in MiB -> $work/p<size>/Nivra-Update-Package-1.0.0.zip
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
}

measure() {  # label command... -> "label seconds peak_mib"
  local label=$1; shift
  local out
  out=$( { /usr/bin/time -f "TIME %e %M" "$@" >/dev/null; } 2>&1 | grep '^TIME' )
  read -r _ seconds kib <<<"$out"
  printf '%-28s %8.2f s %8.1f MiB\n' "$label" "$seconds" "$(echo "$kib/1024" | bc -l)"
}

for mib in "${@:-512}"; do
  make_package "$mib"
  pkg="$work/p$mib/Nivra-Update-Package-1.0.0.zip"
  winpkg="Z:${pkg//\//\\}"
  echo "== package of $mib MiB ($(du -m "$pkg" | cut -f1) MiB compressed)"
  sync
  cat "$pkg" >/dev/null  # warm the page cache once, so all runs read alike
  measure "bare BCrypt loop (Wine)" "${wine[@]}" "$bench" bare "$winpkg"
  measure "updater check (Wine)" "${wine[@]}" "$bench" verify "$winpkg"
  measure "sha256sum (native)" sha256sum "$pkg"
  rm -rf "$work/out"
  measure "updater unpack (Wine)" "${wine[@]}" "$bench" unzip "$winpkg" "Z:${work//\//\\}\\out"
  rm -rf "$work/out"
  measure "Info-ZIP unzip (native)" unzip -q "$pkg" -d "$work/out"
  rm -rf "$work/out" "$work/p$mib"
done
