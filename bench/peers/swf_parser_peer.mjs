// Times the npm packages swf-parser (every tag) and avm1-parser (every action record
// of DoAction, DoInitAction and button actions) over the files named on the command
// line, read beforehand, in one process. Prints one JSON line with the medians of the
// repeats, in wall-clock and processor time.
// Usage: node swf_parser_peer.mjs REPEATS FILE...
import { readFileSync } from "node:fs";
import { parseSwf } from "swf-parser";
import { Avm1Parser } from "avm1-parser";

const [repeatsArgument, ...paths] = process.argv.slice(2);
const repeats = Number(repeatsArgument);
const files = paths.map((path) => new Uint8Array(readFileSync(path)));

function readActions(bytes) {
  const parser = new Avm1Parser(bytes);
  let count = 0;
  for (;;) {
    const action = parser.readNext();
    count++;
    if (action.action === 0 /* End */ || parser.getBytePos() >= bytes.length) return count;
  }
}

function visitTags(tags) {
  let actions = 0;
  for (const tag of tags) {
    if (tag.tags) actions += visitTags(tag.tags);
    if (tag.actions instanceof Uint8Array) actions += readActions(tag.actions);
    else if (Array.isArray(tag.actions))
      for (const condition of tag.actions) if (condition.actions) actions += readActions(condition.actions);
  }
  return actions;
}

function parseAll() {
  let tags = 0, actions = 0, failures = 0;
  for (const bytes of files) {
    try {
      const movie = parseSwf(bytes);
      tags += movie.tags.length;
      actions += visitTags(movie.tags);
    } catch {
      failures++;
    }
  }
  return { tags, actions, failures };
}

const times = [], cpuTimes = [];
let counts;
for (let i = 0; i < repeats; i++) {
  const begin = process.hrtime.bigint();
  const cpuBegin = process.cpuUsage();
  counts = parseAll();
  const cpu = process.cpuUsage(cpuBegin);
  cpuTimes.push((cpu.user + cpu.system) / 1000);
  times.push(Number(process.hrtime.bigint() - begin) / 1e6);
}
const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
console.log(JSON.stringify({ peer: "swf-parser", files: files.length, median_ms: median(times),
                             median_cpu_ms: median(cpuTimes), ...counts }));
