// How long the viewer page takes to open in headless chromium, for trees of about ten
// thousand, a hundred thousand and a million items. A measurement, not a test:
//   VIZMORA=build/linux/bin/vizmora CORPUS=../shared/corpus OUT=build/load-time node tests/viewer/load_time.js
// Each movie is made of real tags: a compressed player's (setup tags and DoABC, whose
// bytecode the default plug-in opens to the instruction) and those of an ActionScript
// test movie (many small action records).
'use strict';
const { chromium } = require('playwright-core');
const { writePage, pageData, topLevelTags, fs, path } = require('./movies');

const corpus = process.env.CORPUS;
const out = process.env.OUT;
const player = fs.readFileSync(path.join(corpus, 'npm/mediaelement@4.2.16/build/mediaelement-flash-video-mdash.fws.swf'));
const actions = fs.readFileSync(path.join(corpus, 'ruffle/tests/tests/swfs/from_gnash/actionscript.all/Number-v6/test.swf'));

// The tags of a movie, End left out.
const tagsOf = (movie) => topLevelTags(movie).tags.filter((tag) => tag.code !== 0);
const playerTags = tagsOf(player);
const actionTags = tagsOf(actions);
// The complete plug-in opens every DoABC tag of the player (607 019 items in all); its
// first ten tags are the setup tags and two DoABC (about 8 800 items). The test movie
// is 50 442 items, 48 744 of them in its one large DoAction.
const playerOpening = playerTags.slice(0, 10);
const smallActionTags = actionTags.filter((tag) => tag.record.length < 10000);

// The player's header, then each list of tags the given number of times.
function movieOf(parts) {
  const records = [];
  for (const [tags, copies] of parts) for (let k = 0; k < copies; ++k) records.push(...tags.map((tag) => tag.record));
  const result = Buffer.concat([topLevelTags(player).header, ...records, Buffer.from([0, 0])]);
  result.writeUInt32LE(result.length, 4);
  return result;
}

const sizes = [
  ['10 k', [[playerOpening, 1], [smallActionTags, 1]]],
  ['100 k', [[playerOpening, 1], [actionTags, 2]]],
  ['1 M', [[playerTags, 1], [actionTags, 8]]],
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
    const mb = (file) => {
      const size = fs.statSync(file).size;
      return size < 1048576 ? Math.round(size / 1024) + ' KB' : (size / 1048576).toFixed(1) + ' MB';
    };
    console.log(`| ${items} | ${mb(movie)} | ${mb(page)} | ${Math.round(loads[1])} ms | ${Math.round(hostMs)} ms |`);
  }
  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
