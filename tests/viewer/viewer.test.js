// The viewer page as a person uses it, in Debian's chromium driven by playwright-core.
// Environment: VIZMORA (the host), CORPUS (the shared corpus), OUT (a scratch
// directory); RUNNER and PATH_PREFIX when the host runs under Wine.
'use strict';
const { test, before, after, describe } = require('node:test');
const assert = require('node:assert/strict');
const { chromium } = require('playwright-core');
const { showWith, writePage, expandedItems, hostLeafAt, hostLeavesAt, pageData, repeatedMovie, fs, path } = require('./movies');
const fieldRule = require('../../viewer/field_value.js');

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
  // The large movie is ten copies of a player whose bytecode the complete plug-in splits
  // into hundreds of thousands of items: the exact plug-in keeps its page to the size
  // that these tests are about.
  showWith(movies.large, 'swf');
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
        const { opened, reserved, ...item } = data.items[i];
        const { type, value, bits, shift, width, ...untyped } = expected[i];
        assert.deepEqual(item, { ...untyped, deferred: expected[i].deferred ? 1 : 0 }, 'item ' + i);
        assert.equal(reserved !== 0, type !== undefined, 'item ' + i + ' typed');
        // The page's rule gives a typed item the type, bits and value that the host printed.
        const field = fieldRule.fieldInfo(reserved);
        if (!field) continue;
        assert.deepEqual([field.typeName, field.placement === 'bits' ? [field.first, field.count] : undefined, field.shift, field.width],
          [type, bits, shift, width], 'item ' + i);
        const text = fieldRule.valueText(field, item.start, item.end, data.bytes);
        assert.deepEqual(text === null ? undefined : JSON.parse(text), value, 'item ' + i + ' value');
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
  // The complete plug-in types every field: the page shows its bytes and the value that
  // its type gives them.
  const cases = [
    ['a 2-byte field', '#at=0x2f', 'Depth', '01 00', '1'],
    ['a 4-byte field', '#at=4', 'FileLength', '4F 00 00 00', '79'],
    ['three bytes of text without a NUL', '#at=0', 'Signature', '46 57 53', 'FWS'],
  ];
  for (const [what, hash, label, shown, value] of cases) {
    test(what, async () => {
      const page = await open('sprites', hash);
      assert.equal((await selectedLabelAndRange(page))[0], label);
      assert.equal(await page.locator('#detail-bytes').textContent(), shown);
      assert.equal(await page.locator('#detail-value').textContent(), value);
      await close(page);
    });
  }

  // The exact plug-in (the large movie is shown with it) gives its fields no type: the
  // page shows their bytes and guesses no value.
  test('a field without a type shows no type and no value', async () => {
    const page = await open('large', '#at=0x100');
    assert.ok((await page.locator('#detail-bytes').textContent()).length > 0);
    assert.equal(await page.locator('#detail-type').count(), 0);
    assert.equal(await page.locator('#detail-value').count(), 0);
    assert.equal(await page.locator('#bit-row').count(), 0);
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
  // The rows in view hold the bytes; a selected bit field's bit row takes one row.
  assert.ok(await page.getByRole('gridcell').count() >= 16 * 32);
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

// ---- typed fields and the hex view as a tool ----

// A small movie whose fields carry their type and bits (tests/viewer/page_fixture.cpp).
function typedPage() {
  if (!pages.typed) {
    pages.typed = path.join(out, 'typed.html');
    require('node:child_process').execFileSync(process.env.PAGE_FIXTURE, ['--typed', pages.typed]);
  }
}

async function goTo(page, offset) {
  await page.getByLabel('Go to offset').fill(String(offset));
  await page.getByLabel('Go to offset').press('Enter');
}

const selectedLabel = async (page) => (await selectedLabelAndRange(page))[0];
const detail = (page, what) => page.locator('#detail-' + what).textContent();
const fieldsAtByte = (page) => page.locator('#fields-at button').evaluateAll((buttons) => buttons.map((b) => b.firstChild.textContent));

// The bit row: the offsets of its bytes, all its bits, and the bits of the field.
async function bitRow(page) {
  return page.locator('#bit-row').evaluate((row) => ({
    offsets: [...row.querySelectorAll('.bit-byte')].map((b) => Number(b.dataset.offset)),
    bits: [...row.querySelectorAll('.bit')].map((b) => b.textContent).join(''),
    field: [...row.querySelectorAll('.bit.field')].map((b) => b.textContent).join(''),
    caption: row.querySelector('.bit-value').textContent,
    above: [...row.previousElementSibling.querySelectorAll('[role="gridcell"]')].map((c) => Number(c.dataset.offset)),
    below: row.nextElementSibling ? Number(row.nextElementSibling.querySelector('[role="gridcell"]').dataset.offset) : null,
  }));
}

async function cursorAt(page) {
  return Number(await page.locator('[role="gridcell"].cursor').getAttribute('data-offset'));
}

async function inspector(page) {
  return page.locator('#inspector').evaluate((list) => {
    const rows = {};
    for (const dt of list.querySelectorAll('dt')) rows[dt.textContent] = dt.nextElementSibling.textContent;
    return rows;
  });
}

// What the copy event put on the clipboard, seen by a listener of the page.
async function watchCopies(page) {
  await page.evaluate(() => {
    window.copied = [];
    window.addEventListener('copy', (event) => window.copied.push(event.clipboardData.getData('text/plain')));
  });
}
const copies = (page) => page.evaluate(() => window.copied);

describe('typed fields', () => {
  test('a bit field shows its type, bits and value, its bits marked under its bytes', async () => {
    typedPage();
    const page = await open('typed');
    await goTo(page, 11); // only Xmax holds byte 11
    assert.equal(await selectedLabel(page), 'Xmax (11000=550.00 * 20 twips)');
    assert.equal(await detail(page, 'type'), 'SB');
    assert.equal(await detail(page, 'bits'), 'bits 4..18');
    assert.equal(await detail(page, 'value'), '11000');
    assert.equal(await detail(page, 'bytes'), '05 5F 00');
    const row = await bitRow(page);
    assert.deepEqual(row.offsets, [10, 11, 12]);
    assert.equal(row.bits, '00000101' + '01011111' + '00000000');
    assert.equal(row.field, '010101011111000');
    assert.equal(row.caption, 'bits 4..18 = 11000');
    // Under the row of bytes that holds the field's last byte, above the next one.
    assert.ok(row.above.includes(12) && row.above.includes(0));
    assert.equal(row.below, 16);
    await close(page);
  });

  test('the parts of a tag header word, a fixed-point rate, a colour and a string', async () => {
    typedPage();
    const page = await open('typed');
    await goTo(page, 21);
    assert.equal(await selectedLabel(page), 'TagID(0X9)');
    assert.deepEqual(await fieldsAtByte(page), ['TagID(0X9)', 'TagLength']);
    await page.locator('#fields-at button', { hasText: 'TagLength' }).click();
    assert.equal(await selectedLabel(page), 'TagLength');
    assert.deepEqual([await detail(page, 'type'), await detail(page, 'bits'), await detail(page, 'value')],
      ['UI16', 'word bits 0..5', '3']);
    // Bits 0..5 of the little-endian word 0x0243 are the low six bits of its first byte.
    const row = await bitRow(page);
    assert.deepEqual(row.offsets, [21]);
    assert.equal(row.field, '000011');
    const cases = [[17, 'FrameRate', 'UFIXED8', '12'], [23, 'BackgroundColor', 'RGB', '#FF8800'],
      [36, 'Name', 'STRING', 'intro'], [0, 'Signature', 'STRING', 'FWS'], [4, 'FileLength', 'UI32', '44']];
    for (const [offset, label, type, value] of cases) {
      await goTo(page, offset);
      assert.equal(await selectedLabel(page), label);
      assert.deepEqual([await detail(page, 'type'), await detail(page, 'value')], [type, value], label);
      assert.equal(await page.locator('#detail-bits').count(), 0, label + ' is whole bytes');
      assert.equal(await page.locator('#bit-row').count(), 0, label + ' has no bit row');
    }
    await close(page);
  });

  test('clicking the same byte again cycles through the fields that share it', async () => {
    typedPage();
    const page = await open('typed');
    const flags = ['PlaceFlagHasClipActions(0)', 'PlaceFlagHasClipDepth(0)', 'PlaceFlagHasName(0)', 'PlaceFlagHasRatio(0)',
      'PlaceFlagHasColorTransform(0)', 'PlaceFlagHasMatrix(1)', 'PlaceFlagHasCharacter(1)', 'PlaceFlagMove(0)'];
    const byte = page.locator('[role="gridcell"][data-offset="28"]');
    await byte.click();
    assert.equal(await selectedLabel(page), flags[0]);
    assert.deepEqual(await fieldsAtByte(page), flags);
    for (let k = 1; k <= flags.length; ++k) {
      await byte.click();
      const flag = k % flags.length;
      assert.equal(await selectedLabel(page), flags[flag]);
      // Exactly the flag's own bit is marked in the byte 0x06.
      const row = await bitRow(page);
      assert.equal(row.bits, '00000110');
      assert.equal(await page.locator('#bit-row .bit').evaluateAll((bits) => bits.findIndex((b) => b.classList.contains('field'))), flag);
      assert.equal(await page.locator('#fields-at button[aria-current]').evaluate((b) => b.firstChild.textContent), flags[flag]);
    }
    await page.locator('#fields-at button', { hasText: 'PlaceFlagHasMatrix(1)' }).click();
    assert.equal(await selectedLabel(page), 'PlaceFlagHasMatrix(1)');
    assert.deepEqual([await detail(page, 'bits'), await detail(page, 'value')], ['bits 5..5', '1']);
    assert.equal(await cursorAt(page), 28);
    await close(page);
  });
});

describe('the hex view as a tool', () => {
  test('the keyboard moves the cursor, Shift selects a range, and it is copied as hex or text', async () => {
    typedPage();
    const page = await open('typed');
    await watchCopies(page);
    await page.locator('[role="gridcell"][data-offset="0"]').click();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'hex');
    const steps = [
      ['ArrowRight', 1, 'Signature'], ['ArrowRight', 2, 'Signature'], ['ArrowRight', 3, 'Version'],
      ['ArrowDown', 19, 'FrameCount'], ['ArrowUp', 3, 'Version'], ['End', 15, 'Ymax (8000=400.00 * 20 twips)'],
      ['Home', 0, 'Signature'], ['ArrowLeft', 0, 'Signature'], ['Control+End', 43, 'TagID(0X0)'],
      ['ArrowDown', 43, 'TagID(0X0)'], ['Control+Home', 0, 'Signature'], ['PageDown', 43, 'TagID(0X0)'],
    ];
    for (const [key, offset, label] of steps) {
      await page.keyboard.press(key);
      assert.equal(await cursorAt(page), offset, key);
      assert.equal(await selectedLabel(page), label, key);
    }
    await goTo(page, 19);
    await page.locator('[role="gridcell"][data-offset="19"]').click();
    assert.deepEqual(await inspector(page), {
      u8: '1', s8: '1', u16: '1', s16: '1', u32: 0x02430001 + '', s32: 0x02430001 + '',
      f32: String(new Float32Array(Uint8Array.from([1, 0, 0x43, 2]).buffer)[0]),
      f64: String(new Float64Array(Uint8Array.from([1, 0, 0x43, 2, 0xff, 0x88, 0, 0x86]).buffer)[0]),
      'fixed 8.8': '0.00390625', 'fixed 16.16': String(0x02430001 / 65536),
    });
    for (let k = 0; k < 4; ++k) await page.keyboard.press('Shift+ArrowRight');
    assert.deepEqual(await page.$$eval('.byte.in-range', (cells) => cells.map((c) => Number(c.dataset.offset))), [19, 20, 21, 22, 23]);
    assert.equal(await page.locator('#range-status').textContent(), '5 bytes selected [00000013..00000017]');
    await page.getByRole('button', { name: 'Copy as hex' }).click();
    await page.getByRole('button', { name: 'Copy as text' }).click();
    await page.locator('#hex').focus();
    await page.keyboard.press('Control+c');
    assert.deepEqual(await copies(page), ['01 00 43 02 FF', '..C..', '01 00 43 02 FF']);
    // Shift+click moves the range's far end, from the same anchor; a plain arrow drops the range.
    await page.locator('[role="gridcell"][data-offset="25"]').click({ modifiers: ['Shift'] });
    assert.equal(await page.locator('#range-status').textContent(), '7 bytes selected [00000013..00000019]');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.locator('.byte.in-range').count(), 0);
    // Without a range the selected field's bytes are copied.
    await page.getByRole('button', { name: 'Copy as hex' }).click();
    assert.equal(await selectedLabel(page), 'BackgroundColor');
    assert.equal((await copies(page)).pop(), 'FF 88 00');
    await close(page);
  });

  test('Page Down moves a view of rows and keeps the cursor in view', async () => {
    const page = await open('shapes');
    await page.locator('[role="gridcell"][data-offset="0"]').click();
    await page.keyboard.press('PageDown');
    const cursor = await cursorAt(page);
    assert.ok(cursor >= 16 * 10 && cursor % 16 === 0, 'moved ' + cursor);
    await page.keyboard.press('PageUp');
    assert.equal(await cursorAt(page), 0);
    await close(page);
  });

  test('search finds bytes as well as labels', async () => {
    typedPage();
    const typed = await open('typed');
    await typed.getByLabel('Search labels').fill('FF 88 00');
    assert.equal(await typed.locator('#search-status').textContent(), '1 found');
    await typed.getByLabel('Search labels').press('Enter');
    assert.equal(await typed.locator('#search-status').textContent(), '1 of 1');
    assert.equal(await selectedLabel(typed), 'BackgroundColor');
    assert.deepEqual(await typed.$$eval('.byte.in-range', (cells) => cells.map((c) => Number(c.dataset.offset))), [23, 24, 25]);
    await close(typed);

    // In a real movie, against the file's own bytes: every place, overlapping ones too.
    const movie = fs.readFileSync(movies.sprites);
    const pattern = Buffer.from([0x00, 0x00]);
    const places = [];
    for (let at = movie.indexOf(pattern); at >= 0; at = movie.indexOf(pattern, at + 1)) places.push(at);
    assert.ok(places.length > 3);
    const page = await open('sprites');
    const search = page.getByLabel('Search labels');
    await search.fill('00 00');
    assert.equal(await page.locator('#search-status').textContent(), places.length + ' found');
    const seen = [];
    for (let k = 0; k < 3; ++k) {
      await search.press('Enter');
      seen.push(Number(await page.locator('.byte.in-range').first().getAttribute('data-offset')));
    }
    assert.deepEqual(seen, places.slice(0, 3));
    await search.press('Shift+Enter');
    assert.equal(await cursorAt(page), places[1]);
    assert.equal(await page.locator('#search-status').textContent(), '2 of ' + places.length);
    assert.deepEqual(await selectedLabelAndRange(page), [hostLeafAt(movies.sprites, places[1]).name, hexRange(hostLeafAt(movies.sprites, places[1]))]);
    await close(page);

    // A pattern found more often than the search keeps says so.
    const large = fs.readFileSync(movies.large);
    let count = 0;
    for (let at = large.indexOf(pattern); at >= 0 && count <= 100000; at = large.indexOf(pattern, at + 1)) ++count;
    assert.ok(count > 100000);
    const big = await open('large');
    await big.getByLabel('Search labels').fill('00 00');
    assert.equal(await big.locator('#search-status').textContent(), '100000+ found');
    await close(big);
  });

  test('the URL follows the selection, and the link opens the same field', async () => {
    typedPage();
    const page = await open('typed');
    const hashOf = async () => new URL(page.url()).hash;
    const cases = [];
    await goTo(page, 10); // Xmin holds byte 10 first; Xmax is chosen from the list
    await page.locator('#fields-at button', { hasText: 'Xmax' }).click();
    await page.waitForFunction(() => location.hash === '#at=11');
    cases.push(['#at=11', 'Xmax (11000=550.00 * 20 twips)']);
    await goTo(page, 21);
    await page.locator('#fields-at button', { hasText: 'TagLength' }).click();
    await page.waitForFunction(() => location.hash === '#at=21&field=1');
    cases.push(['#at=21&field=1', 'TagLength']);
    await goTo(page, 33);
    await page.locator('#breadcrumb button', { hasText: 'Matrix' }).click();
    await page.waitForFunction(() => location.hash === '#at=33&up=1');
    cases.push(['#at=33&up=1', 'Matrix']);
    assert.equal(await hashOf(), '#at=33&up=1');
    await close(page);
    for (const [hash, label] of cases) {
      const linked = await open('typed', hash);
      assert.equal(await selectedLabel(linked), label, hash);
      await close(linked);
    }
  });
});

describe('layout', () => {
  // The window's parts stack without a gap: the panes take all the height that the bars
  // leave, with notes shown (a compressed movie) or not.
  for (const name of ['sprites', 'player']) {
    test('every pane fills its space: ' + name, async () => {
      const page = await open(name);
      const boxes = await page.evaluate(() => {
        const box = (selector) => {
          const r = document.querySelector(selector).getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, height: r.height };
        };
        return { window: innerHeight, header: box('body > header'), notes: box('#notes'), breadcrumb: box('#breadcrumb'),
          main: box('main'), footer: box('body > footer'), tree: box('#tree'), hex: box('#hex'),
          side: box('.side') };
      });
      const near = (a, b, what) => assert.ok(Math.abs(a - b) <= 1, what + ': ' + a + ' against ' + b);
      near(boxes.footer.bottom, boxes.window, 'the footer ends the window');
      assert.ok(boxes.footer.height < 40, 'the footer is one line: ' + boxes.footer.height);
      near(boxes.main.bottom, boxes.footer.top, 'the panes reach the footer');
      near(boxes.main.top, boxes.breadcrumb.bottom, 'the panes follow the breadcrumb');
      near(boxes.tree.height, boxes.main.height, 'the tree fills its pane');
      near(boxes.side.height, boxes.main.height, 'the side fills its pane');
      near(boxes.hex.height, boxes.main.height, 'the bytes fill their pane');
      const bars = boxes.header.height + boxes.notes.height + boxes.breadcrumb.height + boxes.footer.height;
      near(boxes.main.height, boxes.window - bars, 'the panes take what the bars leave');
      assert.equal(boxes.notes.height > 0, name === 'player', 'notes shown only for a compressed movie');
      await close(page);
    });
  }
});
