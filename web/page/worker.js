// The page's converter, off the page's thread: kestrin-convert compiled into
// the module, run over the pictures each request brings. The page posts a
// request and gets one answer with its id; a long run cannot stop to read a
// newer request, so the page supersedes one by dropping its answer, or by
// ending this worker. Every byte it answers with comes from the program's
// own runs.
"use strict";

const PROGRAM = "kestrin-convert";
const WORK = "/work";
const PREVIEW_NAME = ".kestrin-page-preview.png";
// The original beside the preview, at most this size: as large as the page
// shows it, never the picture's own size.
const ORIGINAL_BOX = 480;

if (typeof createKestrinModule === "undefined") {
  importScripts("kestrin-module.js");
}

let module = null;

async function loadModule() {
  // The program's own streams go to files (see kestrin_web_run).
  module = await createKestrinModule({ print: () => {}, printErr: () => {} });
  module.FS.mkdir(WORK);
}

function withArguments(words, call) {
  const pointers = words.map((text) => {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    return pointer;
  });
  const argv = module._malloc(4 * (words.length + 1));
  pointers.forEach((pointer, i) => (module.HEAP32[(argv >> 2) + i] = pointer));
  module.HEAP32[(argv >> 2) + words.length] = 0;
  try {
    return call(argv, pointers);
  } finally {
    pointers.forEach((pointer) => module._free(pointer));
    module._free(argv);
  }
}

// One run of the program over the files in WORK; its exit status and lines.
function runProgram(args) {
  const all = [PROGRAM].concat(args);
  module.FS.chdir(WORK);
  const status = withArguments(all, (argv) => module._kestrin_web_run(all.length, argv));
  const lines = (name) => {
    const text = module.FS.readFile(name, { encoding: "utf8" });
    return text ? text.replace(/\n$/, "").split("\n") : [];
  };
  return { status, err: lines("/tmp/kestrin-stderr"),
           report: JSON.parse(module.UTF8ToString(module._kestrin_web_report())) };
}

// The program gives its files the mode that the umask leaves, which
// emscripten's stub makes none at all.
function readWorkFile(name) {
  module.FS.chmod(WORK + "/" + name, 0o644);
  return module.FS.readFile(WORK + "/" + name);
}

function exists(name) {
  return module.FS.analyzePath(WORK + "/" + name).exists;
}

function clearWork() {
  for (const name of module.FS.readdir(WORK)) {
    if (name !== "." && name !== "..") {
      module.FS.unlink(WORK + "/" + name);
    }
  }
}

function putPictures(pictures) {
  clearWork();
  for (const picture of pictures) {
    module.FS.writeFile(WORK + "/" + picture.name, picture.bytes);
  }
}

// The picture fitted into width x height by the module's own decoding, as
// RGBA; null for a picture the program refuses.
function thumbnailOf(name, width, height) {
  module.FS.chdir(WORK);
  const pointer = withArguments([name], (argv, pointers) =>
    module._kestrin_web_thumbnail(pointers[0], width, height));
  if (!pointer) {
    return null;
  }
  const w = module.HEAP32[pointer >> 2];
  const h = module.HEAP32[(pointer >> 2) + 1];
  return { width: w, height: h, rgba: module.HEAPU8.slice(pointer + 8, pointer + 8 + w * h * 4) };
}

function outputsOf(names) {
  return module.FS.readdir(WORK).filter((n) => n !== "." && n !== ".." && !names.includes(n) &&
                                               n !== PREVIEW_NAME && !n.startsWith("."));
}

// A conversion: one run over every picture (or, for outputs that hold one
// picture, one run for each), the files it wrote, the preview of the
// selected picture and the original beside it.
function convert(request, progress) {
  const { words, pictures, selected, wantsPreview, eachAlone } = request;
  const names = pictures.map((p) => p.name);
  const previewArgs = wantsPreview ? ["--preview", PREVIEW_NAME] : [];
  const answer = { runs: [], outputs: [], preview: null, original: null };
  const groups = eachAlone ? pictures.map((p) => [p]) : [pictures];
  groups.forEach((group, i) => {
    progress(groups.length > 1 ? "picture " + (i + 1) + " of " + groups.length : "converting");
    putPictures(group);
    const groupNames = group.map((p) => p.name);
    const run = runProgram(["-k"].concat(words, previewArgs, ["--"], groupNames));
    answer.runs.push(run);
    if (run.status === 64) {
      return;
    }
    for (const name of outputsOf(groupNames)) {
      answer.outputs.push({ name, bytes: readWorkFile(name) });
    }
    if (group.length === 1 && group[0].name === selected && exists(PREVIEW_NAME)) {
      answer.preview = readWorkFile(PREVIEW_NAME);
    }
  });
  const picture = pictures.find((p) => p.name === selected);
  if (answer.runs.some((run) => run.status === 64) || !picture) {
    return answer;
  }
  // With more pictures in one run, the selected one alone, so that the
  // preview shows its pixels and no other's.
  if (wantsPreview && !answer.preview) {
    progress("the preview");
    putPictures([picture]);
    runProgram(["-k"].concat(words, ["--preview", PREVIEW_NAME, "--", picture.name]));
    if (exists(PREVIEW_NAME)) {
      answer.preview = readWorkFile(PREVIEW_NAME);
    }
  }
  if (request.original) {
    progress("the original");
    putPictures([picture]);
    answer.original = thumbnailOf(picture.name, ORIGINAL_BOX, ORIGINAL_BOX);
  }
  clearWork();
  return answer;
}

function thumbnail(request) {
  putPictures([request]);
  const result = thumbnailOf(request.name, request.width, request.height);
  const report = JSON.parse(module.UTF8ToString(module._kestrin_web_report()));
  clearWork();
  return { thumbnail: result, report };
}

let ready = loadModule().then(() => {
  postMessage({ type: "ready", options: module.UTF8ToString(module._kestrin_web_options()),
                formats: module.UTF8ToString(module._kestrin_web_formats()) });
}, (error) => postMessage({ type: "failed", message: String(error && error.message || error) }));

onmessage = async (event) => {
  await ready;
  const request = event.data;
  const progress = (step) => postMessage({ type: "progress", id: request.id, step });
  let answer;
  try {
    answer = request.type === "thumbnail" ? thumbnail(request) : convert(request, progress);
  } catch (error) {
    // The module stopped (a picture beyond what memory holds): the next
    // request gets a new one.
    module = null;
    postMessage({ type: "stopped", id: request.id, message: String(error && error.message || error) });
    ready = loadModule();
    return;
  }
  const transfer = [];
  for (const part of [answer.thumbnail, answer.original]) {
    if (part) {
      transfer.push(part.rgba.buffer);
    }
  }
  for (const output of answer.outputs || []) {
    transfer.push(output.bytes.buffer);
  }
  if (answer.preview) {
    transfer.push(answer.preview.buffer);
  }
  postMessage({ type: request.type, id: request.id, ...answer }, transfer);
};
