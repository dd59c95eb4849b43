// The page's side of kestrin-convert: it keeps the pictures and the options,
// hands them to the worker that runs the program compiled into the module,
// and shows what the run wrote. Every byte of the output, every refusal and
// every preview pixel comes from that run; this file only moves them between
// the worker and the page, and never waits for a run on the page's thread.
"use strict";

(function () {
  const PROGRAM = "kestrin-convert";
  const MOST_OUTPUT_BYTES = 100 * 1024 * 1024;
  const STORAGE_KEY = "kestrin-convert.options";
  // A run that goes on longer shows its progress and a Cancel button; a
  // change made after that ends it at once (a newer request wins).
  const SLOW_MS = 500;
  const THUMBNAIL_SIZE = 48;
  // Options that have no meaning without files on disk; refused like unknown ones.
  const REFUSED = new Set(["output", "preview", "preview-scale", "files-from", "help", "version",
                           "list-options", "dry-run"]);
  // Accepted, but the page always keeps going and shows no log.
  const HIDDEN = new Set(["keep-going", "quiet"]);
  // The options that make a file's layout: a preset sets them, and an edit
  // of one that the preset does not allow turns the preset back to "By hand".
  // They are the program's output, pixel and LVGL options (a new one there
  // joins them) and the background, less the output's name.
  const LAYOUT_GROUPS = new Set(["Output", "Pixels", "LVGL images"]);
  const LAYOUT = new Set(["background"]);
  // The displays and the display libraries, from tables.json (inlined into
  // the page as it is put together).
  const TABLES = JSON.parse(document.getElementById("page-tables").textContent);
  const DISPLAYS = TABLES.displays;
  const LIBRARIES = TABLES.libraries;

  const $ = (id) => document.getElementById(id);
  const result = $("result");
  const optionsField = $("options");

  let table = [];
  let pictures = []; // {name, bytes, details, error, width, height, thumbnail}
  let selected = 0;
  let generation = 0;
  let downloadUrls = [];
  let chosenLibrary = -1; // the preset last chosen, among those that match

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

  // A word for a POSIX shell: bare where nothing in it is special, else in
  // single quotes, each ' written as '\''.
  function shellQuoted(word) {
    return /^[A-Za-z0-9_.,:=+\/@%-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
  }

  // A word for CMake: bare where CMake reads it as it stands, else a quoted
  // argument, in which only \\, " and $ need escaping; a ; inside quotes
  // stays in the one argument (the functions read their arguments with
  // cmake_parse_arguments(PARSE_ARGV)).
  function cmakeQuoted(word) {
    return /^[A-Za-z0-9_.,:=+\/@%-]+$/.test(word) ? word : '"' + word.replace(/[\\"$]/g, "\\$&") + '"';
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
          // The program's own message names it ("did you mean"); what
          // follows may be its value, no file name.
          return { given, refusal: null, unknown: true };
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
          return { given, refusal: null, unknown: true };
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

  // --- the worker -------------------------------------------------------------

  // The worker's script: its own file beside the page, or, in the page of
  // one file, its text (the module's and worker.js's) from the page itself.
  function newWorker() {
    const inline = document.getElementById("worker-source");
    if (inline) {
      return new Worker(URL.createObjectURL(new Blob([inline.textContent], { type: "text/javascript" })));
    }
    return new Worker("worker.js");
  }

  let worker = null;
  let workerReady = false;
  let running = null; // the job the worker is on
  let pendingConversion = null; // only the newest waits
  const thumbnailJobs = [];
  let nextId = 1;

  function startWorker() {
    workerReady = false;
    worker = newWorker();
    worker.onmessage = (event) => answered(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      const job = running;
      running = null;
      job && job.done({ type: "stopped", message: event.message || "the converter stopped" });
    };
  }

  function restartWorker() {
    worker.terminate();
    const job = running;
    running = null;
    if (job && job.type === "thumbnail") {
      thumbnailJobs.unshift(job);
    }
    startWorker();
  }

  function answered(message) {
    if (message.type === "ready") {
      workerReady = true;
      if (!table.length) {
        setFormats(JSON.parse(message.formats));
        setUp(JSON.parse(message.options));
      }
      return pump();
    }
    if (message.type === "failed") {
      showErrors(["the converter could not start: " + message.message]);
      result.dataset.state = "error";
      return;
    }
    if (!running || message.id !== running.id) {
      return; // a job the page has given up
    }
    if (message.type === "progress") {
      return running.progress && running.progress(message.step);
    }
    const job = running;
    running = null;
    // What the page's thread did while the worker ran shows against these
    // marks in the browser's own performance timeline.
    performance.mark("kestrin-" + job.type + "-answered");
    job.done(message);
    pump();
  }

  function pump() {
    while (workerReady && !running) {
      let job = thumbnailJobs.shift();
      if (!job) {
        job = pendingConversion;
        pendingConversion = null;
      }
      if (!job) {
        return;
      }
      const message = job.build ? job.build() : job.message;
      if (!message) {
        continue; // answered without the worker
      }
      job.id = message.id = nextId++;
      job.started = performance.now();
      running = job;
      worker.postMessage(message);
      performance.mark("kestrin-" + job.type + "-posted");
    }
  }

  function queueConversion(job) {
    pendingConversion = job;
    if (running && running.type === "convert" && performance.now() - running.started > SLOW_MS) {
      restartWorker();
    }
    pump();
  }

  // --- controls built from the table ------------------------------------------

  function controlId(entry) {
    return entry.long === "format" ? "format" : "option-" + entry.long;
  }

  // The option in words: its row's label, or its name made into words.
  function labelOf(entry) {
    if (entry.label) {
      return entry.label;
    }
    const words = entry.long.replace(/-/g, " ");
    return words[0].toUpperCase() + words.slice(1);
  }

  // The help on one line, and what each value of a list stands for (the
  // help's lines "rgb888    3 bytes: ...", "indexN    N = 1, 2, 4 or 8 bits:
  // ...", each with the lines under it).
  function helpOf(entry) {
    const values = new Map();
    const lines = [];
    let last = null;
    for (const line of entry.help.split("\n")) {
      const item = /^(\S+)\s{2,}(.*)$/.exec(line);
      const pattern = item && new RegExp("^" + item[1].replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/N$/, "\\d+") + "$");
      const names = item ? entry.choices.filter((choice) => pattern.test(choice)) : [];
      if (names.length) {
        names.forEach((name) => values.set(name, item[2]));
        last = names;
      } else if (last) {
        last.forEach((name) => values.set(name, values.get(name) + " " + line.trim()));
      } else {
        lines.push(line.trim());
      }
    }
    const text = lines.join(" ").replace(/,? [A-Z]+ one of:$/, "");
    return { text, values };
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
      const { text, values } = helpOf(entry);
      label.htmlFor = id;
      const words = document.createElement("span");
      words.className = "words";
      words.textContent = labelOf(entry);
      const name = document.createElement("code");
      name.className = "name";
      name.textContent = "--" + entry.long;
      label.append(words, " ", name);
      const help = document.createElement("small");
      help.className = "help";
      help.id = id + "-help";
      help.textContent = text;
      const why = document.createElement("small");
      why.className = "why";
      why.id = id + "-why";
      let control;
      if (!entry.argument) {
        control = document.createElement("input");
        control.type = "checkbox";
      } else if (entry.choices.length && entry.kind !== "text") {
        control = document.createElement("select");
        const choices = entry.default ? entry.choices : [""].concat(entry.choices);
        for (const choice of choices) {
          const option = document.createElement("option");
          option.value = choice;
          option.textContent = choice === "" ? "none" : choice + (values.has(choice) ? " — " + values.get(choice) : "");
          control.append(option);
        }
        // A default that is not the first value named (--color-depth's 16).
        control.value = entry.default || "";
      } else if (entry.choices.length) {
        // Names a tool may offer, which the option's own rule checks.
        control = document.createElement("select");
        for (const choice of [""].concat(entry.choices)) {
          const option = document.createElement("option");
          option.value = choice;
          option.textContent = choice === "" ? "none" : choice;
          control.append(option);
        }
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
      control.dataset.option = entry.long;
      control.setAttribute("aria-describedby", help.id + " " + why.id);
      control.addEventListener(control.tagName === "SELECT" || control.type === "checkbox" ? "change" : "input",
                               () => { optionsField.value = optionsFromControls(); optionsChanged(); });
      const top = document.createElement("div");
      top.className = "top";
      top.append(label, control);
      row.append(top, help, why);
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
      control.value = entry.choices.length && entry.kind !== "text" ? (entry.default || "") : "";
    } else if (control.tagName !== "SELECT") {
      control.value = value;
    } else {
      const option = [...control.options].find((o) => o.value.toLowerCase() === String(value).toLowerCase());
      if (option) {
        control.value = option.value;
      }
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
    disableControls(given);
  }

  // What the options come to: long name -> value (true for a flag that is on).
  function finalValues(given) {
    const values = new Map();
    for (const { entry, value } of given) {
      if (entry.sameAs) {
        values.set(entry.sameAs.long, entry.sameAs.value);
      } else if (entry.undoes) {
        values.delete(entry.undoes);
      } else {
        values.set(entry.long, entry.argument ? value : true);
      }
    }
    return values;
  }

  // The output formats' traits, from the program (kestrin_web_formats).
  let FORMATS = [];
  // For each option that only some formats take: those formats and why the
  // others do not.
  let FORMATS_OF = {};

  function formatOf(values) {
    return String(values.get("panel") || values.get("format") || "rgb888").toLowerCase();
  }

  function setFormats(formats) {
    FORMATS = formats;
    const plain = (test) => formats.filter((f) => !f.panel && test(f)).map((f) => f.name);
    const listed = (names) => names.slice(0, -1).join(", ") + " and " + names[names.length - 1];
    const inverting = plain((f) => f.inverts);
    const paged = plain((f) => f.pages);
    const indexed = plain((f) => f.indexed);
    FORMATS_OF = {
      invert: [inverting, "only " + listed(inverting) + " have levels to flip"],
      "bit-order": [plain((f) => f.bitOrder), "only formats of fewer than 8 bits a pixel have an order of bits"],
      pages: [paged, "only " + listed(paged) + " go in pages"],
      palette: [indexed, "only the indexN formats have a palette"],
      "palette-colors": [indexed, "only the indexN formats (and LVGL 9's I1 to I8) take your colours"],
      threshold: [["mono1"], "only mono1 has a threshold"],
      dither: [formats.filter((f) => f.dithers).map((f) => f.name), "this format keeps every level: nothing to dither"],
    };
  }

  function leastBitsOf(format) {
    const traits = FORMATS.find((f) => f.name === format);
    return traits ? traits.bits : 8;
  }

  // Why a control has no effect with the output chosen, or "".
  function whyDisabled(long, values) {
    const lvgl = values.has("lvgl");
    const binary = values.get("binary") === true;
    const format = formatOf(values);
    if (lvgl && ["format", "panel", "style", "words", "invert", "bit-order", "pages", "palette",
                 "threshold"].includes(long)) {
      return "LVGL images take their layout from --cf";
    }
    if (!lvgl && ["cf", "premultiply", "stride-align", "compress", "color-depth"].includes(long)) {
      return "only for LVGL images (--lvgl)";
    }
    if (lvgl && ["premultiply", "stride-align", "compress", "palette-colors"].includes(long) &&
        values.get("lvgl") !== "9") {
      return "LVGL 9 only";
    }
    if (lvgl && long === "palette-colors" && !/^I\d$/i.test(String(values.get("cf") || ""))) {
      return "only LVGL 9's palette formats, I1 to I8";
    }
    if (long === "format" && values.has("panel")) {
      return "the panel gives the format";
    }
    if (long === "gamma-resize" && !values.has("resize")) {
      return "only with a size to fit (--resize)";
    }
    if (long === "color-depth" && (values.get("lvgl") !== "8" || !binary)) {
      return "LVGL 8 .bin files only";
    }
    if (binary && ["style", "words", "array-name"].includes(long) && !lvgl) {
      return "a raw file has no code";
    }
    if (lvgl && binary && long === "array-name") {
      return "a .bin file has no names";
    }
    if (long === "words" && (format !== "rgb565" || !["c", "each"].includes(String(values.get("style"))))) {
      return "only rgb565 with the c or each style";
    }
    if (long === "fit" && !/^\d+x\d+$/.test(String(values.get("resize") || ""))) {
      return "only with both sides of the size (WxH)";
    }
    if (FORMATS_OF[long] && !lvgl && !FORMATS_OF[long][0].includes(format)) {
      return FORMATS_OF[long][1];
    }
    if (format === "file" && !lvgl && ["dither", "resize", "fit", "filter", "background", "rotate", "flip",
                                       "frames", "threshold"].includes(long)) {
      return "the file's own bytes are not decoded";
    }
    return "";
  }

  function disableControls(given) {
    const values = finalValues(given);
    for (const entry of table.filter(shown)) {
      const control = $(controlId(entry));
      const why = whyDisabled(entry.long, values);
      control.disabled = why !== "";
      $(controlId(entry) + "-why").textContent = why ? "Not used: " + why + "." : "";
    }
  }

  // --- the display and the library ------------------------------------------

  function displaySize() {
    const chosen = $("display").value;
    if (chosen === "other") {
      const typed = $("display-size").value.trim().toLowerCase().replace("×", "x");
      return /^\d+x\d+$/.test(typed) ? typed : "";
    }
    return chosen === "" ? "" : DISPLAYS[Number(chosen)].size;
  }

  function displayKind() {
    const chosen = $("display").value;
    return chosen === "" || chosen === "other" ? "" : DISPLAYS[Number(chosen)].kind;
  }

  // The presets that make the options' file: each of its own options has the
  // value it gives, and every layout option that it does not name or allow is
  // left as it is by default.
  function libraryMatches(library, values) {
    const own = finalValues(readOptions(splitArguments(library.options)).given);
    for (const [long, value] of own) {
      if (String(values.get(long)).toLowerCase() !== String(value).toLowerCase()) {
        return false;
      }
    }
    for (const long of values.keys()) {
      if (LAYOUT.has(long) && !own.has(long) && !library.allows.includes(long)) {
        return false;
      }
    }
    return true;
  }

  function showLibrary(given) {
    const values = finalValues(given);
    const matching = LIBRARIES.map((library, i) => (libraryMatches(library, values) ? i : -1)).filter((i) => i >= 0);
    const shownLibrary = matching.includes(chosenLibrary) ? chosenLibrary : matching.length ? matching[0] : -1;
    $("preset").value = String(shownLibrary);
    showUsage();
  }

  // The options a library and the display make, keeping what the user chose
  // for the picture (its size, fit and dither among them). Without a
  // library, every option stays and only the size follows the display.
  function optionsFor(library, size) {
    let given = [];
    try {
      given = readOptions(splitArguments(optionsField.value)).given;
    } catch (error) {
      given = [];
    }
    const words = library ? splitArguments(library.options) : [];
    const own = library ? finalValues(readOptions(words).given) : new Map();
    const kept = [];
    let dither = null;
    let resize = null;
    for (const { entry, value } of given) {
      const long = entry.sameAs ? entry.sameAs.long : entry.long;
      if (long === "resize") {
        resize = value;
      } else if (long === "dither" && library) {
        dither = value;
      } else if (!library || (!LAYOUT.has(long) && !own.has(long) && long !== "array-name" && !HIDDEN.has(long))) {
        kept.push(entry.short ? "-" + entry.short : "--" + entry.long);
        if (value !== null) {
          kept.push(value);
        }
      }
    }
    if (size !== undefined) {
      resize = size || null;
    }
    if (library && library.dither && dither === null) {
      dither = library.dither;
    }
    const all = words.concat(kept);
    if (resize) {
      all.push("--resize", resize);
    }
    if (dither && !own.has("dither")) {
      all.push("--dither", dither);
    }
    return all.map(shellQuoted).join(" ");
  }

  function addOption(parent, value, label) {
    const option = document.createElement("option");
    option.value = value;
    option.textContent = label;
    parent.append(option);
  }

  function buildDisplayAndLibraries() {
    const display = $("display");
    addOption(display, "", "Keep each picture's size");
    DISPLAYS.forEach((d, i) => addOption(display, String(i), d.label));
    addOption(display, "other", "Another size…");
    fillLibraries();
    display.addEventListener("change", () => {
      $("display-size").hidden = display.value !== "other";
      $("display-size-label").hidden = display.value !== "other";
      fillLibraries();
      applyDisplay();
    });
    $("display-size").addEventListener("input", applyDisplay);
    $("preset").addEventListener("change", () => {
      chosenLibrary = Number($("preset").value);
      const library = LIBRARIES[chosenLibrary];
      optionsField.value = library ? optionsFor(library, displaySize() || undefined)
                                   : (displaySize() ? "--resize " + displaySize() : "");
      syncControls();
      optionsChanged();
    });
  }

  // The libraries that suit the display's kind first.
  function fillLibraries() {
    const preset = $("preset");
    const keep = preset.value;
    const kind = displayKind();
    preset.replaceChildren();
    addOption(preset, "-1", "By hand");
    const suits = LIBRARIES.map((library, i) => [library, i]).filter(([library]) => !kind || library.kinds.includes(kind));
    const others = LIBRARIES.map((library, i) => [library, i]).filter(([library]) => kind && !library.kinds.includes(kind));
    const group = (label, rows) => {
      if (!rows.length) {
        return;
      }
      let parent = preset;
      if (kind) {
        parent = document.createElement("optgroup");
        parent.label = label;
        preset.append(parent);
      }
      rows.forEach(([library, i]) => addOption(parent, String(i), library.label));
    };
    group("For this display", suits);
    group("Others", others);
    preset.value = keep || "-1";
  }

  function applyDisplay() {
    const size = displaySize();
    if ($("display").value === "other" && !size) {
      return; // a size half typed
    }
    optionsField.value = optionsFor(null, size);
    syncControls();
    optionsChanged();
  }

  function syncControls() {
    try {
      controlsFromOptions(readOptions(splitArguments(optionsField.value)).given);
    } catch (error) {
      // an open quote: the conversion says so
    }
  }

  // The lines that draw the file with the library shown.
  function showUsage() {
    const library = LIBRARIES[Number($("preset").value)];
    const usage = $("usage");
    if (!library || !library.usage || !usageNames.file) {
      usage.textContent = "";
      $("usage-heading").hidden = true;
      return;
    }
    $("usage-heading").hidden = false;
    usage.textContent = fillUsage(library.usage, usageNames);
  }

  let usageNames = {};
  function fillUsage(text, names) {
    return text.replace(/\{(file|name|descriptor)\}/g, (_, key) => names[key] || "");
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

  // What the program made of a picture: its size and kind, or why it refused it.
  function describe(picture, input) {
    // A file's own bytes are no picture to describe.
    picture.details = input.kind && input.kind !== "file" ? input.width + "×" + input.height + ", " + input.kind : "";
    if (input.kind && input.kind !== "file") {
      picture.width = input.width;
      picture.height = input.height;
    }
  }

  async function addFiles(files) {
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const picture = { name: uniqueName(file.name), bytes, details: "", error: "", width: 0, height: 0,
                        thumbnail: null, measured: false };
      pictures.push(picture);
      // Its thumbnail from the module's own decoding, small: the browser
      // never decodes the picture itself.
      thumbnailJobs.push({
        type: "thumbnail",
        message: { type: "thumbnail", name: picture.name, bytes, width: THUMBNAIL_SIZE, height: THUMBNAIL_SIZE },
        done: (answer) => {
          picture.measured = true;
          if (answer.type === "thumbnail") {
            picture.thumbnail = answer.thumbnail;
            const input = answer.report && answer.report[0];
            if (input) {
              describe(picture, input);
              picture.error = input.converted ? "" : input.reason;
            }
          }
          renderPictures();
        },
      });
    }
    renderPictures();
    optionsChanged();
    pump();
  }

  function drawRgba(canvas, image) {
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(image.rgba.buffer, image.rgba.byteOffset,
                                                                             image.rgba.byteLength),
                                                       image.width, image.height), 0, 0);
  }

  function renderPictures() {
    const list = $("picture-list");
    list.replaceChildren();
    pictures.forEach((picture, index) => {
      const item = document.createElement("li");
      item.className = index === selected ? "selected" : "";
      const thumbnail = document.createElement("canvas");
      thumbnail.className = "thumbnail";
      thumbnail.setAttribute("aria-hidden", "true");
      if (picture.thumbnail) {
        drawRgba(thumbnail, picture.thumbnail);
      } else {
        thumbnail.width = thumbnail.height = 1;
      }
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
      const buttons = document.createElement("div");
      buttons.className = "buttons";
      buttons.append(
          button("Preview", "Preview", () => { selected = index; }, index === selected),
          button("↑", "Move up", () => move(index - 1), index === 0),
          button("↓", "Move down", () => move(index + 1), index === pictures.length - 1),
          button("Remove", "Remove", () => {
            pictures.splice(index, 1);
            if (selected >= pictures.length || selected > index) {
              selected = Math.max(0, selected - 1);
            }
          }));
      item.append(thumbnail, info, buttons);
      list.append(item);
    });
  }

  // --- a conversion ---------------------------------------------------------

  function optionsChanged() {
    const mine = ++generation;
    result.dataset.state = "busy";
    let given = [];
    try {
      given = readOptions(splitArguments(optionsField.value)).given;
    } catch (error) {
      given = [];
    }
    showLibrary(given);
    disableControls(given);
    try {
      localStorage.setItem(STORAGE_KEY, optionsField.value);
    } catch (e) {
      // storage may be off for pages opened from disk
    }
    convert(mine);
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
    hideProgress();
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
    // A download that a click has started reads its blob after the click
    // returns: a URL revoked at once (the next change comes right after the
    // click) can leave the browser nothing to save.
    const old = downloadUrls;
    setTimeout(() => old.forEach((url) => URL.revokeObjectURL(url)), 60000);
    downloadUrls = [];
    const download = $("download");
    download.removeAttribute("href");
    download.setAttribute("download", "");
    download.textContent = "Download";
    $("downloads").replaceChildren();
    const canvas = $("preview");
    canvas.width = 1;
    canvas.height = 1;
    $("original").width = $("original").height = 1;
    $("preview-caption").textContent = "";
    usageNames = {};
    showUsage();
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
    return formatOf(finalValues(given)) !== "file";
  }


  // The least the output can be from the pictures' sizes: its bytes, or
  // in a header at least five characters ("0xAB,") a byte.
  function leastOutputBytes(values) {
    const resize = /^(\d*)x(\d*)$/.exec(String(values.get("resize") || ""));
    // Bits a pixel at the least, for the output's size before any run.
    const bits = values.has("lvgl") ? 1 : leastBitsOf(formatOf(values));
    const text = values.get("binary") === true ? 1 : 5;
    let total = 0;
    for (const p of pictures) {
      if (!p.width || formatOf(values) === "file") {
        continue;
      }
      let w = p.width;
      let h = p.height;
      if (resize) {
        const rw = Number(resize[1]);
        const rh = Number(resize[2]);
        w = rw || Math.max(1, Math.round(p.width * rh / p.height));
        h = rh || Math.max(1, Math.round(p.height * rw / p.width));
      }
      total += Math.floor(w * h * bits / 8) * text;
    }
    return total;
  }

  // The --resize that fits: the display's, or else the largest of the list
  // that brings the output under the limit.
  function tooLarge(subject) {
    const size = displaySize();
    const fits = size ? "--resize " + size + " fits the chosen display"
                      : "choose the display above, or add --resize with its size (for example --resize 320x240)";
    return subject + " is over 100 MB, too large for a page: " + fits + "; kestrin-convert takes any size";
  }

  // Several pictures make one file each when the file holds one picture
  // (an LVGL .bin): one run for each, as kestrin-convert would be run.
  function eachAloneFor(values) {
    return values.has("lvgl") && values.get("binary") === true && pictures.length > 1;
  }

  function convert(mine) {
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
    const values = finalValues(given);
    const wantsPreview = wantsPreviewFor(given);
    const eachAlone = eachAloneFor(values);
    const picture = pictures[selected];
    changedAt = performance.now();
    progressStep = "converting";
    queueConversion({
      type: "convert",
      mine,
      // Made when the worker takes it, once the pictures' sizes are known.
      build: () => {
        if (mine !== generation) {
          return null;
        }
        if (leastOutputBytes(values) > MOST_OUTPUT_BYTES) {
          resetOutput();
          $("summary").textContent = "Nothing converted.";
          finish(mine, "error", [tooLarge("the output")]);
          return null;
        }
        return { type: "convert", words, pictures: pictures.map((p) => ({ name: p.name, bytes: p.bytes })),
                 selected: picture ? picture.name : "", wantsPreview, eachAlone,
                 original: $("show-original").checked };
      },
      progress: (step) => showProgress(mine, step),
      done: (answer) => showAnswer(mine, answer, { words, given, eachAlone }),
    });
    showProgress(mine, null);
  }

  let progressStep = "";
  let changedAt = 0;
  // After half a second from the change: what the worker is at, and for
  // how long, with the Cancel button.
  function showProgress(mine, step) {
    if (mine !== generation || result.dataset.state !== "busy") {
      return;
    }
    if (step) {
      progressStep = step;
    }
    clearTimeout(showProgress.timer);
    const waited = performance.now() - changedAt;
    if (waited < SLOW_MS) {
      showProgress.timer = setTimeout(() => showProgress(mine, null), SLOW_MS - waited);
      return;
    }
    const ours = running && running.type === "convert" && running.mine === mine;
    $("progress-text").textContent = "Converting (" + (ours ? progressStep : "reading the pictures") + ", " +
        (waited / 1000).toFixed(0) + " s)…";
    $("progress").hidden = false;
    showProgress.timer = setTimeout(() => showProgress(mine, null), 1000);
  }

  function hideProgress() {
    clearTimeout(showProgress.timer);
    $("progress").hidden = true;
  }

  function cancel() {
    if (running && running.type === "convert") {
      restartWorker();
    }
    pendingConversion = null;
    const mine = ++generation;
    resetOutput();
    $("summary").textContent = "Cancelled: nothing converted.";
    finish(mine, "error", ["the conversion was cancelled"]);
    pump();
  }

  const strip = (line) => (line.startsWith(PROGRAM + ": ") ? line.slice(PROGRAM.length + 2) : line);

  async function showAnswer(mine, answer, { words, given, eachAlone }) {
    if (mine !== generation) {
      return;
    }
    if (answer.type === "stopped") {
      resetOutput();
      return finish(mine, "error", ["the conversion stopped: " + answer.message]);
    }
    const usage = answer.runs.find((run) => run.status === 64);
    if (usage) {
      resetOutput();
      const message = strip(usage.err[0] || "usage error");
      $("options-error").textContent = message;
      pictures.forEach((p) => (p.error = ""));
      renderPictures();
      return finish(mine, "error", [message]);
    }
    const errors = [].concat(...answer.runs.map((run) => run.err.map(strip)));
    const report = [].concat(...answer.runs.map((run) => run.report));
    for (const input of report) {
      const picture = pictures.find((p) => p.name === input.path);
      if (picture) {
        describe(picture, input);
        picture.error = input.converted ? "" : input.reason;
      }
    }
    renderPictures();
    resetOutput();
    const converted = pictures.filter((p) => !p.error).length;
    const outputs = answer.outputs;
    if (!outputs.length || converted === 0 || answer.runs.some((run) => run.status === 2)) {
      $("summary").textContent = "Nothing converted.";
      return finish(mine, "error", errors.length ? errors : ["nothing converted"]);
    }
    const large = outputs.find((o) => o.bytes.length > MOST_OUTPUT_BYTES);
    if (large) {
      $("summary").textContent = "Nothing converted.";
      return finish(mine, "error", errors.concat([tooLarge(large.name)]));
    }
    showOutput(outputs, converted, words, given, eachAlone);
    await showPreview(mine, answer);
    finish(mine, "done", errors);
  }

  // The output, its downloads, the summary, and the command and CMake call
  // that make it again.
  function showOutput(outputs, converted, words, given, eachAlone) {
    const first = outputs[0];
    const binary = /\.(dat|bin)$/.test(first.name);
    $("output").textContent = binary ? "" : new TextDecoder().decode(first.bytes);
    // Every file goes as bytes: typed text/plain, chromium dropped the first
    // click's download of an LVGL 8 C file after a .bin one, every time.
    const link = (a, output) => {
      const url = URL.createObjectURL(new Blob([output.bytes], { type: "application/octet-stream" }));
      downloadUrls.push(url);
      a.href = url;
      a.setAttribute("download", output.name);
      a.textContent = "Download " + output.name;
    };
    link($("download"), first);
    for (const output of outputs.slice(1)) {
      const item = document.createElement("li");
      const a = document.createElement("a");
      link(a, output);
      item.append(a);
      $("downloads").append(item);
    }
    const bytes = outputs.reduce((sum, o) => sum + o.bytes.length, 0);
    $("summary").textContent = outputs.map((o) => o.name).join(", ") + ": " + bytes.toLocaleString("en") + " bytes, " +
        converted + " of " + pictures.length + " picture" + (pictures.length === 1 ? "" : "s") +
        " converted" + (binary ? "" : pictureSizes($("output").textContent));

    const groups = eachAlone ? pictures.filter((p) => !p.error).map((p) => [p.name]) : [pictures.map((p) => p.name)];
    const commands = [];
    const calls = [];
    groups.forEach((names, i) => {
      const output = outputs[i] || first;
      commands.push([PROGRAM].concat(words.map(shellQuoted), ["-o", shellQuoted(output.name)], names.map(shellQuoted))
                        .join(" "));
      calls.push(/\.c$/.test(output.name)
          ? lvglImageCall(output.name, given, names.map(cmakeQuoted))
          : "kestrin_add_bitmap_header(OUTPUT " + cmakeQuoted(output.name) + " INPUTS " +
            names.map(cmakeQuoted).join(" ") + (words.length ? " OPTIONS " + words.map(cmakeQuoted).join(" ") : "") + ")");
    });
    $("command").textContent = commands.join("\n");
    $("cmake").textContent = calls.join("\n");
    const descriptor = /\bconst lv_(?:image|img)_dsc_t (\w+) =/.exec($("output").textContent);
    const values = finalValues(given);
    usageNames = { file: first.name, name: String(values.get("array-name") || "bitmaps"),
                   descriptor: descriptor ? descriptor[1] : "" };
    showUsage();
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
          rest.push(cmakeQuoted(value));
        }
      }
    }
    return "kestrin_add_lvgl_image(TARGET firmware NAME " + cmakeQuoted(name) + " SOURCES " +
        quotedNames.join(" ") + (version === "9" ? "" : " VERSION " + cmakeQuoted(version)) +
        (cf === null ? "" : " CF " + cmakeQuoted(cf)) + (premultiply ? " PREMULTIPLY" : "") +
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

  async function showPreview(mine, answer) {
    const canvas = $("preview");
    const picture = pictures[selected];
    const original = $("original");
    if (answer.original) {
      drawRgba(original, answer.original);
    }
    if (!answer.preview || !picture || picture.error) {
      $("preview-caption").textContent = picture && picture.error ? picture.name + " was refused" : "";
      return;
    }
    // The preview is the display's pixels, at most the display's size.
    const image = await createImageBitmap(new Blob([answer.preview], { type: "image/png" }));
    if (mine !== generation) {
      image.close();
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
    original.style.height = canvas.height + "px";
    original.style.width = "auto";
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    // An ink panel (set bits drawn black on white) shows the levels that a
    // lit display shows the other way round.
    const library = LIBRARIES[Number($("preset").value)];
    const ink = library && library.ink;
    if (ink) {
      context.globalCompositeOperation = "difference";
      context.fillStyle = "#ffffff";
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.globalCompositeOperation = "source-over";
    }
    canvas.dataset.panel = ink ? "ink" : "lit";
    image.close();
    $("preview-caption").textContent = picture.name + ": " + canvas.width / scale + "×" + canvas.height / scale +
        " pixels, shown ×" + scale + (ink ? ", as the e-paper panel shows them (set bits in black ink)" : "");
  }

  // --- wiring ---------------------------------------------------------------

  function setUp(options) {
    table = options;
    for (const entry of table) {
      if (LAYOUT_GROUPS.has(entry.group) && entry.long !== "output" && entry.long !== "array-name") {
        LAYOUT.add(entry.long);
      }
    }
    buildControls();
    buildDisplayAndLibraries();
    optionsField.addEventListener("input", () => {
      syncControls();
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
    $("cancel").addEventListener("click", cancel);
    $("copy").addEventListener("click", async () => {
      const text = $("output").textContent;
      let copied = true;
      try {
        await navigator.clipboard.writeText(text);
      } catch (error) {
        // pages from disk may not reach the clipboard's API
        const selection = getSelection();
        selection.selectAllChildren($("output"));
        copied = document.execCommand("copy");
        selection.removeAllRanges();
      }
      $("copied").textContent = !text ? "Nothing to copy: a binary file is downloaded, not copied."
          : copied ? "Copied " + text.length.toLocaleString("en") + " characters." : "The browser did not let the page copy.";
      clearTimeout($("copied").timer);
      $("copied").timer = setTimeout(() => ($("copied").textContent = ""), 4000);
    });
    let saved = null;
    try {
      saved = localStorage.getItem(STORAGE_KEY);
    } catch (e) {
      saved = null;
    }
    if (saved) {
      optionsField.value = saved;
    }
    syncControls();
    optionsChanged();
  }

  result.dataset.state = "busy";
  startWorker();
})();
