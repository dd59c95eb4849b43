#!/usr/bin/env bash
# The page's goal: under 100 ms from a changed option to the new preview for
# a 700 x 590 photo fitted to 128 x 64. Timed in Node over the page's module,
# as the page runs it for a change: the picture written into the module's
# memory, kestrin-convert's run with the preview, the output and the preview
# read back (the browser's drawing of a 128 x 64 PNG is left out). Beside it,
# for information, the same run of the native kestrin-convert: the ratio is
# what WebAssembly and the module's file system cost. A missed goal prints a
# line that starts with "MISSED".
# Second, a phone's photo, 4000 x 3000 JPEG, to 320 x 240 with its preview,
# as the page's worker runs it, against the native kestrin-convert on the
# same picture in the same run (goal: within 2x).
# Usage: bench/web-bench.sh BUILD_DIR [WEB_BUILD_DIR]
set -euo pipefail
build=${1:-build}
web_build=${2:-build-web}
module=$web_build/web/kestrin-module.js
convert=$(realpath -m "$build/cli/kestrin-convert")
if [ ! -f "$module" ]; then
    echo "page benchmark skipped: $module is not built (make web)"
    exit 0
fi
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"
photo 7 --jpeg "$work/photo.jpg"
photo 7 --size 4000x3000 --jpeg "$work/large.jpg"
options=(-f mono1 --resize 128x64 --dither atkinson)
large_options=(-f rgb565 --words --style each --resize 320x240)
native_us=$(cd "$work" && best 10 "$convert" -q -k "${options[@]}" --preview preview.png photo.jpg)
large_native_us=$(cd "$work" && best 3 "$convert" -q -k "${large_options[@]}" --preview preview.png large.jpg)
node - "$(realpath "$module")" "$work/photo.jpg" "$native_us" "$work/large.jpg" "$large_native_us" \
    "${large_options[*]}" "${options[@]}" <<'JS'
const [modulePath, photo, nativeUs, largePhoto, largeNativeUs, largeOptions, ...options] = process.argv.slice(2);
const largeBytes = require("fs").readFileSync(largePhoto);
const bytes = require("fs").readFileSync(photo);
require(modulePath)({ print() {}, printErr() {} }).then((m) => {
  m.FS.mkdir("/work");
  const run = (args) => {
    const all = ["kestrin-convert", ...args];
    const pointers = all.map((a) => {
      const n = m.lengthBytesUTF8(a) + 1, p = m._malloc(n);
      m.stringToUTF8(a, p, n);
      return p;
    });
    const argv = m._malloc(4 * (all.length + 1));
    pointers.forEach((p, i) => (m.HEAP32[(argv >> 2) + i] = p));
    m.HEAP32[(argv >> 2) + all.length] = 0;
    m.FS.chdir("/work");
    const status = m._kestrin_web_run(all.length, argv);
    pointers.forEach((p) => m._free(p));
    m._free(argv);
    return status;
  };
  const change = (picture = bytes, args = options) => {
    for (const name of m.FS.readdir("/work")) {
      if (name !== "." && name !== "..") m.FS.unlink("/work/" + name);
    }
    m.FS.writeFile("/work/photo.jpg", picture);
    if (run(["-k", ...args, "--preview", "preview.png", "--", "photo.jpg"]) !== 0) {
      throw new Error("the run failed");
    }
    for (const name of ["photo.h", "preview.png"]) {
      m.FS.chmod("/work/" + name, 0o644);
      m.FS.readFile("/work/" + name);
    }
  };
  change(); // the first run compiles the module's code
  let best = Infinity;
  for (let i = 0; i < 10; ++i) {
    const start = performance.now();
    change();
    best = Math.min(best, performance.now() - start);
  }
  const native = Number(nativeUs) / 1000;
  console.log("700 x 590 JPEG to mono1 128 x 64, dithered, with its preview (" + options.join(" ") + "):");
  console.log(`  the page's module in Node: ${best.toFixed(1)} ms (goal < 100 ms from a change to the preview)`);
  console.log(`  native kestrin-convert:    ${native.toFixed(1)} ms; ratio module / native ${(best / native).toFixed(2)} (for information)`);
  if (best >= 100) {
    console.log(`MISSED: the page's preview after a change took ${best.toFixed(1)} ms (goal < 100 ms)`);
  }
  let large = Infinity;
  for (let i = 0; i < 3; ++i) {
    const start = performance.now();
    change(largeBytes, largeOptions.split(" "));
    large = Math.min(large, performance.now() - start);
  }
  const largeNative = Number(largeNativeUs) / 1000;
  const ratio = large / largeNative;
  console.log("4000 x 3000 JPEG to rgb565 320 x 240, with its preview (" + largeOptions + "):");
  console.log(`  the page's module in Node: ${large.toFixed(1)} ms; native kestrin-convert: ${largeNative.toFixed(1)} ms`);
  console.log(`  ratio module / native ${ratio.toFixed(2)} (goal < 2)`);
  if (ratio >= 2) {
    console.log(`MISSED: a 4000 x 3000 JPEG took ${ratio.toFixed(2)}x kestrin-convert's time in the page's module (goal < 2x)`);
  }
});
JS
