// Movies and pages for the viewer's tests and its load-time measurement: runs the host,
// reads what a page holds, and builds large movies out of the tags of a real one.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// The host: VIZMORA names the program (and RUNNER, if set, the program that runs it,
// e.g. Wine); paths handed to it get PATH_PREFIX ("Z:" under Wine).
const host = {
  program: process.env.VIZMORA,
  runner: process.env.RUNNER || '',
  prefix: process.env.PATH_PREFIX || '',
};

function runHost(args, options = {}) {
  const command = host.runner ? [host.runner, host.program] : [host.program];
  return execFileSync(command[0], command.slice(1).concat(args), {
    maxBuffer: 1 << 30,
    stdio: ['ignore', 'pipe', 'pipe'],
    ...options,
  });
}

const hostPath = (file) => host.prefix + path.resolve(file);

// Movies that every run shows with a given plug-in (`--type T`), by path; the others
// go to the host's default one.
const movieTypes = new Map();
const showWith = (movie, type) => movieTypes.set(path.resolve(movie), type);
const typeArguments = (movie) => (movieTypes.has(path.resolve(movie)) ? ['--type', movieTypes.get(path.resolve(movie))] : []);

function writePage(movie, page, extra = []) {
  runHost(['--html', hostPath(movie), '-o', hostPath(page), ...typeArguments(movie), ...extra]);
  return page;
}

// The item objects of a --json run, without the closing notes and warnings.
function jsonItems(args) {
  return runHost(['--json', ...args]).toString('latin1').trim().split('\n').map((line) => JSON.parse(line))
    .filter((object) => 'depth' in object);
}

// The items of `vizmora --json --expand`.
const expandedItems = (movie) => jsonItems(['--expand', ...typeArguments(movie), hostPath(movie)]);

// The leaf that `vizmora --at` names: the last of the chain it prints.
const hostLeafAt = (movie, offset) => jsonItems(['--at', String(offset), ...typeArguments(movie), hostPath(movie)]).pop();

// The leaves that `vizmora --at` names for each offset, in one run. The host keeps what
// it opened for one offset open for the next, so this agrees with one run per offset
// only for movies whose decoders stay inside their tags.
function hostLeavesAt(movie, offsets) {
  const items = jsonItems([...offsets.flatMap((offset) => ['--at', String(offset)]), ...typeArguments(movie), hostPath(movie)]);
  const leaves = [];
  items.forEach((item, k) => {
    if (k + 1 === items.length || items[k + 1].depth === 0) leaves.push(item);
  });
  return leaves;
}

// What a page holds, read from its script elements as the page's own script reads them.
function pageData(html) {
  const element = (id) => {
    const match = new RegExp('<script type="[^"]+" id="' + id + '">([^<]*)</script>').exec(html);
    if (!match) throw new Error('no element ' + id);
    return match[1];
  };
  const info = JSON.parse(element('movie-info'));
  const bytes = Buffer.from(element('movie-bytes'), 'base64');
  const columns = Buffer.from(element('movie-items'), 'base64');
  const labelBytes = Buffer.from(element('movie-labels'), 'base64');
  const labels = [];
  for (let at = 0; at < labelBytes.length; at += 1 + labelBytes[at])
    labels.push(labelBytes.subarray(at + 1, at + 1 + labelBytes[at]).toString('latin1'));
  const n = info.items;
  const column = (k, i) => columns.readUInt32LE((k * n + i) * 4);
  const items = [];
  for (let i = 0; i < n; ++i) {
    items.push({
      depth: column(4, i) >>> 2,
      start: column(0, i),
      end: column(1, i),
      name: labels[column(2, i)],
      deferred: column(4, i) & 1,
      tagCode: column(3, i),
      opened: (column(4, i) & 2) !== 0,
      reserved: columns.length >= 24 * n ? column(5, i) : 0, // pages of five columns came before
    });
  }
  return { info, bytes, items, columnsLength: columns.length };
}

// ---- SWF movies made of a real movie's tags ----

// The top-level tags of an uncompressed movie: [{offset, length}] of whole records.
function topLevelTags(movie) {
  const rectBits = movie[8] >> 3;
  let at = 8 + Math.ceil((5 + 4 * rectBits) / 8) + 4;
  const header = movie.subarray(0, at);
  const tags = [];
  while (at + 2 <= movie.length) {
    const codeAndLength = movie.readUInt16LE(at);
    let length = codeAndLength & 63, size = 2;
    if (length === 63) {
      if (at + 6 > movie.length) break;
      length = movie.readUInt32LE(at + 2);
      size = 6;
    }
    if (at + size + length > movie.length) break;
    tags.push({ code: codeAndLength >> 6, record: movie.subarray(at, at + size + length) });
    at += size + length;
  }
  return { header, tags };
}

// A movie with the header of `movie` and its tags other than End, `copies` times over,
// then End; its length field holds its real length.
function repeatedMovie(movie, copies) {
  const { header, tags } = topLevelTags(movie);
  const records = tags.filter((tag) => tag.code !== 0).map((tag) => tag.record);
  const body = Buffer.concat(Array(copies).fill(Buffer.concat(records)));
  const out = Buffer.concat([header, body, Buffer.from([0, 0])]);
  out.writeUInt32LE(out.length, 4);
  return out;
}

module.exports = { host, runHost, hostPath, showWith, writePage, expandedItems, hostLeafAt, hostLeavesAt, pageData, topLevelTags, repeatedMovie, fs, path };
