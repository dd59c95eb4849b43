"""LVGL 9.5.0 and 8.3.11 unpacked from their archives and built as static
libraries for the host, for the checks that draw or compile LVGL images.

Where the archives are: the folder given (CMake passes LVGL_SOURCES), else the
environment's LVGL_SOURCES. A check without them exits 77 (ctest: skipped).

Each library is built once into WORK/lvgl-<version>-<variant>/ and reused
while its archive, its lv_conf and its flags stay the same (a stamp holds
their digest): a second run of the checks builds nothing. Only the folders
whose code the checks reach are compiled, at -O1, by as many compilers at a
time as the machine has cores."""

import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONF_DIR = os.path.join(os.path.dirname(HERE), "lvgl")
ARCHIVES = {"9": "lvgl-9.5.0.tar.xz", "8": "lvgl-8.3.11.tar.xz"}
SKIP = 77

# The folders (not their subfolders, unless named) compiled for a drawing
# display with the image and animation image widgets, the file decoders and
# the stdio drive.
FOLDERS = {
    "9": ["src", "src/core", "src/display", "src/draw", "src/draw/sw", "src/draw/sw/blend",
          "src/draw/convert", "src/font", "src/font/fmt_txt", "src/indev", "src/layouts",
          "src/misc", "src/misc/cache", "src/misc/cache/class", "src/misc/cache/instance", "src/osal",
          "src/stdlib", "src/stdlib/clib", "src/themes", "src/tick", "src/widgets/image",
          "src/widgets/animimage", "src/widgets/label", "src/libs/bin_decoder", "src/libs/fsdrv",
          "src/libs/lz4", "src/libs/rle"],
    "8": ["src/core", "src/draw", "src/draw/sw", "src/font", "src/hal", "src/misc",
          "src/widgets", "src/extra", "src/extra/libs/fsdrv", "src/extra/widgets/animimg"],
}
# Fonts other than the default one are switched off in lv_conf; their files
# still cost a compiler start each.
SKIPPED_FILES = ("lv_font_montserrat_", "lv_font_dejavu", "lv_font_simsun", "lv_font_unscii",
                 "lv_font_source_han")
DEFAULT_FONT = "lv_font_montserrat_14.c"

# LVGL 8 needs a library per colour depth: name -> defines.
V8_VARIANTS = {"8": ["-DLV_COLOR_DEPTH=8"], "16": ["-DLV_COLOR_DEPTH=16"],
               "16swap": ["-DLV_COLOR_DEPTH=16", "-DLV_COLOR_16_SWAP=1"],
               "32": ["-DLV_COLOR_DEPTH=32"]}
CFLAGS = ["-O1", "-g0", "-w", "-fno-strict-aliasing"]


def sources_folder(argv_value):
    """The folder holding the archives, or None with the reason."""
    folder = argv_value or os.environ.get("LVGL_SOURCES", "")
    if not folder:
        return None, "LVGL_SOURCES is not set (a folder holding " + \
            " and ".join(ARCHIVES.values()) + ")"
    missing = [name for name in ARCHIVES.values()
               if not os.path.isfile(os.path.join(folder, name))]
    if missing:
        return None, f"{folder} lacks {', '.join(missing)}"
    return folder, ""


def skip_unless_sources(argv_value):
    folder, reason = sources_folder(argv_value)
    if folder is None:
        print(f"SKIPPED: {reason}")
        sys.exit(SKIP)
    return folder


def check_arguments(usage):
    """A check's command line, CHECK_INPUT WORK [LVGL_SOURCES]: (the archives'
    folder, CHECK_INPUT made absolute, WORK made absolute). Without the first
    two it prints `usage` and exits 64; without the archives, 77."""
    if len(sys.argv) < 3:
        print(usage)
        sys.exit(64)
    folder = skip_unless_sources(sys.argv[3] if len(sys.argv) > 3 else "")
    return folder, os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else str(part).encode())
        h.update(b"\0")
    return h.hexdigest()[:16]


def file_identity(path):
    st = os.stat(path)
    return f"{os.path.basename(path)}:{st.st_size}:{int(st.st_mtime)}"


def unpacked(folder, version, work):
    """The LVGL tree of `version` under work/, unpacked once per archive."""
    archive = os.path.join(folder, ARCHIVES[version])
    tree = os.path.join(work, "src-" + version)
    stamp = os.path.join(tree, ".unpacked")
    identity = file_identity(archive)
    if os.path.exists(stamp) and open(stamp).read() == identity:
        return os.path.join(tree, ARCHIVES[version][:-7])
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    with tarfile.open(archive) as tar:
        tar.extractall(tree)
    with open(stamp, "w") as f:
        f.write(identity)
    return os.path.join(tree, ARCHIVES[version][:-7])


def conf_dir(version):
    """A folder holding lv_conf.h for `version` (the includes ask for that name)."""
    return os.path.join(CONF_DIR, "conf" + version)


def include_flags(root, version):
    return ["-I" + conf_dir(version), "-I" + os.path.dirname(root), "-I" + root]


def variant_flags(version, variant):
    return V8_VARIANTS[variant] if version == "8" else []


def library_sources(root, version):
    files = []
    for folder in FOLDERS[version]:
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith(".c"):
                continue
            if name.startswith(SKIPPED_FILES) and name != DEFAULT_FONT:
                continue
            files.append(os.path.join(path, name))
    if version == "8":
        # Version 8 keeps its widgets, extras and image decoders in
        # subfolders of src/widgets and src/extra; the image decoder and the
        # stdio drive are in the folders named above.
        files = [f for f in files if "/widgets/" not in f or
                 os.path.basename(f) in ("lv_img.c", "lv_label.c", "lv_animimg.c")]
    return files


def compile_jobs(root, version, variant, out):
    flags = CFLAGS + include_flags(root, version) + variant_flags(version, variant) + \
        ["-DLV_CONF_INCLUDE_SIMPLE"]
    jobs = []
    for source in library_sources(root, version):
        obj = os.path.join(out, os.path.relpath(source, root).replace("/", "_")[:-2] + ".o")
        jobs.append((["gcc", "-c", source, "-o", obj] + flags, obj))
    return jobs


def libraries(folder, work, wanted, log=print):
    """Builds what is missing of `wanted` [(version, variant)] and returns
    {(version, variant): (library path, LVGL root)}."""
    os.makedirs(work, exist_ok=True)
    roots = {version: unpacked(folder, version, work) for version in {v for v, _ in wanted}}
    result = {}
    pending = []
    for version, variant in wanted:
        conf = open(os.path.join(conf_dir(version), "lv_conf.h"), "rb").read()
        key = digest(file_identity(os.path.join(folder, ARCHIVES[version])), conf,
                     CFLAGS, variant_flags(version, variant), FOLDERS[version])
        out = os.path.join(work, f"lib-{version}-{variant or 'only'}")
        library = os.path.join(out, "liblvgl.a")
        stamp = os.path.join(out, ".built")
        result[(version, variant)] = (library, roots[version])
        if os.path.exists(stamp) and open(stamp).read() == key and os.path.exists(library):
            continue
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        pending.append((out, library, stamp, key, compile_jobs(roots[version], version,
                                                               variant, out)))
    if not pending:
        return result
    log(f"building LVGL: {', '.join(os.path.basename(p[0]) for p in pending)}")
    jobs = [job for p in pending for job in p[4]]
    failures = []

    def run(job):
        command, _ = job
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            failures.append(" ".join(command) + "\n" + done.stderr[-3000:])

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(run, jobs))
    # The libraries whose every object was made are kept for the next run.
    for out, library, stamp, key, lib_jobs in pending:
        if all(os.path.exists(obj) for _, obj in lib_jobs):
            subprocess.run(["ar", "rcs", library] + [obj for _, obj in lib_jobs], check=True)
            with open(stamp, "w") as f:
                f.write(key)
    if failures:
        raise RuntimeError("LVGL build failed:\n" + "\n".join(failures[:3]))
    return result
