// Puts the page together in SITE: index.html with its files, and
// kestrin-convert.html, the same page in one file with every file inlined,
// which works opened from disk.
// Usage: node build-site.mjs PAGE_DIR MODULE_JS SITE
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pageDir, moduleJs, site] = process.argv.slice(2);
mkdirSync(site, { recursive: true });
const files = { "style.css": join(pageDir, "style.css"), "app.js": join(pageDir, "app.js"),
                "kestrin-module.js": moduleJs };
for (const [name, path] of Object.entries(files)) {
  copyFileSync(path, join(site, name));
}
const html = readFileSync(join(pageDir, "index.html"), "utf8");
writeFileSync(join(site, "index.html"), html);

const text = (name) => readFileSync(files[name], "utf8");
// A script's text must not end its own element early.
const script = (name) => "<script>\n" + text(name).replace(/<\/(script)/gi, "<\\/$1") + "\n</script>";
let single = html.replace(/<link rel="stylesheet" href="([^"]+)">/g,
                          (_, name) => "<style>\n" + text(name) + "\n</style>");
single = single.replace(/<script src="([^"]+)"><\/script>/g, (_, name) => script(name));
if (/(src|href)="(?!#)[^"]*"/.test(single.replace(/<script>[\s\S]*?<\/script>/g, ""))) {
  throw new Error("kestrin-convert.html would still load a file");
}
writeFileSync(join(site, "kestrin-convert.html"), single);
