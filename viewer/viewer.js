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
  // end, label number, tag code, depth << 2 | flags, reserved word (the field's type
  // and bits); all little-endian u32.
  function loadTree(info) {
    const n = info.items;
    const columns = decodeBase64($('movie-items').textContent);
    const words = new Uint32Array(columns.buffer, columns.byteOffset, n * 6);
    const tree = {
      n,
      start: words.subarray(0, n),
      end: words.subarray(n, 2 * n),
      labelId: words.subarray(2 * n, 3 * n),
      tagCode: words.subarray(3 * n, 4 * n),
      depthFlags: words.subarray(4 * n, 5 * n),
      reserved: words.subarray(5 * n, 6 * n),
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
  const covers = (tree, i, offset) => tree.start[i] <= offset && offset <= tree.end[i];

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
      cursor: -1, // the byte last clicked, gone to or moved to with the keyboard
      anchor: -1, // the other end of a byte range selected with Shift; -1: none
      bitRowAfter: -1, // the row of bytes under which the selected field's bits are drawn
      fieldsAt: { offset: -1, items: [] }, // the leaves that hold the cursor's byte
      expanded: new Uint8Array(n),
      visible: new Int32Array(n),
      visibleCount: 0,
      // kind 'labels': matches are items; kind 'bytes': offsets where the pattern begins
      search: { query: '', kind: 'labels', pattern: null, matches: new Int32Array(0), lowerLabels: null },
    };
    if (n > 0) state.expanded[0] = 1;

    const treeElement = $('tree');
    const hexElement = $('hex');
    const treeList = new VirtualList(treeElement, renderTreeRow);
    const hexList = new VirtualList(hexElement, renderHexRow);
    const byteRows = Math.ceil(bytes.length / 16);
    const fields = window.QuillonFieldValue;
    const tools = window.QuillonHexTools;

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

    // The hex list holds the rows of bytes and, under the row of the selected bit
    // field's last byte, one row of its bits.
    const listRowOf = (byteRow) => byteRow + (state.bitRowAfter >= 0 && byteRow > state.bitRowAfter ? 1 : 0);
    const byteRowOf = (listRow) => listRow - (state.bitRowAfter >= 0 && listRow > state.bitRowAfter ? 1 : 0);

    function renderHexRow(row) {
      if (state.bitRowAfter >= 0 && row === state.bitRowAfter + 1) return renderBitRow();
      return renderByteRow(byteRowOf(row));
    }

    function renderByteRow(row) {
      const element = document.createElement('div');
      element.className = 'row';
      element.setAttribute('role', 'row');
      const [from, to] = selectedRange();
      const [rangeFrom, rangeTo] = byteRange();
      const base = row * 16;
      let html = '<span class="offset" role="rowheader">' + hex(base, 8) + '</span>';
      let ascii = '';
      for (let k = 0; k < 16 && base + k < bytes.length; ++k) {
        const offset = base + k, value = bytes[offset];
        const selected = offset >= from && offset <= to;
        const inRange = offset >= rangeFrom && offset <= rangeTo;
        html += '<span class="byte' + (offset === state.cursor ? ' cursor' : '') + (inRange ? ' in-range' : '') +
          '" role="gridcell" data-offset="' +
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
        state.cursor = Math.min(tree.start[item], Math.max(0, bytes.length - 1));
        state.anchor = -1;
      }
      placeBitRow(item);
      if (!options.keepBytes) {
        const firstRow = listRowOf(Math.floor(Math.min(tree.start[item], Math.max(0, bytes.length - 1)) / 16));
        if (!hexList.isInView(firstRow)) hexList.reveal(firstRow, 3);
      }
      treeList.draw();
      hexList.draw();
      treeElement.setAttribute('aria-activedescendant', 'item-' + item);
      showBreadcrumb(item);
      showDetails(item);
      showFieldsAt();
      showInspector();
      showRange();
      if (!options.quiet) followInUrl(item);
    }

    function selectByte(offset, options = {}) {
      state.cursor = offset;
      if (!options.extend) state.anchor = -1;
      else if (state.anchor < 0) state.anchor = options.from;
      const item = leafAt(tree, offset);
      if (item < 0) {
        say('No item covers offset ' + offset + ' (0x' + hex(offset, 0) + ')');
        hexList.draw();
        showInspector();
        showRange();
        return;
      }
      select(item, { keepBytes: true });
      const row = listRowOf(Math.floor(offset / 16));
      if (!hexList.isInView(row)) hexList.reveal(row, 3);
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

    // Up to 16 of a leaf's bytes in hex; what they hold is told only by the item's type.
    function leafBytes(item) {
      const start = tree.start[item], end = tree.end[item];
      if (end < start || start >= bytes.length) return null;
      const slice = bytes.subarray(start, Math.min(end, bytes.length - 1) + 1);
      return Array.from(slice.subarray(0, 16), (b) => hex(b, 2)).join(' ') + (slice.length > 16 ? ' \u2026' : '');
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
      const field = fields.fieldInfo(tree.reserved[item]);
      if (field) {
        add('Type', field.typeName).id = 'detail-type';
        const placement = fields.placementText(field);
        if (placement) add('Bits', placement).id = 'detail-bits';
        const value = fields.valueShown(field, start, end, bytes);
        if (value !== null) add('Value', value).id = 'detail-value';
      }
      if (hasChildren(tree, item)) return;
      const held = leafBytes(item);
      if (held) add('Bytes', held).id = 'detail-bytes';
      if (isUnopened(item)) add('Not opened', 'vizmora --at 0x' + hex(start, 0) + ' ' + info.file);
    }

    // -- search --

    function isSearchHit(item) {
      if (state.search.kind !== 'labels') return false;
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
      search.kind = 'labels';
      if (!query) {
        search.matches = new Int32Array(0);
        return;
      }
      const pattern = tools.bytePattern(query);
      if (pattern) {
        search.kind = 'bytes';
        search.pattern = pattern;
        search.matches = tools.findBytes(bytes, pattern);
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
      if (state.search.kind === 'bytes') return stepBytes(direction);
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

    // The next or previous place of the searched bytes after the cursor, selected as a
    // byte range with the field at its first byte.
    function stepBytes(direction) {
      const matches = state.search.matches, length = state.search.pattern.length;
      const from = state.anchor >= 0 ? Math.min(state.anchor, state.cursor) : state.cursor;
      let k = 0;
      while (k < matches.length && matches[k] <= from) ++k;
      if (direction < 0) k = (from >= 0 && matches[k - 1] === from ? k - 2 : k - 1);
      k = (k + matches.length) % matches.length;
      clickedAt = -1;
      selectByte(matches[k]);
      state.anchor = matches[k] + length - 1;
      hexList.draw();
      showRange();
      $('search-status').textContent = k + 1 + ' of ' + matches.length + (matches.length >= tools.SEARCH_LIMIT ? '+' : '');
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
      if (offset < 0) return;
      if (event.shiftKey && state.cursor >= 0) selectByte(offset, { extend: true, from: state.cursor });
      else if (offset === clickedAt && state.cursor === offset && state.anchor < 0) cycleFieldsAt();
      else selectByte(offset);
      clickedAt = offset;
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

    // -- the hex view as a tool: bit row, fields at a byte, cursor, range, copy, URL --

    let clickedAt = -1; // the byte of the last click, which a second click cycles through

    // The bits of a selected bit field, drawn under the row of its last byte.
    function placeBitRow(item) {
      const field = fields.fieldInfo(tree.reserved[item]);
      const bits = fields.bitsOf(field);
      let after = -1;
      state.bitField = null;
      if (bits && bits.length) {
        const lastByte = tree.start[item] + Math.floor(Math.max(...bits) / 8);
        if (lastByte >= 0 && lastByte < bytes.length) after = Math.floor(lastByte / 16);
        state.bitField = { item, field, bits };
      }
      if (after === state.bitRowAfter) return;
      state.bitRowAfter = after;
      hexList.setCount(byteRows + (after >= 0 ? 1 : 0));
    }

    // Each byte that holds a bit of the field as its eight bits, most significant first,
    // the field's bits marked, then the field's label and value: the way a protocol
    // analyser draws a bit field inside its bytes.
    function renderBitRow() {
      const { item, field, bits } = state.bitField;
      const start = tree.start[item];
      const marked = new Set(bits);
      const firstByte = Math.floor(Math.min(...bits) / 8), lastByte = Math.floor(Math.max(...bits) / 8);
      const shownLast = Math.min(lastByte, firstByte + 7);
      const element = document.createElement('div');
      element.className = 'row bit-row';
      element.id = 'bit-row';
      element.setAttribute('role', 'row');
      let html = '<span class="offset" role="rowheader">bits</span>';
      for (let b = firstByte; b <= shownLast; ++b) {
        const offset = start + b;
        const value = offset >= 0 && offset < bytes.length ? bytes[offset] : 0;
        html += '<span class="bit-byte" data-offset="' + offset + '" title="' + hex(Math.max(0, offset), 8) + '">';
        for (let k = 0; k < 8; ++k)
          html += '<span class="bit' + (marked.has(8 * b + k) ? ' field' : '') + '">' + ((value >> (7 - k)) & 1) + '</span>';
        html += '</span>';
      }
      if (shownLast < lastByte) html += '<span class="more">\u2026</span>';
      element.innerHTML = html;
      const caption = document.createElement('span');
      caption.className = 'bit-value';
      const value = fields.valueShown(field, start, tree.end[item], bytes);
      caption.textContent = fields.placementText(field) + (value === null ? '' : ' = ' + value);
      element.append(caption);
      return element;
    }

    // The leaves that hold a byte, in pre-order; the one --at names among them.
    function fieldsAt(offset) {
      if (state.fieldsAt.offset === offset) return state.fieldsAt.items;
      const items = [];
      for (let i = 0; i < n; ) {
        if (!covers(tree, i, offset)) {
          i = tree.after[i];
          continue;
        }
        if (!hasChildren(tree, i)) items.push(i);
        ++i;
      }
      const named = leafAt(tree, offset);
      if (named >= 0 && !items.includes(named)) items.unshift(named);
      state.fieldsAt = { offset, items };
      return items;
    }

    function showFieldsAt() {
      const list = $('fields-at');
      list.replaceChildren();
      if (state.cursor < 0 || state.cursor >= bytes.length) return;
      $('fields-heading').textContent = 'Fields at byte 0x' + hex(state.cursor, 8);
      for (const i of fieldsAt(state.cursor)) {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.index = i;
        if (i === state.selected) button.setAttribute('aria-current', 'true');
        const field = fields.fieldInfo(tree.reserved[i]);
        button.append(label(tree, i));
        if (field) {
          const where = document.createElement('span');
          where.className = 'where';
          where.textContent = ' ' + (fields.placementText(field) || field.typeName);
          button.append(where);
        }
        const li = document.createElement('li');
        li.append(button);
        list.append(li);
      }
    }

    function cycleFieldsAt() {
      const items = fieldsAt(state.cursor);
      if (!items.length) return selectByte(state.cursor);
      select(items[(items.indexOf(state.selected) + 1) % items.length], { keepBytes: true });
    }

    $('fields-at').addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (button) select(Number(button.dataset.index), { keepBytes: true });
    });

    function showInspector() {
      const list = $('inspector');
      list.replaceChildren();
      if (state.cursor < 0 || state.cursor >= bytes.length) return;
      $('inspector-heading').textContent = 'At the cursor, 0x' + hex(state.cursor, 8) + ' (little-endian)';
      for (const [name, text] of tools.inspect(bytes, state.cursor)) {
        const dt = document.createElement('dt'), dd = document.createElement('dd');
        dt.textContent = name;
        dd.textContent = text;
        list.append(dt, dd);
      }
    }

    // The byte range selected with Shift, or [1, 0] when there is none.
    function byteRange() {
      if (state.anchor < 0 || state.cursor < 0) return [1, 0];
      return [Math.min(state.anchor, state.cursor), Math.min(Math.max(state.anchor, state.cursor), bytes.length - 1)];
    }

    function showRange() {
      const [from, to] = byteRange();
      $('range-status').textContent = from <= to ? to - from + 1 + ' bytes selected ' + hexRange(from, to) :
        state.cursor >= 0 ? 'cursor at 0x' + hex(state.cursor, 8) : '';
    }

    // Arrows move the cursor by a byte or a row, Page Up and Down by a view, Home and
    // End to the row's ends (with Ctrl, the movie's); Shift extends a byte range.
    const hexKeys = {
      ArrowLeft: (at) => at - 1,
      ArrowRight: (at) => at + 1,
      ArrowUp: (at) => at - 16,
      ArrowDown: (at) => at + 16,
      PageUp: (at) => at - 16 * Math.max(1, Math.floor(hexList.viewRows()) - 1),
      PageDown: (at) => at + 16 * Math.max(1, Math.floor(hexList.viewRows()) - 1),
      Home: (at, whole) => (whole ? 0 : at - (at % 16)),
      End: (at, whole) => (whole ? bytes.length - 1 : at - (at % 16) + 15),
    };

    hexElement.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && state.anchor >= 0) {
        state.anchor = -1;
        hexList.draw();
        return showRange();
      }
      const move = hexKeys[event.key];
      if (!move || event.altKey || event.metaKey || !bytes.length) return;
      event.preventDefault();
      const from = state.cursor < 0 ? 0 : state.cursor;
      const to = Math.max(0, Math.min(bytes.length - 1, move(from, event.ctrlKey)));
      clickedAt = -1;
      selectByte(to, { extend: event.shiftKey, from });
    });

    // The range with Shift, else the selected item's bytes.
    function copiedRange() {
      const range = byteRange();
      return range[0] <= range[1] ? range : selectedRange();
    }

    let copyFormat = null; // set by the copy buttons for the copy event they cause
    function copyAs(format) {
      copyFormat = format;
      document.execCommand('copy');
      copyFormat = null;
    }

    document.addEventListener('copy', (event) => {
      const format = copyFormat || (document.activeElement === hexElement ? 'hex' : null);
      if (!format) return;
      const [from, to] = copiedRange();
      if (from > to || to >= bytes.length) return;
      event.clipboardData.setData('text/plain', tools.copyText(bytes, from, to, format));
      event.preventDefault();
      say('Copied ' + (to - from + 1) + ' bytes as ' + format);
    });
    $('copy-hex').addEventListener('click', () => copyAs('hex'));
    $('copy-text').addEventListener('click', () => copyAs('text'));

    // The URL names the selected item: #at= an offset where --at names it, else with
    // &field= or &up=. Written once the selection settles.
    let urlTimer = 0;
    function followInUrl(item) {
      clearTimeout(urlTimer);
      urlTimer = setTimeout(() => {
        const hash = hashOf(item);
        if (location.hash === hash) return;
        try {
          history.replaceState(null, '', hash);
        } catch (error) {
          // Browsers may refuse many changes in a row; the next selection tries again.
        }
      }, 100);
    }

    function hashOf(item) {
      const start = tree.start[item], end = Math.min(tree.end[item], bytes.length - 1);
      const inside = (offset) => offset >= start && offset <= end;
      const at = inside(state.cursor) ? state.cursor : start;
      // A few bytes only: finding the leaf at an offset walks the leaves.
      for (const offset of [at, start, start + 1, start + 2, end]) if (inside(offset) && leafAt(tree, offset) === item) return '#at=' + offset;
      const k = fieldsAt(at).indexOf(item);
      if (k >= 0) return '#at=' + at + '&field=' + k;
      let up = 0, p = leafAt(tree, at);
      while (p >= 0 && p !== item) p = tree.parent[p], ++up;
      return p === item && up > 0 ? '#at=' + at + '&up=' + up : '#at=' + at;
    }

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
      const more = state.search.kind === 'bytes' && count >= tools.SEARCH_LIMIT ? '+' : '';
      $('search-status').textContent = state.search.query ? (count ? count + more + ' found' : 'no match') : '';
      treeList.draw();
    });
    $('search-input').addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && event.shiftKey) {
        event.preventDefault();
        step(-1);
      }
    });

    // #at=OFFSET names the item that --at names; &field=K the K-th of the fields that
    // share that byte, &up=N the item N levels above it.
    function atFromHash() {
      const match = /^#at=(.*?)(?:&(field|up)=(\d+))?$/.exec(location.hash);
      if (!match) return;
      goToOffset(parseOffset(decodeURIComponent(match[1])));
      if (!match[2] || state.selected < 0 || state.cursor < 0) return;
      const k = Number(match[3]);
      if (match[2] === 'field') {
        const items = fieldsAt(state.cursor);
        if (k < items.length) select(items[k], { keepBytes: true });
      } else {
        let item = state.selected;
        for (let up = k; up > 0 && tree.parent[item] >= 0; --up) item = tree.parent[item];
        select(item, { keepBytes: true });
      }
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
    hexList.setCount(byteRows);
    if (location.hash) atFromHash();
    else if (n > 0) select(0, { quiet: true });
    document.body.dataset.ready = 'true';
    performance.mark('viewer-ready');
  }

  start();
})();
