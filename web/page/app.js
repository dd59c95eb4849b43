// The page's side of kestrin-convert: it keeps the pictures and the options,
// runs the program compiled into the module over them, and shows what the run
// wrote. Every byte of the output, every refusal and every preview pixel comes
// from that run; this file only moves them between the module and the page.
"use strict";

(function () {
  const PROGRAM = "kestrin-convert";
  const WORK = "/work";
  const PREVIEW_NAME = ".kestrin-page-preview.png";
  const MOST_OUTPUT_BYTES = 100 * 1024 * 1024;
  const STORAGE_KEY = "kestrin-convert.options";
  // Options that have no meaning without files on disk; refused like unknown ones.
  const REFUSED = new Set(["output", "preview", "preview-scale", "files-from", "help", "version",
                           "list-options", "dry-run"]);
  // Accepted, but the page always keeps going and shows no log.
  const HIDDEN = new Set(["keep-going", "quiet"]);
  // One per row of the README's table of display libraries.
  const PRESETS = [
    ["", "By hand"],
    ["-f mono1 --style each", "Adafruit GFX drawBitmap (mono1)"],
    ["-f mono1 --bit-order lsb --style each", "Adafruit GFX drawXBitmap"],
    ["-f rgb565 --words --style each", "Adafruit GFX drawRGBBitmap / TFT_eSPI pushImage (RGB565)"],
    ["-f alpha1 --style each -n mask", "drawRGBBitmap / pushMaskedImage: the mask"],
    ["-f mono1 --style xbm", "u8g2 drawXBM"],
    ["-f mono1 --pages --style each", "SSD1306 / SH1106 buffer (pages)"],
    ["-f grey2 --background FFFFFF --dither floyd-steinberg", "e-paper, 4 greys"],
    ["-f mono1 --style each --dither atkinson", "GxEPD2 drawBitmap (dithered)"],
    ["--style c", "plain C (stdint.h)"],
    ["-b", "raw file (.dat)"],
    ["-f file --style each", "TJpg_Decoder: the JPEG file itself"],
    ["--lvgl 9", "LVGL 9 lv_image_set_src (C file)"],
    ["--lvgl 9 -b", "LVGL 9 image from a drive (.bin)"],
    ["--lvgl 8", "LVGL 8 lv_img_set_src (C file)"],
  ];

  const $ = (id) => document.getElementById(id);
  const result = $("result");
  const optionsField = $("options");

  let module = null;
  let table = [];
  let pictures = []; // {name, bytes, url, details, error}
  let selected = 0;
  let generation = 0;
  let downloadUrl = null;
  let lastOutputName = "";

  // --- the module -----------------------------------------------------------

  async function loadModule() {
    // The program's own streams go to files (see kestrin_web_run).
    module = await createKestrinModule({ print: () => {}, printErr: (line) => console.warn(line) });
    module.FS.mkdir(WORK);
  }

  // One run of the program over the files in WORK; its exit status and lines.
  function runProgram(args) {
    const all = [PROGRAM].concat(args);
    const pointers = all.map((text) => {
      const size = module.lengthBytesUTF8(text) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(text, pointer, size);
      return pointer;
    });
    const argv = module._malloc(4 * (all.length + 1));
    pointers.forEach((pointer, i) => module.HEAP32[(argv >> 2) + i] = pointer);
    module.HEAP32[(argv >> 2) + all.length] = 0;
    module.FS.chdir(WORK);
    let status;
    try {
      status = module._kestrin_web_run(all.length, argv);
    } finally {
      pointers.forEach((pointer) => module._free(pointer));
      module._free(argv);
    }
    const lines = (name) => {
      const text = module.FS.readFile(name, { encoding: "utf8" });
      return text ? text.replace(/\n$/, "").split("\n") : [];
    };
    return { status, out: lines("/tmp/kestrin-stdout"), err: lines("/tmp/kestrin-stderr"),
             report: JSON.parse(module.UTF8ToString(module._kestrin_web_report())) };
  }

  // The program gives its files the mode that the umask leaves, which
  // emscripten's stub makes none at all.
  function readWorkFile(name) {
    module.FS.chmod(WORK + "/" + name, 0o644);
    return module.FS.readFile(WORK + "/" + name);
  }

  function clearWork() {
    for (const name of module.FS.readdir(WORK)) {
      if (name !== "." && name !== "..") {
        module.FS.unlink(WORK + "/" + name);
      }
    }
  }

  // --- options --------------------------------------------------------------

  // The arguments of a line as a POSIX shell splits them: quotes and
  // backslashes, no expansions.
  function splitArguments(line) {
    const words = [];
    let word = null;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (c === "'" || c === '"') {
        const end = line.indexOf(c, i + 1);
        if (end < 0) {
          throw new Error("a quote " + c + " is not closed");
        }
        word = (word || "") + line.slice(i + 1, end).replace(c === '"' ? /\\(["\\$`])/g : /$^/, "$1");
        i = end;
      } else if (c === "\\" && i + 1 < line.length) {
        word = (word || "") + line[++i];
      } else if (/\s/.test(c)) {
        if (word !== null) {
          words.push(word);
        }
        word = null;
      } else {
        word = (word || "") + c;
      }
    }
    if (word !== null) {
      words.push(word);
    }
    return words;
  }

  function shellQuoted(word) {
    return /^[A-Za-z0-9_.,:=+\/@%-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
  }

  // The option a long name stands for, as getopt_long takes it: the exact
  // name or an unambiguous beginning.
  function longOption(name) {
    const exact = table.find((entry) => entry.long === name);
    if (exact) {
      return exact;
    }
    const matches = table.filter((entry) => entry.long.startsWith(name));
    return matches.length === 1 ? matches[0] : null;
  }

  // The options of `words` in order, [{entry, value}], and the first word the
  // page refuses (an option without meaning here, or a file name).
  function readOptions(words) {
    const given = [];
    for (let i = 0; i < words.length; ++i) {
      const word = words[i];
      if (word === "--" || word === "-" || !word.startsWith("-")) {
        const name = word === "--" ? words[i + 1] : word;
        if (name === undefined) {
          break;
        }
        return { given, refusal: "'" + name + "': the pictures are the ones in the page, not FILE arguments" };
      }
      if (word.startsWith("--")) {
        const equals = word.indexOf("=");
        const name = word.slice(2, equals < 0 ? undefined : equals);
        const entry = longOption(name);
        if (!entry) {
          continue; // the program's own message names it
        }
        if (REFUSED.has(entry.long)) {
          return { given, refusal: "unknown option '--" + name + "'" };
        }
        let value = null;
        if (entry.argument) {
          value = equals >= 0 ? word.slice(equals + 1) : words[++i];
        }
        given.push({ entry, value });
        continue;
      }
      for (let k = 1; k < word.length; ++k) {
        const entry = table.find((e) => e.short === word[k]);
        if (!entry) {
          break;
        }
        if (REFUSED.has(entry.long)) {
          return { given, refusal: "unknown option '-" + word[k] + "'" };
        }
        if (entry.argument) {
          given.push({ entry, value: k + 1 < word.length ? word.slice(k + 1) : words[++i] });
          break;
        }
        given.push({ entry, value: null });
      }
    }
    return { given, refusal: null };
  }

  // A flag that stands for another option's value, or that only turns
  // another flag back off (--header), goes by the options' line alone.
  function shown(entry) {
    return !REFUSED.has(entry.long) && !HIDDEN.has(entry.long) && !entry.sameAs && !entry.undoes;
  }

  // --- controls built from the table ------------------------------------------

  function controlId(entry) {
    return entry.long === "format" ? "format" : "option-" + entry.long;
  }

  function buildControls() {
    const holder = $("controls");
    const groups = new Map();
    for (const entry of table.filter(shown)) {
      if (!groups.has(entry.group)) {
        const fieldset = document.createElement("fieldset");
        const legend = document.createElement("legend");
        legend.textContent = entry.group;
        fieldset.append(legend);
        groups.set(entry.group, fieldset);
        holder.append(fieldset);
      }
      const row = document.createElement("div");
      row.className = "control";
      const label = document.createElement("label");
      const id = controlId(entry);
      label.htmlFor = id;
      label.textContent = "--" + entry.long;
      label.title = entry.help;
      let control;
      if (!entry.argument) {
        control = document.createElement("input");
        control.type = "checkbox";
      } else if (entry.choices.length) {
        control = document.createElement("select");
        const choices = entry.default ? entry.choices : [""].concat(entry.choices);
        for (const choice of choices) {
          const option = document.createElement("option");
          option.value = choice;
          option.textContent = choice === "" ? "none" : choice;
          control.append(option);
        }
        // A default that is not the first value named (--color-depth's 16).
        control.value = entry.default || "";
      } else {
        control = document.createElement("input");
        control.type = entry.kind === "number" ? "number" : "text";
        if (entry.kind === "number") {
          control.min = entry.min;
          control.max = entry.max;
        }
        control.placeholder = entry.default;
        control.spellcheck = false;
      }
      control.id = id;
      control.title = entry.help;
      control.dataset.option = entry.long;
      control.addEventListener(control.tagName === "SELECT" || control.type === "checkbox" ? "change" : "input",
                               () => { optionsField.value = optionsFromControls(); optionsChanged(); });
      row.append(label, control);
      groups.get(entry.group).append(row);
    }
  }

  function setControl(entry, value) {
    const control = $(controlId(entry));
    if (!control) {
      return;
    }
    if (control.type === "checkbox") {
      control.checked = value;
    } else if (value === null) {
      control.value = entry.choices.length ? (entry.default || "") : "";
    } else if (control.tagName !== "SELECT" || entry.choices.includes(value)) {
      control.value = value;
    }
  }

  // The line the controls stand for: the options that differ from their
  // defaults, in the order of --help.
  function optionsFromControls() {
    const words = [];
    for (const entry of table.filter(shown)) {
      const control = $(controlId(entry));
      const spelled = entry.short ? "-" + entry.short : "--" + entry.long;
      if (control.type === "checkbox") {
        if (control.checked) {
          words.push(spelled);
        }
      } else if (control.value !== "" && control.value !== entry.default) {
        words.push(spelled, shellQuoted(control.value));
      }
    }
    return words.join(" ");
  }

  // The controls set as the options' line says; what the line cannot say
  // back to the controls stays for the program to refuse.
  function controlsFromOptions(given) {
    for (const entry of table.filter(shown)) {
      setControl(entry, entry.argument ? null : false);
    }
    for (const { entry, value } of given) {
      const alias = entry.sameAs;
      if (alias) {
        const target = longOption(alias.long);
        target && setControl(target, alias.value);
      } else if (entry.undoes) {
        const undone = longOption(entry.undoes);
        undone && setControl(undone, false);
      } else {
        setControl(entry, entry.argument ? value : true);
      }
    }
  }

  // --- pictures -------------------------------------------------------------

  function uniqueName(name) {
    const taken = new Set(pictures.map((p) => p.name));
    if (!taken.has(name)) {
      return name;
    }
    const dot = name.lastIndexOf(".");
    const stem = dot > 0 ? name.slice(0, dot) : name;
    const extension = dot > 0 ? name.slice(dot) : "";
    for (let n = 2; ; ++n) {
      const candidate = stem + "-" + n + extension;
      if (!taken.has(candidate)) {
        return candidate;
      }
    }
  }

  async function addFiles(files) {
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const name = uniqueName(file.name);
      pictures.push({ name, bytes, url: URL.createObjectURL(new Blob([bytes], { type: file.type })),
                      details: "", error: "" });
    }
    renderPictures();
    optionsChanged();
  }

  function renderPictures() {
    const list = $("picture-list");
    list.replaceChildren();
    pictures.forEach((picture, index) => {
      const item = document.createElement("li");
      item.className = index === selected ? "selected" : "";
      const thumbnail = document.createElement("img");
      thumbnail.src = picture.url;
      thumbnail.alt = "";
      const info = document.createElement("div");
      info.className = "info";
      const name = document.createElement("div");
      name.textContent = picture.name;
      const details = document.createElement("div");
      details.className = "details";
      details.textContent = picture.details;
      const error = document.createElement("div");
      error.className = "error";
      error.textContent = picture.error;
      info.append(name, details, error);
      const button = (text, label, action, disabled) => {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = text;
        b.setAttribute("aria-label", label + " " + picture.name);
        b.disabled = !!disabled;
        b.addEventListener("click", () => { action(); renderPictures(); optionsChanged(); });
        return b;
      };
      const move = (to) => {
        const [moved] = pictures.splice(index, 1);
        pictures.splice(to, 0, moved);
        if (selected === index) {
          selected = to;
        } else if (selected === to) {
          selected = index;
        }
      };
      item.append(thumbnail, info,
          button("Preview", "Preview", () => { selected = index; }, index === selected),
          button("↑", "Move up", () => move(index - 1), index === 0),
          button("↓", "Move down", () => move(index + 1), index === pictures.length - 1),
          button("Remove", "Remove", () => {
            URL.revokeObjectURL(picture.url);
            pictures.splice(index, 1);
            if (selected >= pictures.length || selected > index) {
              selected = Math.max(0, selected - 1);
            }
          }));
      list.append(item);
    });
  }

  // --- a conversion ---------------------------------------------------------

  function optionsChanged() {
    const mine = ++generation;
    result.dataset.state = "busy";
    const preset = PRESETS.find(([options]) => options === optionsField.value.trim());
    $("preset").value = preset ? preset[0] : "";
    try {
      localStorage.setItem(STORAGE_KEY, optionsField.value);
    } catch (e) {
      // storage may be off for pages opened from disk
    }
    // After the browser has shown the busy state.
    setTimeout(() => {
      if (mine === generation) {
        convert(mine).catch((error) => finish(mine, "error", [String(error && error.message || error)]));
      }
    }, 0);
  }

  function showErrors(lines) {
    const list = $("errors");
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement("li");
      item.textContent = line;
      return item;
    }));
  }

  function finish(mine, state, errors) {
    if (mine !== generation) {
      return;
    }
    if (errors) {
      showErrors(errors);
    }
    result.dataset.state = state;
  }

  function resetOutput() {
    $("output").textContent = "";
    $("summary").textContent = "";
    $("command").textContent = "";
    $("cmake").textContent = "";
    const download = $("download");
    if (downloadUrl) {
      URL.revokeObjectURL(downloadUrl);
      downloadUrl = null;
    }
    download.removeAttribute("href");
    download.setAttribute("download", "");
    const canvas = $("preview");
    canvas.width = 1;
    canvas.height = 1;
    $("preview-caption").textContent = "";
  }

  // The options as words and as the table reads them; null once the
  // refusal is shown.
  function readConversionOptions(mine) {
    $("options-error").textContent = "";
    let words;
    try {
      words = splitArguments(optionsField.value);
    } catch (error) {
      resetOutput();
      $("options-error").textContent = error.message;
      finish(mine, "error", [error.message]);
      return null;
    }
    const { given, refusal } = readOptions(words);
    if (refusal) {
      resetOutput();
      $("options-error").textContent = refusal;
      finish(mine, "error", [refusal]);
      return null;
    }
    return { words, given };
  }

  // The format the options end on: a preview shows pixels, which a file's
  // own bytes have none of.
  function wantsPreviewFor(given) {
    let format = table.find((e) => e.long === "format").default;
    for (const { entry, value } of given) {
      const alias = entry.sameAs;
      if (entry.long === "format") {
        format = value;
      } else if (alias && alias.long === "format") {
        format = alias.value;
      }
    }
    return format !== "file";
  }

  // One run over every picture, and the files it left beside them; null
  // once a module that stopped is shown.
  function runOverPictures(mine, words, names, wantsPreview) {
    const previewArgs = wantsPreview ? ["--preview", PREVIEW_NAME] : [];
    try {
      clearWork();
      pictures.forEach((p) => module.FS.writeFile(WORK + "/" + p.name, p.bytes));
      const run = runProgram(["-k"].concat(words, previewArgs, ["--"], names));
      const files = module.FS.readdir(WORK).filter((n) => n !== "." && n !== ".." && !names.includes(n) &&
                                                         n !== PREVIEW_NAME);
      return { run, files };
    } catch (error) {
      // The module stopped (a picture beyond what memory holds): the next
      // conversion gets a new one.
      module = null;
      resetOutput();
      finish(mine, "error", ["the conversion stopped: " + (error && error.message || error)]);
      return null;
    }
  }

  // What the run told of each picture: its size and kind, and why it was refused.
  function readReport(report) {
    for (const input of report) {
      const picture = pictures.find((p) => p.name === input.path);
      if (picture) {
        // A file's own bytes are no picture to describe.
        picture.details = input.kind && input.kind !== "file"
          ? input.width + "×" + input.height + ", " + input.kind : "";
      }
    }
    pictures.forEach((p) => {
      const refused = report.find((input) => input.path === p.name && !input.converted);
      p.error = refused ? refused.reason : "";
    });
  }

  // The output, its download, the summary, and the command and CMake call
  // that make it again.
  function showOutput(outputName, bytes, converted, words, given, names) {
    const binary = /\.(dat|bin)$/.test(outputName);
    $("output").textContent = binary ? "" : new TextDecoder().decode(bytes);
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: binary ? "application/octet-stream" : "text/plain" }));
    const download = $("download");
    download.href = downloadUrl;
    download.setAttribute("download", outputName);
    download.textContent = "Download " + outputName;
    lastOutputName = outputName;
    $("summary").textContent = outputName + ": " + bytes.length.toLocaleString("en") + " bytes, " +
        converted + " of " + pictures.length + " picture" + (pictures.length === 1 ? "" : "s") +
        " converted" + (binary ? "" : pictureSizes($("output").textContent));

    const quotedWords = words.map(shellQuoted);
    const quotedNames = names.map(shellQuoted);
    $("command").textContent = [PROGRAM].concat(quotedWords, ["-o", shellQuoted(outputName)], quotedNames).join(" ");
    $("cmake").textContent = /\.c$/.test(outputName)
        ? lvglImageCall(outputName, given, quotedNames)
        : "kestrin_add_bitmap_header(OUTPUT " + shellQuoted(outputName) + " INPUTS " +
          quotedNames.join(" ") + (quotedWords.length ? " OPTIONS " + quotedWords.join(" ") : "") + ")";
  }

  async function convert(mine) {
    const options = readConversionOptions(mine);
    if (!options) {
      return;
    }
    const { words, given } = options;
    if (!pictures.length) {
      resetOutput();
      $("summary").textContent = "No pictures yet.";
      return finish(mine, "idle", []);
    }
    if (!module) {
      await loadModule();
    }
    const names = pictures.map((p) => p.name);
    const wantsPreview = wantsPreviewFor(given);
    const ran = runOverPictures(mine, words, names, wantsPreview);
    if (!ran || mine !== generation) {
      return;
    }
    const { run, files } = ran;
    const strip = (line) => line.startsWith(PROGRAM + ": ") ? line.slice(PROGRAM.length + 2) : line;
    if (run.status === 64) {
      resetOutput();
      const message = strip(run.err[0] || "usage error");
      $("options-error").textContent = message;
      pictures.forEach((p) => p.error = "");
      renderPictures();
      return finish(mine, "error", [message]);
    }
    const errors = run.err.map(strip);
    readReport(run.report);
    renderPictures();

    resetOutput();
    const outputName = files.find((n) => !n.startsWith(".")) || "";
    const refused = new Set(pictures.filter((p) => p.error).map((p) => p.name));
    const converted = pictures.length - refused.size;
    if (!outputName || converted === 0 || run.status === 2) {
      $("summary").textContent = "Nothing converted.";
      return finish(mine, "error", errors.length ? errors : ["nothing converted"]);
    }
    const bytes = readWorkFile(outputName);
    if (bytes.length > MOST_OUTPUT_BYTES) {
      const message = outputName + ": the output is over 100 MB, too large for a page: " +
          "convert these pictures with kestrin-convert";
      $("summary").textContent = "Nothing converted.";
      return finish(mine, "error", errors.concat([message]));
    }
    showOutput(outputName, bytes, converted, words, given, names);
    await showPreview(mine, words, names, wantsPreview);
    finish(mine, "done", errors);
  }

  // An LVGL C file comes from kestrin_add_lvgl_image, which names the version,
  // the descriptor, the colour format and premultiplying itself; the rest go
  // as they stand.
  function lvglImageCall(outputName, given, quotedNames) {
    let version = "9";
    let name = outputName.slice(0, -2);
    let cf = null;
    let premultiply = false;
    const rest = [];
    for (const { entry, value } of given) {
      if (entry.long === "lvgl") {
        version = value;
      } else if (entry.long === "array-name") {
        name = value;
      } else if (entry.long === "cf") {
        cf = value;
      } else if (entry.long === "premultiply") {
        premultiply = true;
      } else if (!HIDDEN.has(entry.long)) {
        rest.push("--" + entry.long);
        if (value !== null) {
          rest.push(shellQuoted(value));
        }
      }
    }
    return "kestrin_add_lvgl_image(TARGET firmware NAME " + shellQuoted(name) + " SOURCES " +
        quotedNames.join(" ") + (version === "9" ? "" : " VERSION " + shellQuoted(version)) +
        (cf === null ? "" : " CF " + shellQuoted(cf)) + (premultiply ? " PREMULTIPLY" : "") +
        (rest.length ? " OPTIONS " + rest.join(" ") : "") + ")";
  }

  // Each bitmap's own bytes, counted in the header's text: the hexadecimal
  // digits between one BITMAP comment and the next.
  function pictureSizes(text) {
    const parts = text.split(/^\/\* BITMAP "/m).slice(1);
    const sizes = parts.map((part) => {
      const name = part.slice(0, part.indexOf('"'));
      const digits = (part.match(/\b0x[0-9A-Fa-f]+/g) || []).reduce((sum, hex) => sum + hex.length - 2, 0);
      return name + " " + (digits / 2).toLocaleString("en");
    });
    return sizes.length > 1 ? " (bytes of each: " + sizes.join(", ") + ")" : "";
  }

  async function showPreview(mine, words, names, wantsPreview) {
    const canvas = $("preview");
    const picture = pictures[selected];
    $("original").src = picture ? picture.url : "";
    if (!wantsPreview || !picture || picture.error) {
      $("preview-caption").textContent = picture && picture.error ? picture.name + " was refused" : "";
      return;
    }
    // With more pictures, the selected one alone, so that the preview shows
    // its pixels and no other's.
    if (names.length > 1 || !module.FS.analyzePath(WORK + "/" + PREVIEW_NAME).exists) {
      clearWork();
      module.FS.writeFile(WORK + "/" + picture.name, picture.bytes);
      runProgram(["-k"].concat(words, ["--preview", PREVIEW_NAME, "--", picture.name]));
    }
    if (!module.FS.analyzePath(WORK + "/" + PREVIEW_NAME).exists) {
      return;
    }
    const png = readWorkFile(PREVIEW_NAME);
    const image = await createImageBitmap(new Blob([png], { type: "image/png" }));
    if (mine !== generation) {
      return;
    }
    // Half the width when the original goes beside it.
    const share = $("show-original").checked ? 2 : 1;
    const room = Math.max(64, (canvas.parentElement.clientWidth - 20) / share - 16);
    const scale = Math.max(1, Math.min(16, Math.floor(room / image.width), Math.floor(480 / image.height)));
    canvas.width = image.width * scale;
    canvas.height = image.height * scale;
    canvas.dataset.scale = scale;
    // The original at the preview's height, to compare them side by side.
    $("original").style.height = canvas.height + "px";
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    image.close();
    $("preview-caption").textContent = picture.name + ": " + (image.width || canvas.width / scale) + "×" +
        canvas.height / scale + " pixels, shown ×" + scale;
  }

  // --- wiring ---------------------------------------------------------------

  function setUp() {
    table = JSON.parse(module.UTF8ToString(module._kestrin_web_options()));
    buildControls();
    const preset = $("preset");
    for (const [options, label] of PRESETS) {
      const option = document.createElement("option");
      option.value = options;
      option.textContent = label;
      preset.append(option);
    }
    preset.addEventListener("change", () => {
      optionsField.value = preset.value;
      controlsFromOptions(readOptions(splitArguments(preset.value)).given);
      optionsChanged();
    });
    optionsField.addEventListener("input", () => {
      try {
        controlsFromOptions(readOptions(splitArguments(optionsField.value)).given);
      } catch (error) {
        // an open quote: the conversion says so
      }
      optionsChanged();
    });
    $("pictures").addEventListener("change", (event) => {
      result.dataset.state = "busy";
      addFiles([...event.target.files]);
      event.target.value = "";
    });
    let depth = 0;
    document.addEventListener("dragenter", (event) => {
      event.preventDefault();
      ++depth;
      document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => {
      if (--depth <= 0) {
        depth = 0;
        document.body.classList.remove("dragging");
      }
    });
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      depth = 0;
      document.body.classList.remove("dragging");
      result.dataset.state = "busy";
      addFiles([...event.dataTransfer.files]);
    });
    $("show-original").addEventListener("change", (event) => {
      $("original").hidden = !event.target.checked;
      optionsChanged();
    });
    $("copy").addEventListener("click", async () => {
      try {
        await navigator.clipboard.writeText($("output").textContent);
      } catch (error) {
        // pages from disk may not reach the clipboard's API
        const selection = getSelection();
        selection.selectAllChildren($("output"));
        document.execCommand("copy");
        selection.removeAllRanges();
      }
    });
    let saved = null;
    try {
      saved = localStorage.getItem(STORAGE_KEY);
    } catch (e) {
      saved = null;
    }
    if (saved) {
      optionsField.value = saved;
      try {
        controlsFromOptions(readOptions(splitArguments(saved)).given);
      } catch (error) {
        // shown at the first conversion
      }
    }
    optionsChanged();
  }

  result.dataset.state = "busy";
  loadModule().then(setUp, (error) => {
    showErrors(["the converter could not start: " + error]);
    result.dataset.state = "error";
  });
})();
