// Writes the inline Markdown test's reference (tests/Store/fixtures/cjk-emphasis.json): each
// sentence of sentences.txt as micromark renders it with GFM and the CJK-friendly emphasis and
// strikethrough rules. Only sentences that render as one paragraph are kept, since the test
// compares inline marks. Run through reference.sh.
import { readFileSync } from "node:fs";
import { micromark } from "micromark";
import { gfm, gfmHtml } from "micromark-extension-gfm";
import { cjkFriendlyExtension } from "micromark-extension-cjk-friendly";
import { gfmStrikethroughCjkFriendly } from "micromark-extension-cjk-friendly-gfm-strikethrough";

const render = (text) =>
  micromark(text, { extensions: [gfm(), cjkFriendlyExtension(), gfmStrikethroughCjkFriendly()], htmlExtensions: [gfmHtml()] });
const sentences = readFileSync(new URL("sentences.txt", import.meta.url), "utf8").split("\n").filter((line) => line.length > 0);
const cases = [];
for (const markdown of sentences) {
  const html = render(markdown);
  const inner = /^<p>([\s\S]*)<\/p>$/.exec(html);
  if (inner && !inner[1].includes("<p>")) cases.push({ markdown, html: inner[1] });
  else process.stderr.write(`not one paragraph, left out: ${markdown}\n`);
}
process.stdout.write(JSON.stringify(cases, null, 1) + "\n");
