// How long the viewer page takes to open in headless chromium, for trees of about ten
// thousand, a hundred thousand and a million items. A measurement, not a test:
//   VIZMORA=build/linux/bin/vizmora CORPUS=../shared/corpus OUT=build/load-time node tests/viewer/load_time.js
// Each movie is made of real tags: a compressed player's (few items, many bytes) and
// those of an ActionScript test movie (many small action records).
'use strict';
const { chromium } = require('playwright-core');
const { writePage, pageData, topLevelTags, fs, path } = require('./movies');

const corpus = process.env.CORPUS;
const out = process.env.OUT;
const player = fs.readFileSync(path.join(corpus, 'npm/mediaelement@4.2.16/build/mediaelement-flash-video-mdash.fws.swf'));
const actions = fs.readFileSync(path.join(corpus, 'ruffle/tests/tests/swfs/from_gnash/actionscript.all/Number-v6/test.swf'));

// The player's header, then each source's tags (End left out) the given number of times.
function movieOf(parts) {
  const records = [];
  for (const [movie, copies] of parts) {
    const tags = topLevelTags(movie).tags.filter((tag) => tag.code !== 0).map((tag) => tag.record);
    for (let k = 0; k < copies; ++k) records.push(...tags);
  }
  const result = Buffer.concat([topLevelTags(player).header, ...records, Buffer.from([0, 0])]);
  result.writeUInt32LE(result.length, 4);
  return result;
}

const sizes = [
  ['10 k', [[player, 7]]],
  ['100 k', [[player, 2], [actions, 2]]],
  ['1 M', [[player, 20], [actions, 20]]],
];

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  console.log('| items | movie | page | load (median of 3) | host writes page |');
  console.log('|---:|---:|---:|---:|---:|');
  for (const [name, parts] of sizes) {
    const movie = path.join(out, 'load-' + name.replace(' ', '') + '.swf');
    const page = path.join(out, 'load-' + name.replace(' ', '') + '.html');
    fs.writeFileSync(movie, movieOf(parts));
    const began = process.hrtime.bigint();
    writePage(movie, page);
    const hostMs = Number(process.hrtime.bigint() - began) / 1e6;
    const items = pageData(fs.readFileSync(page, 'latin1')).info.items;
    const loads = [];
    for (let run = 0; run < 3; ++run) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
      const tab = await context.newPage();
      await tab.goto('file://' + path.resolve(page));
      await tab.waitForSelector('body[data-ready="true"]', { timeout: 120000 });
      loads.push(await tab.evaluate(() => performance.getEntriesByName('viewer-ready')[0].startTime));
      await context.close();
    }
    loads.sort((a, b) => a - b);
    const mb = (file) => (fs.statSync(file).size / 1048576).toFixed(1) + ' MB';
    console.log(`| ${items} | ${mb(movie)} | ${mb(page)} | ${Math.round(loads[1])} ms | ${Math.round(hostMs)} ms |`);
  }
  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
