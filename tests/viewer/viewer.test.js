// The viewer page as a person uses it, in Debian's chromium driven by playwright-core.
// Environment: VIZMORA (the host), CORPUS (the shared corpus), OUT (a scratch
// directory); RUNNER and PATH_PREFIX when the host runs under Wine.
'use strict';
const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const { chromium } = require('playwright-core');
const { writePage, expandedItems, hostLeafAt, hostLeavesAt, pageData, repeatedMovie, fs, path } = require('./movies');

const corpus = process.env.CORPUS;
const out = process.env.OUT;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const movies = {
  // A compressed player (CWS), shown inflated.
  player: path.join(corpus, 'npm/mediaelement@4.2.16/build/mediaelement-flash-video-mdash.swf'),
  sprites: path.join(corpus, 'edge/edge_nested_sprites_depth3_v6.swf'),
  shapes: path.join(corpus, 'freehep/fh_shapes_v7_550x400.swf'),
  // Several megabytes, more rows of bytes than a browser can give an element's height:
  // the player's tags ten times over.
  large: path.join(out, 'large.swf'),
};

// A compressed movie's uncompressed twin beside it in the corpus.
const inflatedTwin = (movie) => movie.replace(/\.swf$/, '.fws.swf');

let browser;
const pages = {};

before(async () => {
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(movies.large, repeatedMovie(fs.readFileSync(inflatedTwin(movies.player)), 10));
  for (const [name, movie] of Object.entries(movies)) pages[name] = writePage(movie, path.join(out, name + '.html'));
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
});

// Opens a page and fails on any script error or any request that leaves the file.
async function open(name, hash = '') {
  const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('request', (request) => {
    if (!request.url().startsWith('file://')) problems.push('request ' + request.url());
  });
  await page.goto('file://' + path.resolve(pages[name]) + hash);
  await page.waitForSelector('body[data-ready="true"]');
  page.problems = problems;
  return page;
}

async function close(page) {
  assert.deepEqual(page.problems, []);
  await page.context().close();
}

const selectedItem = (page) => page.locator('[role="treeitem"][aria-selected="true"]');

// The selected item's label and range as the tree row shows them.
async function selectedLabelAndRange(page) {
  const row = selectedItem(page);
  await assert.doesNotReject(row.waitFor());
  return [await row.locator('.label').textContent(), await row.locator('.range').textContent()];
}

const hexRange = (item) =>
  '[' + [item.start, item.end].map((v) => v.toString(16).toUpperCase().padStart(8, '0')).join('..') + ']';

async function selectedOffsets(page) {
  return page.$$eval('[role="gridcell"][aria-selected="true"]', (cells) => cells.map((c) => Number(c.dataset.offset)));
}

async function renderedOffsets(page) {
  return page.$$eval('[role="gridcell"]', (cells) => cells.map((c) => Number(c.dataset.offset)));
}

describe('the page holds the tree that --json --expand prints', () => {
  for (const name of ['player', 'sprites', 'shapes', 'large']) {
    test(name, () => {
      const data = pageData(fs.readFileSync(pages[name], 'latin1'));
      const expected = expandedItems(movies[name]);
      assert.equal(data.items.length, expected.length);
      for (let i = 0; i < expected.length; ++i) {
        const { opened, ...item } = data.items[i];
        assert.deepEqual(item, { ...expected[i], deferred: expected[i].deferred ? 1 : 0 }, 'item ' + i);
        assert.equal(opened, expected[i].deferred === 1, 'item ' + i + ' opened');
      }
      const shown = name === 'player' ? inflatedTwin(movies[name]) : movies[name];
      assert.ok(fs.readFileSync(shown).equals(data.bytes));
      assert.equal(data.info.unopened, 0);
      assert.equal(data.info.file, path.basename(movies[name]));
    });
  }
});

describe('selecting', () => {
  test('clicking an item marks exactly its range', async () => {
    const page = await open('sprites');
    await page.getByRole('treeitem', { name: /^Tags/ }).dblclick();
    const cases = [
      ['Header', 0x00, 0x14],
      ['tagDefineSprite', 0x1a, 0x4a],
    ];
    for (const [label, start, end] of cases) {
      await page.getByRole('treeitem', { name: new RegExp('^' + label) }).first().click();
      const rendered = await renderedOffsets(page);
      const wanted = rendered.filter((offset) => offset >= start && offset <= end);
      assert.equal(wanted.length, end - start + 1, label + ' is in view');
      assert.deepEqual(await selectedOffsets(page), wanted, label);
    }
    await close(page);
  });

  test('an item far down a large movie is scrolled into view with its range marked', async () => {
    const page = await open('large');
    const data = pageData(fs.readFileSync(pages.large, 'latin1'));
    const last = data.items.filter((item) => item.name === 'tagShowFrame').pop();
    await page.getByLabel('Search labels').fill('tagShowFrame');
    await page.getByRole('button', { name: 'Previous match' }).click();
    assert.deepEqual(await selectedLabelAndRange(page), ['tagShowFrame', hexRange(last)]);
    const offsets = [];
    for (let offset = last.start; offset <= last.end; ++offset) offsets.push(offset);
    assert.deepEqual(await selectedOffsets(page), offsets);
    // Only the rows in view are in the document.
    assert.ok((await renderedOffsets(page)).length <= 16 * 60);
    assert.ok((await page.getByRole('treeitem').count()) <= 60);
    await close(page);
  });

  // Offsets in sprites nested three deep, in a byte of eight bit fields, in the header's
  // rectangle, in a shape's styles that run past their tag, and in a large movie.
  const offsetCases = [
    ['sprites', [0x09, 0x17, 0x1c, 0x2e, 0x2f, 0x33, 0x35, 0x3a, 0x4e]],
    ['shapes', [0x46, 0x47, 0x50, 0x1d0, 0x1e0, 0x240]],
    ['player', [0x100, 0x4000, 900000]],
    ['large', [4500000, 9000000]],
  ];

  test('clicking a byte selects the item that --at names', async () => {
    for (const [name, offsets] of offsetCases) {
      const page = await open(name);
      for (const offset of offsets) {
        // Go to the row first, then click the byte itself.
        await page.getByLabel('Go to offset').fill(String(offset - (offset % 16)));
        await page.getByLabel('Go to offset').press('Enter');
        await page.locator(`[role="gridcell"][data-offset="${offset}"]`).click();
        const leaf = hostLeafAt(movies[name], offset);
        assert.deepEqual(await selectedLabelAndRange(page), [leaf.name, hexRange(leaf)], name + ' @ ' + offset);
        const marked = await selectedOffsets(page);
        assert.ok(marked.includes(offset), 'the clicked byte is in the marked range');
      }
      await close(page);
    }
  });

  // Every byte, through the go-to box. Movies whose decoders run past their tags get
  // one host run per offset, since the host keeps open what it opened for an offset;
  // the larger of them every sixteenth byte.
  test('every byte selects the leaf that --at names', async () => {
    const movies = [
      ['freehep/fh_buttons_v3.swf', 'one run'], ['freehep/fh_fonts_v6.swf', 'one run'],
      ['freehep/fh_morph_v7.swf', 'one run'], ['freehep/fh_actions_v4.swf', 'one run'],
      ['edge/edge_nested_sprites_depth3_v6.swf', 'one run'], ['freehep/fh_shapes_v7_550x400.swf', 'a run each', 16],
      ['edge/edge_doaction_framing_v5.swf', 'a run each'], ['edge/edge_tag_past_eof_v6.swf', 'a run each'],
      ['edge/edge_trailing_after_end_v7.swf', 'a run each'],
    ];
    for (const [file, runs, every = 1] of movies) {
      const name = path.basename(file, '.swf');
      const movie = path.join(corpus, file);
      pages[name] = writePage(movie, path.join(out, name + '.html'));
      const offsets = [...Array(fs.statSync(movie).size).keys()].filter((offset) => offset % every === 0);
      const leaves = runs === 'one run' ? hostLeavesAt(movie, offsets) : offsets.map((offset) => hostLeafAt(movie, offset));
      const expected = leaves.map((leaf) => leaf.name + ' ' + hexRange(leaf));
      const page = await open(name);
      const shown = await page.evaluate((offsets) => {
        const input = document.getElementById('goto-input'), form = document.getElementById('goto-form');
        const found = [];
        for (const offset of offsets) {
          input.value = String(offset);
          form.requestSubmit();
          const row = document.querySelector('[role="treeitem"][aria-selected="true"]');
          found.push(row.querySelector('.label').textContent + ' ' + row.querySelector('.range').textContent);
        }
        return found;
      }, offsets);
      assert.deepEqual(shown, expected, file);
      await close(page);
    }
  });

  test('#at= selects the item that --at names, in decimal or 0x hex', async () => {
    for (const [name, offsets] of offsetCases) {
      for (const [k, offset] of offsets.entries()) {
        const written = k % 2 ? '0x' + offset.toString(16) : String(offset);
        const page = await open(name, '#at=' + written);
        const leaf = hostLeafAt(movies[name], offset);
        assert.deepEqual(await selectedLabelAndRange(page), [leaf.name, hexRange(leaf)], name + ' #at=' + written);
        assert.equal(await page.locator('[role="gridcell"].cursor').getAttribute('data-offset'), String(offset));
        await close(page);
      }
    }
  });

  test('the breadcrumb names the selected item and its ancestors', async () => {
    const page = await open('sprites', '#at=0x2f');
    const crumbs = await page.locator('#breadcrumb button').allTextContents();
    assert.deepEqual(crumbs, ['Whole File', 'Tags', 'tagDefineSprite', 'TagData', 'Tags in sprite', 'tagDefineSprite',
      'TagData', 'Tags in sprite', 'tagDefineSprite', 'TagData', 'Tags in sprite', 'tagPlaceObject2', 'TagData', 'Depth']);
    await page.locator('#breadcrumb button', { hasText: 'tagPlaceObject2' }).click();
    assert.deepEqual(await selectedLabelAndRange(page), ['tagPlaceObject2', '[0000002C..00000033]']);
    await close(page);
  });

  test('an offset past the end or not a number is answered, nothing else changes', async () => {
    const page = await open('sprites', '#at=0x17');
    for (const [text, message] of [['79', /past the end of the movie \(79 bytes\)/], ['0100x', /Not an offset/]]) {
      await page.getByLabel('Go to offset').fill(text);
      await page.getByLabel('Go to offset').press('Enter');
      assert.match(await page.locator('#hover-info').textContent(), message);
      assert.deepEqual(await selectedLabelAndRange(page), ['Red', '[00000017..00000017]']);
    }
    await close(page);
  });
});

describe('the selected leaf', () => {
  const cases = [
    ['a 2-byte integer', '#at=0x2f', 'Depth', '01 00', '1'],
    ['a 4-byte integer', '#at=4', 'FileLength', '4F 00 00 00', '79'],
    ['three bytes of text without a NUL', '#at=0', 'Signature', '46 57 53', null],
  ];
  for (const [what, hash, label, shown, value] of cases) {
    test(what, async () => {
      const page = await open('sprites', hash);
      assert.equal((await selectedLabelAndRange(page))[0], label);
      assert.equal(await page.locator('#detail-bytes').textContent(), shown);
      if (value === null) assert.equal(await page.locator('#detail-value').count(), 0);
      else assert.equal(await page.locator('#detail-value').textContent(), value);
      await close(page);
    });
  }

  test('text ending in its NUL is quoted', async () => {
    const data = pageData(fs.readFileSync(pages.player, 'latin1'));
    const text = data.items.find((item) => item.end - item.start >= 4 && !data.items.some((other) => other.start === item.start && other.depth > item.depth) &&
      data.bytes[item.end] === 0 && [...data.bytes.subarray(item.start, item.end)].every((b) => b >= 0x20 && b < 0x7f));
    assert.ok(text, 'the player has a string field');
    const page = await open('player', '#at=' + text.start);
    assert.equal(await page.locator('#detail-value').textContent(),
      '"' + data.bytes.subarray(text.start, text.end).toString('latin1') + '"');
    await close(page);
  });
});

describe('search', () => {
  test('finds labels and cycles forward and back', async () => {
    const page = await open('sprites');
    const search = page.getByLabel('Search labels');
    await search.fill('sprite');
    const data = pageData(fs.readFileSync(pages.sprites, 'latin1'));
    const hits = data.items.filter((item) => /sprite/i.test(item.name));
    assert.equal(await page.locator('#search-status').textContent(), hits.length + ' found');
    const seen = [];
    for (let k = 0; k <= hits.length; ++k) {
      await search.press('Enter');
      seen.push(await selectedLabelAndRange(page));
      assert.equal(await page.locator('#search-status').textContent(), (k % hits.length) + 1 + ' of ' + hits.length);
    }
    const expected = hits.map((item) => [item.name, hexRange(item)]);
    assert.deepEqual(seen, [...expected, expected[0]]);
    await page.getByRole('button', { name: 'Previous match' }).click();
    assert.deepEqual(await selectedLabelAndRange(page), expected[expected.length - 1]);
    await search.fill('no label has this');
    await search.press('Enter');
    assert.equal(await page.locator('#search-status').textContent(), 'no match');
    await close(page);
  });
});

describe('keyboard', () => {
  test('arrows, Home, End and Enter move and expand', async () => {
    const page = await open('sprites');
    const tree = page.getByRole('tree');
    await tree.focus();
    const expect = async (label, level, expanded) => {
      const row = selectedItem(page);
      // The accessible name begins with the label.
      assert.equal(await page.getByRole('treeitem', { selected: true, name: new RegExp('^' + label) }).count(), 1, label);
      assert.equal(await row.getAttribute('aria-level'), String(level));
      assert.equal(await row.getAttribute('aria-expanded'), expanded);
    };
    const steps = [
      ['Home', 'Whole File', 1, 'true'],
      ['ArrowDown', 'Header', 2, 'false'],
      ['ArrowRight', 'Header', 2, 'true'],
      ['ArrowRight', 'Signature', 3, null],
      ['ArrowDown', 'Version', 3, null],
      ['ArrowLeft', 'Header', 2, 'true'],
      ['ArrowLeft', 'Header', 2, 'false'],
      ['ArrowDown', 'Tags', 2, 'false'],
      ['Enter', 'Tags', 2, 'true'],
      ['End', 'tagEnd', 3, 'false'],
      ['ArrowUp', 'tagShowFrame', 3, 'false'],
      ['Home', 'Whole File', 1, 'true'],
      ['Enter', 'Whole File', 1, 'false'],
      ['End', 'Whole File', 1, 'false'],
    ];
    for (const [key, label, level, expanded] of steps) {
      await page.keyboard.press(key);
      await expect(label, level, expanded);
    }
    assert.equal(await page.getByRole('treeitem').count(), 1);
    await close(page);
  });
});

describe('big trees', () => {
  test('tags beyond the item limit stay unopened and the page says how to open one', async () => {
    // The walk holds 29 items: every tag stays closed, and the host says so with its own exit code.
    const limited = path.join(out, 'limited.html');
    assert.throws(() => writePage(movies.sprites, limited, ['--max-items', '29']),
      (error) => error.status === 5 && /left closed .*--max-items 58 shows more/.test(error.stderr.toString()));
    const data = pageData(fs.readFileSync(limited, 'latin1'));
    assert.equal(data.info.unopened, 2);
    assert.equal(data.items.filter((item) => item.deferred && !item.opened).length, 2);
    pages.limited = limited;
    const page = await open('limited', '#at=0x17');
    assert.match(await page.locator('#notes').textContent(),
      /2 tags are not opened: the page holds at most 29 items\. Open one with vizmora --at OFFSET edge_nested_sprites_depth3_v6\.swf/);
    assert.deepEqual(await selectedLabelAndRange(page), ['TagData', '[00000017..00000019]']);
    assert.match(await selectedItem(page).textContent(), /\(not opened\)/);
    assert.match(await page.locator('#details').textContent(), /vizmora --at 0x17 edge_nested_sprites_depth3_v6\.swf/);
    await close(page);
  });
});

test('a screenshot shows the page', async () => {
  const page = await open('shapes', '#at=0x47');
  const shot = await page.screenshot();
  fs.writeFileSync(path.join(out, 'viewer.png'), shot);
  // Count the colours of the screenshot in a canvas of the same browser, in a blank page:
  // the viewer's own page loads no images.
  const blank = await page.context().newPage();
  const colours = await blank.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 7) seen.add(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return seen.size;
  }, shot.toString('base64'));
  assert.ok(colours > 20, colours + ' colours');
  assert.ok(await page.getByRole('treeitem').count() > 10);
  assert.ok(await page.getByRole('gridcell').count() >= 577);
  await close(page);
});

describe('notes and warnings', () => {
  test('each warning links to its offset; notes and labels show as written', async () => {
    pages.fixture = path.join(out, 'fixture.html');
    require('node:child_process').execFileSync(process.env.PAGE_FIXTURE, [pages.fixture]);
    const page = await open('fixture');
    assert.equal(await page.title(), 'fixture <1>.swf - vizmora');
    assert.equal(await page.locator('#notes').textContent(), 'compressed movie: offsets refer to the inflated movie');
    const warnings = page.locator('#warnings li');
    assert.deepEqual(await warnings.allTextContents(), [
      '0x00000004 the header\'s length field says 734; the file has 40 bytes',
      '0x0000001E a tag runs past </script> the end',
      '0x00004268 of the compressed file the zlib stream is cut off',
    ]);
    assert.equal(await warnings.nth(2).getByRole('link').count(), 0);
    await warnings.nth(1).getByRole('link').click();
    assert.deepEqual(await selectedLabelAndRange(page), ['TagData', '[0000000A..00000027]']);
    assert.equal(new URL(page.url()).hash, '#at=30');
    await warnings.nth(0).getByRole('link').click();
    assert.deepEqual(await selectedLabelAndRange(page), ['FileLength', '[00000004..00000007]']);
    assert.equal(await page.locator('#detail-value').textContent(), '734');
    assert.deepEqual(await page.locator('#breadcrumb button').allTextContents(), ['Whole File', 'Header', 'FileLength']);
    await page.getByLabel('Search labels').fill('CAFÉ');
    await page.getByLabel('Search labels').press('Enter');
    assert.deepEqual(await selectedLabelAndRange(page), ['</script><b>caf\u00e9</b>', '[00000008..00000027]']);
    await close(page);
  });
});

describe('writing the page', () => {
  const { runHost, hostPath } = require('./movies');
  test('standard output gets the same page as -o', () => {
    assert.ok(runHost(['--html', hostPath(movies.sprites)]).equals(fs.readFileSync(pages.sprites)));
  });

  const failures = [
    ['an output that cannot be written', ['--html', movies.sprites, '-o', path.join(out, 'no such dir', 'x.html')], 2,
      /vizmora: cannot write .*x\.html/],
    ['-o without a file', ['--html', movies.sprites, '-o'], 2, /missing value after -o/],
    ['a limit that is not a number', ['--html', '--max-items', 'many', movies.sprites], 2, /not a number of items: many/],
  ];
  for (const [what, args, code, message] of failures) {
    test(what, () => {
      const run = () => runHost(args);
      assert.throws(run, (error) => error.status === code && message.test(error.stderr.toString()));
    });
  }
});

describe('what the host found', () => {
  test('a compressed movie says that offsets refer to the inflated movie', async () => {
    const page = await open('player');
    assert.match(await page.locator('#notes').textContent(),
      /^CWS movie inflated \(zlib\) from 401613 bytes to 929414 bytes: offsets refer to the inflated movie$/);
    await close(page);
  });

  test("a decoder's warning links to its tag", async () => {
    const page = await open('shapes');
    const warning = page.locator('#warnings li', { hasText: 'tagDefineShape2' });
    assert.match(await warning.textContent(), /^0x0000003E tagDefineShape2: its decoded fields run 362 bytes past its data$/);
    await warning.getByRole('link').click();
    assert.deepEqual(await selectedLabelAndRange(page), ['TagID(0X16)', '[0000003E..0000003F]']);
    await close(page);
  });
});

describe('files that are no good movies', () => {
  const cases = [
    ['empty', Buffer.alloc(0)],
    ['text', Buffer.from('hello world, not a movie\n')],
    ['a corrupt zlib stream', Buffer.concat([Buffer.from('CWS\x0a\x00\x10\x00\x00'), Buffer.from('garbage-garbage')])],
    ['a cut header', Buffer.from('FWS\x06\x40\x00')],
  ];
  for (const [what, bytes] of cases) {
    test(what + ': the page opens, lists the warnings and answers each link', async () => {
      const name = 'bad-' + what.replace(/ /g, '-');
      const movie = path.join(out, name + '.swf');
      fs.writeFileSync(movie, bytes);
      // Files that are no movie are refused unless a file type is named.
      pages[name] = writePage(movie, path.join(out, name + '.html'), ['--type', 'swf']);
      const page = await open(name);
      assert.equal(await page.getByRole('treeitem', { name: /^Whole File/ }).count(), 1);
      assert.equal(await page.getByRole('gridcell').count(), bytes.length);
      const links = page.locator('#warnings a');
      assert.ok((await page.locator('#warnings li').count()) >= 1);
      for (let k = 0; k < (await links.count()); ++k) {
        await links.nth(k).click();
        const offset = Number(new URL(page.url()).hash.slice('#at='.length));
        if (offset < bytes.length) assert.equal((await selectedOffsets(page)).includes(offset), true);
        else assert.match(await page.locator('#hover-info').textContent(), /past the end of the movie/);
      }
      await close(page);
    });
  }
});
