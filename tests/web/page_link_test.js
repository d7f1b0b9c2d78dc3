// The page's game links and the paced clock a watched script plays on:
//   node tests/web/page_link_test.js machines/web/page
'use strict';

const assert = require('assert');
const path = require('path');
const valounariLink = require(path.resolve(process.argv[2], 'valounari-link.js'));

const encoder = new TextEncoder();

async function linksCarryTheScriptByteForByte() {
  const scripts = [
    '# Recorded by valounari --record\nredirected\nwait 2954.666521\ntype x\ntype \\r\n',
    'type \\x82\\xff\\x00 # escapes stay escapes\n',
    'key Ctrl+Break\n'.repeat(20000),  // large, and compressed far below its size
  ];
  for (const script of scripts) {
    const bytes = encoder.encode(script);
    const fragment = await valounariLink.encode(bytes);
    assert.match(fragment, /^#w1\.[A-Za-z0-9_-]+$/, 'a compact fragment of URL-safe letters');
    assert.ok(valounariLink.isLink(fragment));
    const found = await valounariLink.decode(fragment);
    assert.strictEqual(found.error, undefined, found.error);
    assert.deepStrictEqual(found.bytes, bytes);
    if (bytes.length > 100000) assert.ok(fragment.length < bytes.length / 50, 'not compressed');
  }
  // The uncompressed form reads as well.
  const plain = await valounariLink.decode('#w0.' + Buffer.from('idle\n').toString('base64url'));
  assert.deepStrictEqual(plain.bytes, encoder.encode('idle\n'));
}

async function brokenAndForeignLinksSayWhy() {
  const bomb = await valounariLink.encode(new Uint8Array(valounariLink.MaxScriptBytes + 1));
  const cut = await valounariLink.encode(encoder.encode('idle\ntype x\n'.repeat(50)));
  const cases = [
    ['#top', 'not a link'],
    ['#w2.abcd', 'later version of the page (w2)'],
    ['#w1.not$base64', 'damaged (letters'],
    ['#w1.A', 'damaged (letters'],  // no base64 has a lone last letter
    ['#w1.', 'carries no game'],
    ['#w1.AAAA', 'damaged (cut short or altered)'],
    [cut.slice(0, cut.length - 6), 'damaged (cut short or altered)'],
    [bomb, 'larger than the page plays'],  // unpacked only up to the limit
    ['#w0.' + Buffer.alloc(valounariLink.MaxScriptBytes + 1).toString('base64url'),
     'larger than the page plays'],
  ];
  for (const [fragment, said] of cases) {
    const found = await valounariLink.decode(fragment);
    assert.strictEqual(found.bytes, undefined, fragment.slice(0, 20));
    assert.ok(found.error.includes(said), `${fragment.slice(0, 20)}: ${found.error}`);
  }
}

function thePacedClockHoldsAndChangesSpeedWithoutAJump() {
  let page = 1000;
  const pace = valounariLink.pace(() => page, 1);
  page += 500;
  assert.strictEqual(pace.now(), 500);
  pace.set(4, false);  // four times as fast from here
  page += 100;
  assert.strictEqual(pace.now(), 900);
  assert.strictEqual(pace.left(1100), 50);  // 200 ms of machine time: 50 ms of the page's
  assert.strictEqual(pace.pageTime(1100), page + 50);
  pace.set(4, true);  // held: machine time stands still, nothing is due
  page += 10000;
  assert.strictEqual(pace.now(), 900);
  assert.strictEqual(pace.left(1100), Infinity);
  assert.strictEqual(pace.left(800), 0);  // what was due still is
  pace.set(0.25, false);
  page += 400;
  assert.strictEqual(pace.now(), 1000);
}

(async () => {
  await linksCarryTheScriptByteForByte();
  await brokenAndForeignLinksSayWhy();
  thePacedClockHoldsAndChangesSpeedWithoutAJump();
  console.log('page links: all cases pass');
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
