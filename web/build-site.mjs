// Puts the page together in SITE: index.html with its files, and
// kestrin-convert.html, the same page in one file with every file inlined,
// which works opened from disk.
// Usage: node build-site.mjs PAGE_DIR MODULE_JS SITE
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pageDir, moduleJs, site] = process.argv.slice(2);
mkdirSync(site, { recursive: true });
const files = { "style.css": join(pageDir, "style.css"), "app.js": join(pageDir, "app.js"),
                "worker.js": join(pageDir, "worker.js"), "kestrin-module.js": moduleJs };
for (const [name, path] of Object.entries(files)) {
  copyFileSync(path, join(site, name));
}
const text = (name) => readFileSync(files[name], "utf8");
// A script's text must not end its own element early.
const inScript = (source) => source.replace(/<\/(script)/gi, "<\\/$1");
const script = (name) => "<script>\n" + inScript(text(name)) + "\n</script>";
// The displays and libraries, which app.js and the tests read, in the page
// itself: a page opened from disk may fetch nothing.
const tables = JSON.stringify(JSON.parse(readFileSync(join(pageDir, "tables.json"), "utf8")));
const html = readFileSync(join(pageDir, "index.html"), "utf8").replace(
    "<!-- tables.json -->", () => '<script type="application/json" id="page-tables">' + inScript(tables) + "</script>");
writeFileSync(join(site, "index.html"), html);
let single = html.replace(/<link rel="stylesheet" href="([^"]+)">/g,
                          (_, name) => "<style>\n" + text(name) + "\n</style>");
// Before app.js, the worker's text, which the page makes into a worker of
// its own: the module's, then worker.js's.
const workerSource = '<script type="text/x-kestrin-worker" id="worker-source">\n' +
    inScript(text("kestrin-module.js") + "\n" + text("worker.js")) + "\n</script>\n";
single = single.replace(/<script src="([^"]+)"><\/script>/g,
                        (_, name) => (name === "app.js" ? workerSource : "") + script(name));
if (/(src|href)="(?!#|data:)[^"]*"/.test(single.replace(/<script[^>]*>[\s\S]*?<\/script>/g, ""))) {
  throw new Error("kestrin-convert.html would still load a file");
}
writeFileSync(join(site, "kestrin-convert.html"), single);
