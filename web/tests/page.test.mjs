// The page in Debian's chromium, beside kestrin-convert: the same pictures and
// options give the same file (but for the CREATED line), refusals read as the
// program's, the options' line and the controls follow each other, the
// keyboard reaches everything, and nothing is loaded from elsewhere.
// Environment: KESTRIN_SITE (the site folder), KESTRIN_CONVERT (the program),
// KESTRIN_SCREENSHOT (where the README's screenshot goes).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { basename, extname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const root = fileURLToPath(new URL("../..", import.meta.url));
const site = process.env.KESTRIN_SITE;
const convert = process.env.KESTRIN_CONVERT;
const screenshot = process.env.KESTRIN_SCREENSHOT;
const pictures = join(root, "tests/data/pictures");
const samples = join(root, "samples");

// As root, chromium needs --no-sandbox; the rest keeps it off the network
// that this machine does not have.
const chromiumArgs = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update",
                      "--disable-sync"];

let browser;
let server;
// What the page asked the server for that is not there (a favicon, say).
const missing = [];
let origin;

before(async () => {
  assert.ok(site && convert, "KESTRIN_SITE and KESTRIN_CONVERT must be set");
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
  server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).slice(1) || "index.html";
    if (!readdirSync(site).includes(name)) {
      missing.push(name);
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[extname(name)] || "application/octet-stream" });
    response.end(readFileSync(join(site, name)));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = "http://127.0.0.1:" + server.address().port;
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page of its own (no stored options), with every request it makes.
async function openPage(url = origin + "/", contextOptions = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 },
                                             ...contextOptions });
  const page = await context.newPage();
  page.requests = [];
  page.on("request", (request) => page.requests.push(request.url()));
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(url);
  await settled(page);
  return page;
}

// The result of the last change, once every hook shows it.
async function settled(page) {
  await page.waitForFunction(() => {
    const state = document.querySelector("#result").dataset.state;
    return state !== "busy";
  }, null, { timeout: 30000 });
  return page.getAttribute("#result", "data-state");
}

async function setOptions(page, options) {
  await page.fill("#options", options);
  return settled(page);
}

// Chromium drops, now and then, a download clicked at once after the one
// before it; a user's second click, like the test's, then starts it.
async function download(page) {
  for (let attempt = 1; ; ++attempt) {
    try {
      const [file] = await Promise.all([page.waitForEvent("download", { timeout: 5000 }),
                                        page.click("#download")]);
      return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
    } catch (error) {
      if (attempt === 3 || error.name !== "TimeoutError") {
        throw error;
      }
    }
  }
}

// kestrin-convert over copies of the pictures, in a folder of its own, as
// the page runs it (-k): its output file's name and bytes, and its stderr.
function convertNatively(files, options) {
  const folder = mkdtempSync(join(tmpdir(), "kestrin-page-"));
  try {
    for (const file of files) {
      copyFileSync(file, join(folder, basename(file)));
    }
    const run = spawnSync("sh", ["-c", `exec "${convert}" -q -k ${options} -- "$@"`, "sh",
                                 ...files.map((f) => basename(f))], { cwd: folder });
    const outputs = readdirSync(folder).filter((n) => !files.some((f) => basename(f) === n));
    assert.equal(outputs.length, 1, "kestrin-convert wrote " + outputs.join(", "));
    return { name: outputs[0], bytes: readFileSync(join(folder, outputs[0])),
             stderr: run.stderr.toString() };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The CREATED line shows the moment of each run.
function withoutCreated(bytes) {
  return Buffer.from(bytes.toString("latin1").replace(/^\/\* CREATED : .*\*\/$/m, "/* CREATED */"), "latin1");
}

const cases = [
  [["samples/kestrin-logo.bmp"], ""],
  [["samples/gradient.bmp", "samples/checkerboard-13x9.bmp"], "-b -f grey4 --resize 40x30 --fit cover --background FFFFFF"],
  [["pictures/rgba.png", "pictures/four_frames.gif"], "-f rgb565 --words --style each --frames all"],
  [["pictures/progressive_420_exif6.jpg"], "-f mono1 --resize 128x64 --dither atkinson --pages --style each"],
  [["pictures/palette_alpha.png"], "-f alpha1 --style each -n mask"],
  [["samples/kestrin-logo.bmp"], "-f mono1 --bit-order=lsb --style xbm --rotate 90 --flip h"],
  [["pictures/progressive_420_exif6.jpg", "pictures/four_frames.gif"], "-f file --style c"],
  [["samples/checkerboard-13x9.bmp"], "--style c -f rgb332 --dither bayer8 --resize x20 --filter nearest"],
  [["pictures/rgba.png", "samples/kestrin-logo.bmp"], "--lvgl 9 --cf RGB565A8 --compress lz4 -n icons"],
  [["pictures/palette_alpha.png"], "--lvgl 9 -b --cf I4 --compress rle --stride-align 4"],
  [["pictures/rgba.png"], "--lvgl 8 --cf TRUE_COLOR_ALPHA"],
  [["pictures/rgba.png", "pictures/four_frames.gif"], "--lvgl 9 --cf RGB565A8 --premultiply --frames all"],
  [["pictures/four_frames.gif"], "--style c -f rgb332 --frames all"],
  [["samples/kestrin-logo.bmp"], "-f index4 --palette rgb888 --style each --dither floyd-steinberg"],
];
const path = (name) => join(name.startsWith("samples/") ? samples : pictures, basename(name));

describe("the page", () => {
  test("downloads kestrin-convert's own file for each case", async () => {
    const page = await openPage();
    for (const [names, options] of cases) {
      const files = names.map(path);
      // a new set of pictures for each case
      await page.evaluate(() => {
        let button;
        while ((button = document.querySelector('#picture-list button[aria-label^="Remove"]'))) {
          button.click();
        }
      });
      await page.setInputFiles("#pictures", files);
      const state = await setOptions(page, options);
      const label = names.join(" ") + " with '" + options + "'";
      assert.equal(state, "done", label + ": " + await page.textContent("#errors"));
      const expected = convertNatively(files, options);
      const got = await download(page);
      assert.equal(got.name, expected.name, label);
      assert.ok(withoutCreated(got.bytes).equals(withoutCreated(expected.bytes)), label + ": the bytes differ");
      const text = await page.$eval("#output", (e) => e.textContent);
      assert.equal(text, /\.(dat|bin)$/.test(got.name) ? "" : got.bytes.toString("utf8"), label);
      assert.equal(await page.textContent("#command"),
                   ["kestrin-convert", options, "-o", expected.name, ...names.map((n) => basename(n))]
                       .filter((w) => w !== "").join(" "));
    }
    assert.deepEqual(page.errors, []);
  });

  test("shows each refusal as kestrin-convert's line while the others convert", async () => {
    const page = await openPage();
    const files = [path("samples/kestrin-logo.bmp"), path("pictures/too_wide.png"), path("pictures/no_table.gif")];
    await page.setInputFiles("#pictures", files);
    const options = "-f mono1 --resize 64x";
    assert.equal(await setOptions(page, options), "done");
    const expected = convertNatively(files, options);
    const lines = expected.stderr.trim().split("\n").map((l) => l.replace(/^kestrin-convert: /, ""));
    assert.ok(lines.length >= 1);
    assert.deepEqual(await page.$$eval("#errors li", (items) => items.map((i) => i.textContent)), lines);
    const got = await download(page);
    assert.ok(withoutCreated(got.bytes).equals(withoutCreated(expected.bytes)));
    // A refused picture gets no thumbnail: nothing of it is decoded.
    assert.deepEqual(await page.$$eval("#picture-list canvas", (items) => items.map((c) => c.width > 1)),
                     [true, false, false]);
    // beside the picture, too
    assert.match(await page.textContent("#picture-list"), new RegExp(lines[0].split(": ").slice(1).join(": ").replace(/[.*+?^${}()|[\]\\]/g, "\\$&")));

    // A refused option: the parser's own words, nothing converted.
    for (const [bad, message] of [
      ["-f nope", null],
      ["--threshold 300 -f mono1", null],
      ["--dither atkinson", null],
      ["-o out.h", "unknown option '-o'"],
      ["-ko out.h", "unknown option '-o'"],
      ["--preview-s=2", "unknown option '--preview-s'"],
      ["--out x.h", "unknown option '--out'"],
      ["-- x.png", "'x.png': the pictures are the ones in the page, not FILE arguments"],
      ["--files-from list", "unknown option '--files-from'"],
      ["-V", "unknown option '-V'"],
      ["--help", "unknown option '--help'"],
      ["--dry-run", "unknown option '--dry-run'"],
      ["--lvgl 8 --compress lz4", null],
      // a mistyped option: the program's own words, not the page's
      ["--formt mono1", null],
    ]) {
      assert.equal(await setOptions(page, bad), "error", bad);
      const want = message ??
          spawnSync("sh", ["-c", `exec "${convert}" ${bad} x.png`]).stderr.toString().split("\n")[0]
              .replace(/^kestrin-convert: /, "");
      assert.deepEqual(await page.$$eval("#errors li", (items) => items.map((i) => i.textContent)), [want], bad);
      assert.equal(await page.$eval("#output", (e) => e.textContent), "");
      assert.equal(await page.getAttribute("#download", "href"), null);
    }
    // and the next conversion works
    assert.equal(await setOptions(page, "-f rgb565"), "done");
    assert.deepEqual(page.errors, []);
  });

  test("keeps the options' line and the controls in step, and remembers the options", async () => {
    const page = await openPage();
    // A control for every option of the program's table that means something
    // here, and none for an option the table lacks; the flags that only
    // restate a default or another option's value go by the options' line.
    const table = JSON.parse(execFileSync(convert, ["--list-options"]).toString());
    const withoutControl = new Set(["output", "preview", "preview-scale", "files-from", "help", "version",
                                    "list-options", "dry-run", "keep-going", "quiet"]);
    const longs = table.filter((o) => !o.sameAs && !o.undoes).map((o) => o.long);
    assert.ok(longs.length > 20);
    for (const long of longs.filter((l) => !withoutControl.has(l))) {
      assert.ok(await page.$(long === "format" ? "select#format" : "#option-" + long), "no control for --" + long);
      assert.ok(await page.$(`label[for="${long === "format" ? "format" : "option-" + long}"]`), "no label for --" + long);
    }
    const controlled = await page.$$eval("[data-option]", (controls) => controls.map((c) => c.dataset.option));
    assert.deepEqual(controlled.filter((long) => !longs.includes(long) || withoutControl.has(long)), []);
    await page.setInputFiles("#pictures", [path("samples/gradient.bmp")]);
    await settled(page);
    await page.selectOption("select#format", "rgb565");
    assert.equal(await settled(page), "done");
    assert.equal(await page.inputValue("#options"), "-f rgb565");
    // --words means something with the c and each styles only: its box
    // waits for the style.
    assert.equal(await page.isDisabled("#option-words"), true);
    await page.selectOption("#option-style", "each");
    await settled(page);
    await page.check("#option-words");
    await settled(page);
    assert.equal(await page.inputValue("#options"), "--style each --words -f rgb565");
    await page.fill("#option-resize", "32x16");
    await settled(page);
    assert.equal(await page.inputValue("#options"), "--style each --words -f rgb565 --resize 32x16");

    await setOptions(page, "-m");
    assert.equal(await page.inputValue("select#format"), "grey8");
    assert.equal(await page.isChecked("#option-words"), false);
    assert.equal(await page.inputValue("#option-style"), "arduino");
    await setOptions(page, "-bf mono1 --dither=atkinson --pages --background '#FF8800' -H");
    assert.equal(await page.inputValue("select#format"), "mono1");
    assert.equal(await page.inputValue("#option-dither"), "atkinson");
    assert.equal(await page.isChecked("#option-pages"), true);
    assert.equal(await page.isChecked("#option-binary"), false);
    assert.equal(await page.inputValue("#option-background"), "#FF8800");

    // Another library keeps the dither.
    await page.selectOption("#preset", { label: "u8g2 drawXBM" });
    assert.equal(await settled(page), "done");
    assert.equal(await page.inputValue("#options"), "-f mono1 --style xbm --dither atkinson");
    assert.equal(await page.inputValue("#option-style"), "xbm");
    assert.match(await page.getAttribute("#download", "download"), /^gradient\.h$/);
    assert.equal(await page.textContent("#cmake"),
                 "kestrin_add_bitmap_header(OUTPUT gradient.h INPUTS gradient.bmp OPTIONS -f mono1 --style xbm --dither atkinson)");

    // LVGL's values, as the parser names them; --cf's for both versions.
    const values = (selector) => page.$$eval(selector + " option", (items) => items.map((i) => i.value));
    const formats = await values("select#format");
    assert.ok(["index1", "index2", "index4", "index8"].every((f) => formats.includes(f)), formats.join(" "));
    assert.deepEqual(await values("#option-palette"), ["rgb565", "rgb888"]);
    assert.deepEqual(await values("#option-compress"), ["none", "rle", "lz4"]);
    assert.deepEqual(await values("#option-lvgl"), ["", "9", "8"]);
    const cfs = await values("#option-cf");
    assert.ok(["", "RGB565A8", "I4", "RAW_ALPHA", "TRUE_COLOR_ALPHA", "INDEXED_4BIT"].every((c) => cfs.includes(c)),
              cfs.join(" "));
    await page.selectOption("#preset", { label: "LVGL 9 image from a drive (.bin)" });
    assert.equal(await settled(page), "done");
    assert.equal(await page.getAttribute("#download", "download"), "gradient.bin");
    assert.equal(await page.inputValue("#option-lvgl"), "9");
    await page.selectOption("#option-cf", "I4");
    assert.equal(await settled(page), "done");
    assert.equal(await page.inputValue("#options"), "-b --lvgl 9 --cf I4 --dither atkinson");
    await page.selectOption("#preset", { label: "LVGL 8 lv_img_set_src (C file)" });
    assert.equal(await settled(page), "done");
    assert.equal(await page.getAttribute("#download", "download"), "gradient.c");
    assert.equal(await page.textContent("#cmake"),
                 "kestrin_add_lvgl_image(TARGET firmware NAME gradient SOURCES gradient.bmp VERSION 8 OPTIONS --dither atkinson)");
    await setOptions(page, "--lvgl 9 --cf ARGB8565 --premultiply --stride-align 4");
    assert.equal(await page.textContent("#cmake"),
                 "kestrin_add_lvgl_image(TARGET firmware NAME gradient SOURCES gradient.bmp CF ARGB8565 " +
                 "PREMULTIPLY OPTIONS --stride-align 4)");
    // LVGL 9's own options go with its preset: LVGL 8 would refuse them.
    await page.selectOption("#preset", { label: "LVGL 8 lv_img_set_src (C file)" });
    assert.equal(await settled(page), "done");
    assert.doesNotMatch(await page.inputValue("#options"), /premultiply|stride-align/);
    await setOptions(page, "-f mono1 --style xbm");

    // The options, not the pictures, are there on the next visit.
    const again = await page.context().newPage();
    await again.goto(origin + "/");
    await settled(again);
    assert.equal(await again.inputValue("#options"), "-f mono1 --style xbm");
    assert.equal(await again.inputValue("#option-style"), "xbm");
    assert.equal(await again.$$eval("#picture-list li", (items) => items.length), 0);
  });

  test("works from the keyboard alone", async () => {
    const page = await openPage();
    const tabTo = async (id) => {
      for (let i = 0; i < 80; ++i) {
        if (await page.evaluate(() => document.activeElement?.id) === id) {
          return;
        }
        await page.keyboard.press("Tab");
      }
      assert.fail("Tab does not reach #" + id);
    };
    await tabTo("pictures");
    // Playwright asks chromium to hand it file choosers when the first
    // listener is added, without waiting for the answer; a Space pressed
    // before that answer opens a native chooser that headless chromium drops.
    // One round trip to the page lets the request arrive first.
    const chooserShown = page.waitForEvent("filechooser");
    await page.evaluate(() => 0);
    await page.keyboard.press("Space");
    const chooser = await chooserShown;
    await chooser.setFiles([path("samples/kestrin-logo.bmp")]);
    await settled(page);
    await tabTo("preset");
    // the first preset after "By hand": Adafruit GFX drawBitmap
    await page.keyboard.press("ArrowDown");
    assert.equal(await settled(page), "done");
    assert.equal(await page.inputValue("#options"), "-f mono1 --style each");
    await tabTo("options");
    await page.keyboard.press("End");
    await page.keyboard.type(" --invert");
    assert.equal(await settled(page), "done");
    await tabTo("download");
    const [file] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
    const expected = convertNatively([path("samples/kestrin-logo.bmp")], "-f mono1 --style each --invert");
    assert.ok(withoutCreated(readFileSync(await file.path())).equals(withoutCreated(expected.bytes)));
  });

  test("loads nothing but its own files, shows the display's pixels, and takes the README's screenshot", async () => {
    const page = await openPage();
    await page.setInputFiles("#pictures", [path("samples/kestrin-logo.bmp"), path("pictures/progressive_420_exif6.jpg")]);
    await setOptions(page, "-f mono1 --resize 128x64 --dither atkinson --style each");
    assert.equal(await page.getAttribute("#result", "data-state"), "done");
    // The canvas holds the first picture's 128x64 pixels at a whole scale.
    const canvas = await page.$eval("#preview", (c) => ({ width: c.width, height: c.height, scale: Number(c.dataset.scale) }));
    assert.equal(canvas.width, 128 * canvas.scale);
    assert.equal(canvas.height, 64 * canvas.scale);
    assert.ok(Number.isInteger(canvas.scale) && canvas.scale >= 1);
    const preview = await page.$eval("#preview", (c) => {
      const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      for (let i = 0; i < data.length; i += 4) {
        colours.add(data[i] + "," + data[i + 1] + "," + data[i + 2]);
      }
      return [...colours].sort();
    });
    assert.deepEqual(preview, ["0,0,0", "255,255,255"]);
    if (screenshot) {
      await page.check("#show-original");
      await settled(page);
      await page.screenshot({ path: screenshot, fullPage: true });
    }
    const own = new Set(["index.html", "style.css", "app.js", "worker.js", "kestrin-module.js"].map((n) => origin + "/" + n));
    own.add(origin + "/");
    const foreign = page.requests.filter((url) => !own.has(url) && !url.startsWith("blob:" + origin + "/"));
    assert.deepEqual(foreign, []);
    assert.deepEqual(missing, []);
  });

  test("kestrin-convert.html works opened from disk, with the browser's local time", async () => {
    const url = pathToFileURL(join(site, "kestrin-convert.html")).href;
    // Kathmandu's quarter hour tells its time from UTC's and from the machine's.
    const page = await openPage(url, { timezoneId: "Asia/Kathmandu" });
    await page.setInputFiles("#pictures", [path("pictures/rgba.png")]);
    assert.equal(await setOptions(page, "-f rgb565le --background 336699"), "done");
    const expected = convertNatively([path("pictures/rgba.png")], "-f rgb565le --background 336699");
    const got = await download(page);
    assert.equal(got.name, expected.name);
    assert.ok(withoutCreated(got.bytes).equals(withoutCreated(expected.bytes)));
    const created = /^\/\* CREATED :  (\d\d)\/(\d\d)\/(\d\d) (\d\d):(\d\d):\d\d \*\/\r$/m.exec(got.bytes.toString("latin1"));
    assert.ok(created, "no CREATED line");
    const local = await page.evaluate(() => {
      const now = new Date();
      return now.getHours() * 60 + now.getMinutes();
    });
    const shown = Number(created[4]) * 60 + Number(created[5]);
    assert.ok((local - shown + 1440) % 1440 <= 1, `CREATED ${created[4]}:${created[5]} is not the page's local time`);
    const foreign = page.requests.filter((u) => u !== url && !u.startsWith("blob:"));
    assert.deepEqual(foreign, []);
    assert.deepEqual(page.errors, []);
  });
});

// A phone's photo, made for the tests: 4000 x 3000 pixels of colour and noise.
let photo;
function phonePhoto() {
  if (!photo) {
    const folder = mkdtempSync(join(tmpdir(), "kestrin-photo-"));
    photo = join(folder, "photo.jpg");
    execFileSync("/usr/bin/python3", ["-c", `
import sys
from PIL import Image
noise = Image.effect_noise((4000, 3000), 60)
red = Image.linear_gradient("L").resize((4000, 3000))
blue = red.rotate(90).resize((4000, 3000))
Image.merge("RGB", (red, noise, blue)).save(sys.argv[1], quality=90)
`, photo]);
  }
  return photo;
}

// The texts #output held, one after another, while the page ran.
async function watchOutput(page) {
  await page.evaluate(() => {
    window.seenOutputs = [];
    new MutationObserver(() => window.seenOutputs.push(document.querySelector("#output").textContent))
        .observe(document.querySelector("#output"), { childList: true, characterData: true, subtree: true });
  });
}

describe("the page for people", () => {
  test("never freezes: a phone's photo converts off the page's thread, superseded and cancelled at will", async () => {
    const page = await openPage(undefined, {});
    await page.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.toJSON())))
          .observe({ type: "longtask" });
    });
    await page.selectOption("#display", { label: "320×240 TFT (2.4\", 2.8\")" });
    await page.selectOption("#preset", { label: "TFT_eSPI pushImage (RGB565)" });
    await settled(page);
    assert.equal(await page.inputValue("#options"), "-f rgb565 --words --style each --resize 320x240");
    await page.setInputFiles("#pictures", [phonePhoto()]);
    assert.equal(await settled(page), "done", await page.textContent("#errors"));
    const expected = convertNatively([phonePhoto()], "-f rgb565 --words --style each --resize 320x240");
    assert.ok(withoutCreated((await download(page)).bytes).equals(withoutCreated(expected.bytes)));
    // The thumbnail is the module's, small; the browser decoded no picture.
    const thumbnail = await page.$eval("#picture-list canvas", (c) => [c.width, c.height]);
    assert.deepEqual(thumbnail, [48, 36]);
    assert.equal(await page.$$eval("img", (images) => images.length), 0);
    assert.match(await page.textContent("#picture-list"), /4000×3000, JPEG/);
    // The tasks that ran while a conversion was in the worker, from its
    // posting to its answer (showing the answer comes after): the page's
    // thread only waits there, however busy the machine is.
    const during = await page.evaluate(() => {
      const posted = performance.getEntriesByName("kestrin-convert-posted");
      const answered = performance.getEntriesByName("kestrin-convert-answered");
      const runs = posted.map((start) => [start.startTime,
        (answered.find((end) => end.startTime > start.startTime) || { startTime: Infinity }).startTime]);
      return window.longTasks.filter((task) => runs.some(([start, end]) =>
          task.startTime >= start && task.startTime + task.duration <= end)).map((task) => task.duration);
    });
    assert.ok((await page.evaluate(() => performance.getEntriesByName("kestrin-convert-answered").length)) > 0);
    const longest = Math.max(0, ...during);
    assert.ok(longest < 100, `a task of ${longest} ms on the page's thread`);

    // A change during a conversion supersedes it: its result is never shown.
    await watchOutput(page);
    await page.fill("#options", "-f rgb565 --words --style each --resize 1024x768 -n older");
    await page.fill("#options", "-f mono1 --style each --resize 64x48 -n newer");
    assert.equal(await settled(page), "done");
    const seen = await page.evaluate(() => window.seenOutputs);
    assert.ok(seen.some((text) => text.includes("newer_photo")));
    assert.ok(!seen.some((text) => text.includes("older")), "the superseded conversion was shown");

    // A slow one shows its progress and can be cancelled; the next one works.
    await page.evaluate(() => (window.seenOutputs = []));
    await page.fill("#options", "-b -f rgb888 --dither floyd-steinberg -f rgb565 --resize 4000x3000 --filter box");
    await page.waitForSelector("#progress:not([hidden])", { timeout: 20000 });
    assert.match(await page.textContent("#progress-text"), /Converting/);
    await page.click("#cancel");
    assert.equal(await settled(page), "error");
    assert.deepEqual(await page.$$eval("#errors li", (items) => items.map((i) => i.textContent)),
                     ["the conversion was cancelled"]);
    assert.deepEqual(await page.evaluate(() => window.seenOutputs.filter((t) => t)), []);
    assert.equal(await setOptions(page, "-f mono1 --resize 32x24"), "done");

    // An output over 100 MB is refused at once, naming the --resize that fits.
    assert.equal(await setOptions(page, "-f rgb888"), "error");
    assert.match(await page.textContent("#errors"), /over 100 MB.*--resize 320x240 fits the chosen display/);
    assert.deepEqual(page.errors, []);
  });

  test("starts from the display, speaks in words, says how to draw the file, and fits a phone", async () => {
    const page = await openPage(undefined, { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    // Every control: a name in words beside the option's, its help in sight.
    const controls = await page.$$eval("[data-option]", (items) => items.map((c) => ({
      long: c.dataset.option, label: c.labels[0].textContent,
      help: document.getElementById(c.id + "-help").textContent })));
    for (const { long, label, help } of controls) {
      assert.match(label.replace("--" + long, ""), /[A-Za-z]{3,}/, long);
      assert.ok(help.length > 5, long);
    }
    await page.setInputFiles("#pictures", [path("samples/kestrin-logo.bmp"), path("pictures/rgba.png")]);
    await page.selectOption("#display", { label: "128×64 OLED (0.96\", 1.3\")" });
    await page.selectOption("#preset", { label: "SSD1306 / SH1106 buffer (pages)" });
    assert.equal(await settled(page), "done");
    assert.equal(await page.inputValue("#options"), "-f mono1 --pages --style each --resize 128x64");
    // An edit the preset allows keeps it shown; the dither stays with another library.
    await page.selectOption("#option-dither", "atkinson");
    assert.equal(await settled(page), "done");
    assert.equal(await page.$eval("#preset", (s) => s.selectedOptions[0].textContent), "SSD1306 / SH1106 buffer (pages)");
    assert.match(await page.textContent("#usage"), /getBuffer\(\)/);
    await page.selectOption("#preset", { label: "LVGL 9 lv_image_set_src (C file)" });
    assert.equal(await settled(page), "done");
    assert.equal(await page.inputValue("#options"), "--lvgl 9 --resize 128x64 --dither atkinson");
    assert.match(await page.textContent("#usage"), /LV_IMAGE_DECLARE\(bitmaps_kestrin_logo\);|LV_IMAGE_DECLARE\(\w+\);/);
    // LVGL takes its layout from --cf: the project's own layout controls rest.
    assert.equal(await page.isDisabled("select#format"), true);
    assert.match(await page.textContent("#format-why"), /LVGL/);
    assert.equal(await page.isDisabled("#option-cf"), false);
    // Nothing scrolls sideways at a phone's width, and every control is in reach.
    const width = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    assert.ok(width[0] <= width[1], `the page is ${width[0]} px wide at ${width[1]}`);
    for (const box of await page.$$eval("select, input, button, a[href]", (items) => items
        .filter((e) => e.offsetParent !== null && e.type !== "file")
        .map((e) => { const r = e.getBoundingClientRect(); return { id: e.id, left: r.left, right: r.right, height: r.height }; }))) {
      assert.ok(box.left >= 0 && box.right <= 390, `#${box.id} reaches ${box.left}..${box.right}`);
      assert.ok(box.height >= 24, `#${box.id} is ${box.height} px high`);
    }
    if (screenshot) {
      await page.screenshot({ path: screenshot.replace(/(\.png)?$/, "-phone.png"), fullPage: true });
    }
    // Several pictures as LVGL .bin files: one file and one download each.
    await page.selectOption("#preset", { label: "LVGL 9 image from a drive (.bin)" });
    assert.equal(await settled(page), "done", await page.textContent("#errors"));
    const links = await page.$$eval("#download, #downloads a", (items) => items.map((a) => a.getAttribute("download")));
    assert.deepEqual(links, ["kestrin-logo.bin", "rgba.bin"]);
    for (const [i, name] of [[0, "samples/kestrin-logo.bmp"], [1, "pictures/rgba.png"]]) {
      const expected = convertNatively([path(name)], await page.inputValue("#options"));
      const [file] = await Promise.all([page.waitForEvent("download"),
                                        page.locator("#download, #downloads a").nth(i).click()]);
      assert.equal(file.suggestedFilename(), expected.name);
      assert.ok(readFileSync(await file.path()).equals(expected.bytes), name);
    }
    assert.match(await page.textContent("#usage"), /lv_image_set_src\(img, "S:kestrin-logo\.bin"\)/);
    // A size typed in stands for the display.
    await page.selectOption("#display", "other");
    await page.fill("#display-size", "96x48");
    await settled(page);
    assert.match(await page.inputValue("#options"), /--resize 96x48/);
    // An e-paper colour panel: its inks at the panel's size, the bytes the
    // program writes, and the call that sends them to the panel.
    await page.selectOption("#display", { label: "800×480 e-paper (7.5\")" });
    await page.selectOption("#preset", { label: "GxEPD2 7-colour panel (drawNative)" });
    assert.equal(await settled(page), "done", await page.textContent("#errors"));
    const panelOptions = await page.inputValue("#options");
    // The dither chosen earlier stays with the new library.
    assert.equal(panelOptions, "--panel acep7 --style each --resize 800x480 --dither atkinson");
    const panelFile = await download(page);
    const panelExpected = convertNatively([path("samples/kestrin-logo.bmp"), path("pictures/rgba.png")],
                                          panelOptions);
    assert.ok(withoutCreated(panelFile.bytes).equals(withoutCreated(panelExpected.bytes)));
    assert.match(await page.textContent("#usage"), /#include <GxEPD2_7C\.h>[^]*drawNative\(bitmaps\[0\], nullptr/);
    // The panel makes the format: the format control and LVGL's rest.
    assert.equal(await page.isDisabled("select#format"), true);
    assert.match(await page.textContent("#format-why"), /panel/);
    // Copy says that it copied.
    await page.selectOption("#preset", { label: "Adafruit GFX drawBitmap (mono1)" });
    await settled(page);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.click("#copy");
    await page.waitForFunction(() => document.querySelector("#copied").textContent !== "");
    assert.match(await page.textContent("#copied"), /^Copied [\d,]+ characters\.$/);
    assert.deepEqual(page.errors, []);
  });

  test("writes commands that the shell and CMake read as the page means them", async () => {
    const folder = mkdtempSync(join(tmpdir(), "kestrin-names-"));
    const names = ["my logo (v2).bmp", 'say "hi".bmp', "a;b $x.bmp", "it's.bmp"];
    for (const name of names) {
      copyFileSync(path("samples/kestrin-logo.bmp"), join(folder, name));
    }
    const page = await openPage();
    await page.setInputFiles("#pictures", names.map((n) => join(folder, n)));
    assert.equal(await setOptions(page, "-f mono1 --style each -n 'logo' --background '#FFFFFF'"), "done");
    const got = await download(page);
    // The terminal line, run by a POSIX shell, writes the same file.
    execFileSync("sh", ["-c", (await page.textContent("#command")).replace(/^kestrin-convert/, '"$K"') + " -q"],
                 { cwd: folder, env: { ...process.env, K: convert } });
    assert.ok(withoutCreated(readFileSync(join(folder, got.name))).equals(withoutCreated(got.bytes)));
    // The CMake call, read by cmake -P, gives the function these arguments.
    const script = join(folder, "call.cmake");
    const call = await page.textContent("#cmake");
    execFileSync("sh", ["-c", `cat > "$1"`, "sh", script], { input: `
function(kestrin_add_bitmap_header)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT" "INPUTS;OPTIONS")
  message("OUTPUT=\${arg_OUTPUT}")
  foreach(word IN LISTS arg_INPUTS)
    message("INPUT=\${word}")
  endforeach()
  foreach(word IN LISTS arg_OPTIONS)
    message("OPTION=\${word}")
  endforeach()
endfunction()
${call}
` });
    const said = spawnSync("cmake", ["-P", script]).stderr.toString().trim().split("\n");
    assert.deepEqual(said, ["OUTPUT=" + got.name, ...names.map((n) => "INPUT=" + n),
                            ...["-f", "mono1", "--style", "each", "-n", "logo", "--background", "#FFFFFF"]
                                .map((w) => "OPTION=" + w)], call);
    rmSync(folder, { recursive: true, force: true });
  });

  test("GxEPD2's drawBitmap on a white panel draws the preview's picture", async () => {
    const page = await openPage();
    await page.setInputFiles("#pictures", [path("pictures/rgba.png")]);
    await page.selectOption("#display", { label: "296×128 e-paper (2.9\")" });
    await page.selectOption("#preset", { label: "GxEPD2 drawBitmap (dithered)" });
    assert.equal(await settled(page), "done");
    const options = await page.inputValue("#options");
    const header = (await download(page)).bytes.toString("latin1");
    assert.match(await page.textContent("#usage"), /drawBitmap\(0, 0, bitmaps\[0\], bitmaps_width\[0\], bitmaps_height\[0\], GxEPD_BLACK\)/);
    // Adafruit GFX's drawBitmap, which GxEPD2 draws with: rows of whole
    // bytes, highest bit leftmost, a set bit in the colour given (black ink),
    // a clear one left as the white panel is.
    const width = Number(/X=(\d+)/.exec(header)[1]);
    const height = Number(/Y=(\d+)/.exec(header)[1]);
    const array = header.slice(header.indexOf("PROGMEM = {"), header.indexOf("};"));
    const bytes = (array.match(/0x[0-9A-F]{2}/g) || []).map((h) => parseInt(h, 16));
    const row = Math.ceil(width / 8);
    const drawn = [];
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        drawn.push(bytes[y * row + (x >> 3)] & (0x80 >> (x & 7)) ? 0 : 255);
      }
    }
    const shown = await page.$eval("#preview", (c) => {
      const scale = Number(c.dataset.scale);
      const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      const grey = [];
      for (let y = 0; y < c.height / scale; ++y) {
        for (let x = 0; x < c.width / scale; ++x) {
          grey.push(data[(y * scale * c.width + x * scale) * 4]);
        }
      }
      return grey;
    });
    assert.equal(shown.length, drawn.length);
    const differ = shown.findIndex((v, i) => v !== drawn[i]);
    assert.equal(differ, -1, `the panel shows another picture than the preview (${width}x${height}, ` +
                 `pixel ${differ}: ${shown[differ]} against ${drawn[differ]})`);
    // And that picture is the photo's, not its negative: the program's own
    // preview of the same pixels on a display that lights set bits.
    const folder = mkdtempSync(join(tmpdir(), "kestrin-ink-"));
    copyFileSync(path("pictures/rgba.png"), join(folder, "rgba.png"));
    execFileSync(convert, [...splitWords(options.replace(/--invert |--style each /g, "")), "-q", "-b", "-o", "x.dat",
                           "--preview", "lit.png", "rgba.png"], { cwd: folder });
    const lit = execFileSync("/usr/bin/python3", ["-c",
      "import sys; from PIL import Image; print(' '.join(str(v) for v in Image.open(sys.argv[1]).convert('L').getdata()))",
      join(folder, "lit.png")]).toString().trim().split(" ").map(Number);
    assert.ok(lit.every((v, i) => v === drawn[i]), "the panel shows the negative");
    rmSync(folder, { recursive: true, force: true });
  });
});

function splitWords(line) {
  return line.split(" ").filter((w) => w);
}
