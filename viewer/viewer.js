// The viewer page: a movie's item tree beside its bytes. The data sits in the page
// itself (see the script elements before this one); nothing is loaded from elsewhere.
'use strict';
(function () {
  const ROW_HEIGHT = 20;
  // Browsers cap an element's height (Chromium near 33 million pixels); a longer list
  // scrolls through a shorter spacer, each pixel standing for several rows.
  const MAX_SPACER_HEIGHT = 8000000;
  const DEFERRED = 1;
  const OPENED = 2;

  const $ = (id) => document.getElementById(id);

  function decodeBase64(text) {
    text = text.trim();
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
  const hexRange = (start, end) => '[' + hex(start, 8) + '..' + hex(end, 8) + ']';

  // ---- the movie and its tree ----

  // Columns of the tree, one row per item in pre-order, as the host wrote them: start,
  // end, label number, tag code, depth << 2 | flags; all little-endian u32.
  function loadTree(info) {
    const n = info.items;
    const columns = decodeBase64($('movie-items').textContent);
    const words = new Uint32Array(columns.buffer, columns.byteOffset, n * 5);
    const tree = {
      n,
      start: words.subarray(0, n),
      end: words.subarray(n, 2 * n),
      labelId: words.subarray(2 * n, 3 * n),
      tagCode: words.subarray(3 * n, 4 * n),
      depthFlags: words.subarray(4 * n, 5 * n),
    };
    loadLabels(tree, info.labels);
    linkTree(tree);
    return tree;
  }

  // Each distinct label once: a length byte, then its bytes (one character per byte).
  function loadLabels(tree, count) {
    const bytes = decodeBase64($('movie-labels').textContent);
    const offsets = new Uint32Array(count + 1);
    let at = 0;
    for (let k = 0; k < count; ++k) {
      offsets[k] = at + 1;
      at += 1 + bytes[at];
    }
    offsets[count] = at + 1;
    tree.labelBytes = bytes;
    tree.labelOffsets = offsets;
    tree.labelCount = count;
  }

  function labelText(tree, id) {
    const from = tree.labelOffsets[id];
    return String.fromCharCode.apply(null, tree.labelBytes.subarray(from, from + tree.labelBytes[from - 1]));
  }

  const label = (tree, i) => labelText(tree, tree.labelId[i]);
  const depth = (tree, i) => tree.depthFlags[i] >>> 2;
  const flags = (tree, i) => tree.depthFlags[i] & 3;
  const hasChildren = (tree, i) => tree.after[i] > i + 1;

  // parent: the enclosing item; after: the first item past the subtree; owner: the
  // nearest ancestor that was opened, whose decoding added the item (-1: the file walk).
  function linkTree(tree) {
    const n = tree.n;
    const parent = new Int32Array(n), after = new Int32Array(n), owner = new Int32Array(n);
    const stack = new Int32Array(n);
    let top = 0;
    for (let i = 0; i < n; ++i) {
      const d = depth(tree, i);
      while (top > 0 && depth(tree, stack[top - 1]) >= d) after[stack[--top]] = i;
      const p = top > 0 ? stack[top - 1] : -1;
      parent[i] = p;
      owner[i] = p < 0 ? -1 : flags(tree, p) & OPENED ? p : owner[p];
      stack[top++] = i;
    }
    while (top > 0) after[stack[--top]] = n;
    Object.assign(tree, { parent, after, owner });
  }

  // The item at an offset, as `vizmora --at` finds it: the rule of offset_rules.js.
  function leafAt(tree, offset) {
    return QuillonOffsetRules.itemAt({
      count: tree.n,
      depth: (i) => depth(tree, i),
      start: (i) => tree.start[i],
      end: (i) => tree.end[i],
      deferred: (i) => flags(tree, i) & DEFERRED,
    }, offset);
  }

  // ---- a scrolling list that draws only the rows in view ----

  class VirtualList {
    constructor(scroller, renderRow) {
      this.scroller = scroller;
      this.renderRow = renderRow;
      this.count = 0;
      this.height = 0;
      this.spacer = document.createElement('div');
      this.spacer.className = 'spacer';
      this.rows = document.createElement('div');
      this.rows.className = 'rows';
      this.spacer.append(this.rows);
      scroller.append(this.spacer);
      scroller.addEventListener('scroll', () => this.draw());
      new ResizeObserver(() => this.draw()).observe(scroller);
    }

    setCount(count) {
      this.count = count;
      this.height = Math.min(count * ROW_HEIGHT, MAX_SPACER_HEIGHT);
      this.spacer.style.height = this.height + 'px';
      this.draw();
    }

    viewRows() { return this.scroller.clientHeight / ROW_HEIGHT; }
    scrollableRows() { return Math.max(0, this.count - this.viewRows()); }
    maxScroll() { return Math.max(0, this.height - this.scroller.clientHeight); }

    // The row at the top of the view, with its fraction.
    position() {
      const max = this.maxScroll();
      return max > 0 ? Math.min(1, this.scroller.scrollTop / max) * this.scrollableRows() : 0;
    }

    draw() {
      const position = this.position();
      const first = Math.floor(position);
      const last = Math.min(this.count, Math.ceil(position + this.viewRows()) + 1);
      const top = this.scroller.scrollTop - (position - first) * ROW_HEIGHT;
      this.rows.style.transform = 'translateY(' + top + 'px)';
      const fragment = document.createDocumentFragment();
      for (let row = first; row < last; ++row) fragment.append(this.renderRow(row));
      this.rows.replaceChildren(fragment);
    }

    // Scrolls as little as needed to show the row; `ahead` rows stay in view before it.
    reveal(row, ahead = 0) {
      const position = this.position(), view = Math.floor(this.viewRows());
      let target = position;
      if (row < position + ahead) target = row - ahead;
      else if (row + 1 > position + view) target = row + 1 - view + ahead;
      target = Math.max(0, Math.min(this.scrollableRows(), target));
      const rows = this.scrollableRows();
      if (target !== position) this.scroller.scrollTop = rows > 0 ? (target / rows) * this.maxScroll() : 0;
      this.draw();
    }

    isInView(row) {
      const position = this.position();
      return row >= Math.ceil(position) && row + 1 <= position + this.viewRows();
    }
  }

  // ---- the page ----

  function start() {
    const info = JSON.parse($('movie-info').textContent);
    const bytes = decodeBase64($('movie-bytes').textContent);
    const tree = loadTree(info);
    const n = tree.n;
    const state = {
      selected: -1,
      cursor: -1, // the byte last clicked or gone to
      expanded: new Uint8Array(n),
      visible: new Int32Array(n),
      visibleCount: 0,
      search: { query: '', matches: new Int32Array(0), lowerLabels: null },
    };
    if (n > 0) state.expanded[0] = 1;

    const treeElement = $('tree');
    const hexElement = $('hex');
    const treeList = new VirtualList(treeElement, renderTreeRow);
    const hexList = new VirtualList(hexElement, renderHexRow);

    // -- tree rows --

    function rebuildVisible() {
      let count = 0;
      for (let i = 0; i < n; ) {
        state.visible[count++] = i;
        i = state.expanded[i] ? i + 1 : tree.after[i];
      }
      state.visibleCount = count;
      treeList.setCount(count);
    }

    // Visible rows are in pre-order, so item numbers increase down the list.
    function rowOf(item) {
      let low = 0, high = state.visibleCount - 1;
      while (low <= high) {
        const middle = (low + high) >>> 1, value = state.visible[middle];
        if (value === item) return middle;
        if (value < item) low = middle + 1;
        else high = middle - 1;
      }
      return -1;
    }

    function renderTreeRow(row) {
      const i = state.visible[row];
      const element = document.createElement('div');
      element.className = 'row';
      element.id = 'item-' + i;
      element.dataset.index = i;
      element.setAttribute('role', 'treeitem');
      element.setAttribute('aria-level', depth(tree, i) + 1);
      element.setAttribute('aria-selected', i === state.selected ? 'true' : 'false');
      const parent = hasChildren(tree, i);
      if (parent) element.setAttribute('aria-expanded', state.expanded[i] ? 'true' : 'false');
      if (isSearchHit(i)) element.classList.add('search-hit');
      element.style.paddingLeft = 4 + depth(tree, i) * 14 + 'px';
      const twisty = document.createElement('span');
      twisty.className = 'twisty';
      twisty.setAttribute('aria-hidden', 'true');
      twisty.textContent = parent ? (state.expanded[i] ? '\u25BE' : '\u25B8') : '';
      const name = document.createElement('span');
      name.className = 'label';
      name.textContent = label(tree, i);
      const range = document.createElement('span');
      range.className = 'range';
      range.textContent = hexRange(tree.start[i], tree.end[i]);
      element.append(twisty, name, range);
      if (isUnopened(i)) {
        const mark = document.createElement('span');
        mark.className = 'unopened';
        mark.textContent = '(not opened)';
        element.append(mark);
      }
      return element;
    }

    const isUnopened = (i) => (flags(tree, i) & (DEFERRED | OPENED)) === DEFERRED;

    // -- hex rows --

    function selectedRange() {
      if (state.selected < 0) return [1, 0];
      return [tree.start[state.selected], Math.min(tree.end[state.selected], bytes.length - 1)];
    }

    const printable = (b) => b >= 0x20 && b < 0x7F;
    const escapeHtml = (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : c);

    function renderHexRow(row) {
      const element = document.createElement('div');
      element.className = 'row';
      element.setAttribute('role', 'row');
      const [from, to] = selectedRange();
      const base = row * 16;
      let html = '<span class="offset" role="rowheader">' + hex(base, 8) + '</span>';
      let ascii = '';
      for (let k = 0; k < 16 && base + k < bytes.length; ++k) {
        const offset = base + k, value = bytes[offset];
        const selected = offset >= from && offset <= to;
        html += '<span class="byte' + (offset === state.cursor ? ' cursor' : '') + '" role="gridcell" data-offset="' +
          offset + '"' + (selected ? ' aria-selected="true"' : '') + '>' + hex(value, 2) + '</span>';
        const character = printable(value) ? escapeHtml(String.fromCharCode(value)) : '.';
        ascii += selected ? '<span class="sel">' + character + '</span>' : character;
      }
      element.innerHTML = html + '<span class="ascii" aria-hidden="true">' + ascii + '</span>';
      return element;
    }

    // -- selection --

    function revealInTree(item) {
      let changed = false;
      for (let p = tree.parent[item]; p >= 0; p = tree.parent[p]) {
        if (!state.expanded[p]) changed = true;
        state.expanded[p] = 1;
      }
      if (changed) rebuildVisible();
      const row = rowOf(item);
      if (row >= 0) treeList.reveal(row, 2);
    }

    function select(item, options = {}) {
      if (item < 0 || item >= n) return;
      state.selected = item;
      revealInTree(item);
      if (!options.keepBytes) {
        const firstRow = Math.floor(Math.min(tree.start[item], Math.max(0, bytes.length - 1)) / 16);
        if (!hexList.isInView(firstRow)) hexList.reveal(firstRow, 3);
      }
      treeList.draw();
      hexList.draw();
      treeElement.setAttribute('aria-activedescendant', 'item-' + item);
      showBreadcrumb(item);
      showDetails(item);
    }

    function selectByte(offset) {
      state.cursor = offset;
      const item = leafAt(tree, offset);
      if (item < 0) {
        say('No item covers offset ' + offset + ' (0x' + hex(offset, 0) + ')');
        hexList.draw();
        return;
      }
      const row = Math.floor(offset / 16);
      if (!hexList.isInView(row)) hexList.reveal(row, 3);
      select(item, { keepBytes: true });
    }

    function goToOffset(offset) {
      if (offset === null) return say('Not an offset: write it in decimal, or in hex after 0x');
      if (offset >= bytes.length)
        return say('Offset ' + offset + ' (0x' + hex(offset, 0) + ') is past the end of the movie (' + bytes.length + ' bytes)');
      selectByte(offset);
    }

    // Decimal, 0x hex, or the 8 hex digits of a range followed by h (offset_rules.js).
    function parseOffset(text) {
      return QuillonOffsetRules.parseOffset(text.trim());
    }

    function say(text) { $('hover-info').textContent = text; }

    function showBreadcrumb(item) {
      const chain = [];
      for (let p = item; p >= 0; p = tree.parent[p]) chain.unshift(p);
      const crumbs = $('breadcrumb');
      crumbs.replaceChildren();
      chain.forEach((i, k) => {
        if (k > 0) {
          const separator = document.createElement('span');
          separator.className = 'sep';
          separator.setAttribute('aria-hidden', 'true');
          separator.textContent = '\u203A';
          crumbs.append(separator);
        }
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label(tree, i);
        button.dataset.index = i;
        if (i === item) button.setAttribute('aria-current', 'true');
        crumbs.append(button);
      });
    }

    // -- details of the selected item --

    // What a leaf's bytes hold: up to 16 of them in hex, the little-endian unsigned
    // integer of a 1, 2 or 4-byte leaf, and the text of printable bytes ending in NUL.
    function leafBytes(item) {
      const start = tree.start[item], end = tree.end[item];
      if (end < start || start >= bytes.length) return null;
      const complete = end < bytes.length;
      const slice = bytes.subarray(start, Math.min(end, bytes.length - 1) + 1);
      const shown = Array.from(slice.subarray(0, 16), (b) => hex(b, 2)).join(' ') + (slice.length > 16 ? ' \u2026' : '');
      const result = { shown, values: [] };
      if (!complete) return result;
      if (slice.length === 1 || slice.length === 2 || slice.length === 4) {
        let value = 0;
        for (let k = slice.length - 1; k >= 0; --k) value = value * 256 + slice[k];
        result.values.push(String(value));
      }
      if (slice.length >= 2 && slice[slice.length - 1] === 0 && slice.subarray(0, -1).every(printable))
        result.values.push('"' + String.fromCharCode.apply(null, slice.subarray(0, -1)) + '"');
      return result;
    }

    function showDetails(item) {
      const list = $('details');
      list.replaceChildren();
      const add = (term, text) => {
        const dt = document.createElement('dt'), dd = document.createElement('dd');
        dt.textContent = term;
        dd.textContent = text;
        list.append(dt, dd);
        return dd;
      };
      const start = tree.start[item], end = tree.end[item];
      add('Label', label(tree, item));
      add('Range', hexRange(start, end) + '  ' + start + '..' + end);
      add('Size', end >= start ? end - start + 1 + ' bytes' : 'empty');
      if (hasChildren(tree, item)) return;
      const held = leafBytes(item);
      if (held) {
        add('Bytes', held.shown).id = 'detail-bytes';
        if (held.values.length) add('Value', held.values.join('  ')).id = 'detail-value';
      }
      if (isUnopened(item)) add('Not opened', 'vizmora --at 0x' + hex(start, 0) + ' ' + info.file);
    }

    // -- search --

    function isSearchHit(item) {
      const k = matchIndexAtOrAfter(item);
      return k < state.search.matches.length && state.search.matches[k] === item;
    }

    function matchIndexAtOrAfter(item) {
      const matches = state.search.matches;
      let low = 0, high = matches.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (matches[middle] < item) low = middle + 1;
        else high = middle;
      }
      return low;
    }

    function findMatches(query) {
      const search = state.search;
      if (query === search.query) return;
      search.query = query;
      if (!query) {
        search.matches = new Int32Array(0);
        return;
      }
      if (!search.lowerLabels) {
        search.lowerLabels = new Array(tree.labelCount);
        for (let id = 0; id < tree.labelCount; ++id) search.lowerLabels[id] = labelText(tree, id).toLowerCase();
      }
      const wanted = query.toLowerCase();
      const hit = new Uint8Array(tree.labelCount);
      for (let id = 0; id < tree.labelCount; ++id) hit[id] = search.lowerLabels[id].includes(wanted) ? 1 : 0;
      const matches = [];
      for (let i = 0; i < n; ++i) if (hit[tree.labelId[i]]) matches.push(i);
      search.matches = Int32Array.from(matches);
    }

    function step(direction) {
      findMatches($('search-input').value);
      const matches = state.search.matches;
      if (!matches.length) {
        $('search-status').textContent = state.search.query ? 'no match' : '';
        treeList.draw();
        return;
      }
      let k;
      if (direction > 0) {
        k = matchIndexAtOrAfter(state.selected + 1);
        if (k >= matches.length) k = 0;
      } else {
        k = matchIndexAtOrAfter(state.selected) - 1;
        if (k < 0) k = matches.length - 1;
      }
      select(matches[k]);
      $('search-status').textContent = k + 1 + ' of ' + matches.length;
    }

    // -- keyboard in the tree --

    function currentRow() {
      for (let item = state.selected; item >= 0; item = tree.parent[item]) {
        const row = rowOf(item);
        if (row >= 0) return row;
      }
      return -1;
    }

    function setExpanded(item, open) {
      if (!hasChildren(tree, item) || !!state.expanded[item] === open) return;
      state.expanded[item] = open ? 1 : 0;
      rebuildVisible();
    }

    const keys = {
      ArrowDown: (row) => selectRow(row + 1),
      ArrowUp: (row) => selectRow(row - 1),
      Home: () => selectRow(0),
      End: () => selectRow(state.visibleCount - 1),
      PageDown: (row) => selectRow(row + Math.max(1, Math.floor(treeList.viewRows()) - 1)),
      PageUp: (row) => selectRow(row - Math.max(1, Math.floor(treeList.viewRows()) - 1)),
      ArrowRight: (row, item) => {
        if (!hasChildren(tree, item)) return;
        if (!state.expanded[item]) setExpanded(item, true), select(item);
        else select(item + 1);
      },
      ArrowLeft: (row, item) => {
        if (hasChildren(tree, item) && state.expanded[item]) setExpanded(item, false), select(item);
        else if (tree.parent[item] >= 0) select(tree.parent[item]);
      },
      Enter: (row, item) => {
        setExpanded(item, !state.expanded[item]);
        select(item);
      },
    };

    function selectRow(row) {
      row = Math.max(0, Math.min(state.visibleCount - 1, row));
      if (row >= 0) select(state.visible[row]);
    }

    treeElement.addEventListener('keydown', (event) => {
      const action = keys[event.key];
      if (!action || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      const row = currentRow();
      if (row < 0) return selectRow(0);
      action(row, state.visible[row]);
    });

    // -- pointer --

    const itemOf = (target) => {
      const row = target.closest('[role="treeitem"]');
      return row ? Number(row.dataset.index) : -1;
    };

    treeElement.addEventListener('click', (event) => {
      const item = itemOf(event.target);
      if (item < 0) return;
      // Rows are drawn anew on each selection, so a double click is told by its count,
      // not by a dblclick event on one element.
      const onTwisty = event.target.classList.contains('twisty');
      if (onTwisty || event.detail === 2) setExpanded(item, !state.expanded[item]);
      select(item);
    });
    treeElement.addEventListener('mouseover', (event) => {
      const item = itemOf(event.target);
      if (item >= 0) describe(item);
    });

    const byteOf = (target) => {
      const cell = target.closest('[role="gridcell"]');
      return cell ? Number(cell.dataset.offset) : -1;
    };
    hexElement.addEventListener('click', (event) => {
      const offset = byteOf(event.target);
      if (offset >= 0) selectByte(offset);
    });
    let hovered = -1;
    hexElement.addEventListener('mouseover', (event) => {
      const offset = byteOf(event.target);
      if (offset < 0 || offset === hovered) return;
      hovered = offset;
      const item = leafAt(tree, offset);
      if (item >= 0) describe(item, offset);
      else say(hex(offset, 8) + '  no item');
    });

    function describe(item, offset) {
      const start = tree.start[item], end = tree.end[item];
      say((offset === undefined ? '' : hex(offset, 8) + '  ') + label(tree, item) + '  ' + hexRange(start, end) +
        '  ' + (end >= start ? end - start + 1 : 0) + ' bytes');
    }

    $('breadcrumb').addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (button) select(Number(button.dataset.index));
    });

    // -- tools --

    $('goto-form').addEventListener('submit', (event) => {
      event.preventDefault();
      goToOffset(parseOffset($('goto-input').value));
    });
    $('search-form').addEventListener('submit', (event) => {
      event.preventDefault();
      step(1);
    });
    $('search-previous').addEventListener('click', () => step(-1));
    $('search-input').addEventListener('input', () => {
      findMatches($('search-input').value);
      const count = state.search.matches.length;
      $('search-status').textContent = state.search.query ? (count ? count + ' found' : 'no match') : '';
      treeList.draw();
    });
    $('search-input').addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && event.shiftKey) {
        event.preventDefault();
        step(-1);
      }
    });

    function atFromHash() {
      const match = /^#at=(.*)$/.exec(location.hash);
      if (match) goToOffset(parseOffset(decodeURIComponent(match[1])));
    }
    window.addEventListener('hashchange', atFromHash);

    // -- notes and warnings --

    function showNotes() {
      const notes = $('notes');
      for (const text of info.notes) {
        const p = document.createElement('p');
        p.textContent = text;
        notes.append(p);
      }
      if (info.unopened > 0) {
        const p = document.createElement('p');
        p.className = 'limit';
        p.append(info.unopened + ' tags are not opened: the page holds at most ' + info.limit +
          ' items. Open one with ');
        const code = document.createElement('code');
        code.textContent = 'vizmora --at OFFSET ' + info.file;
        p.append(code, '.');
        notes.append(p);
      }
      const list = $('warnings');
      for (const warning of info.warnings) {
        const li = document.createElement('li');
        if (warning.inFile) {
          // An offset of the compressed file: no byte of the page is there.
          li.append('0x' + hex(warning.offset, 8) + ' of the compressed file ' + warning.text);
          list.append(li);
          continue;
        }
        const link = document.createElement('a');
        link.href = '#at=' + warning.offset;
        link.textContent = '0x' + hex(warning.offset, 8);
        link.addEventListener('click', (event) => {
          event.preventDefault();
          history.replaceState(null, '', '#at=' + warning.offset);
          goToOffset(warning.offset);
        });
        li.append(link, ' ' + warning.text);
        list.append(li);
      }
      $('file-stats').textContent = bytes.length + ' bytes, ' + n + ' items';
    }

    showNotes();
    rebuildVisible();
    hexList.setCount(Math.ceil(bytes.length / 16));
    if (location.hash) atFromHash();
    else if (n > 0) select(0);
    document.body.dataset.ready = 'true';
    performance.mark('viewer-ready');
  }

  start();
})();
