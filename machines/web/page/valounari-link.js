// A game in the page's address: a key script packed into the fragment (which no server sees),
// and the paced clock a watched script plays on. Both without the page, so that Node can test
// them.
//   #w1.DATA  the script compressed with deflate-raw (CompressionStream), in base64url;
//   #w0.DATA  the script as it is, in base64url, where the browser cannot compress.
'use strict';

const valounariLink = (() => {
  // The most a script may be, as the module takes it (machines/web/watched_script.h).
  const MaxScriptBytes = 1024 * 1024;
  // An address longer than this is no link of ours; browsers keep a few megabytes.
  const MaxFragment = 2 * 1024 * 1024;
  const Prefix = /^#?w(\d+)\.(.*)$/s;

  function canCompress() {
    try {
      return typeof CompressionStream === 'function' &&
          typeof DecompressionStream === 'function' && !!new CompressionStream('deflate-raw');
    } catch (e) {
      return false;  // a browser with the streams but not this format
    }
  }

  function toBase64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes, or null when `text` is not base64url.
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Everything a stream gives, as one array; rejects once it passes `limit` bytes.
  async function drain(readable, limit) {
    const reader = readable.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        reader.cancel().catch(() => {});
        throw new RangeError('too large');
      }
      parts.push(value);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  async function through(bytes, stream, limit) {
    const writer = stream.writable.getWriter();
    writer.write(bytes).catch(() => {});
    writer.close().catch(() => {});
    return drain(stream.readable, limit);
  }

  // The fragment ('#w1.…') that carries `bytes`.
  async function encode(bytes) {
    if (!canCompress()) return '#w0.' + toBase64url(bytes);
    const packed = await through(bytes, new CompressionStream('deflate-raw'), Infinity);
    return '#w1.' + toBase64url(packed);
  }

  // Whether `fragment` is meant as one of these links (well formed or not).
  function isLink(fragment) {
    return Prefix.test(fragment || '');
  }

  // The script a fragment carries: {bytes} or {error: what is wrong, said to the player}.
  async function decode(fragment) {
    const match = Prefix.exec(fragment || '');
    if (!match) return {error: 'it is not a link to a game of valounari'};
    if (fragment.length > MaxFragment) return {error: 'it is longer than a game link can be'};
    const version = match[1];
    if (version !== '0' && version !== '1') {
      return {error: `it was made by a later version of the page (w${version}); reload the page`};
    }
    const data = fromBase64url(match[2]);
    if (data === null) return {error: 'it is damaged (letters that a game link does not use)'};
    if (data.length === 0) return {error: 'it carries no game'};
    if (version === '0') {
      if (data.length > MaxScriptBytes) return {error: 'its game is larger than the page plays'};
      return {bytes: data};
    }
    if (!canCompress()) {
      return {error: 'this browser cannot unpack it (no DecompressionStream with deflate-raw)'};
    }
    try {
      return {bytes: await through(data, new DecompressionStream('deflate-raw'), MaxScriptBytes)};
    } catch (e) {
      if (e instanceof RangeError) return {error: 'its game is larger than the page plays'};
      return {error: 'it is damaged (cut short or altered): its game cannot be unpacked'};
    }
  }

  // Machine time in milliseconds for a watched script: the page clock `pageNow` times `speed`,
  // standing still while held; it never goes backwards, whatever is changed when.
  function pace(pageNow, speed) {
    const p = {speed, held: false, since: pageNow(), base: 0};
    p.now = () => (p.held ? p.base : p.base + (pageNow() - p.since) * p.speed);
    p.set = (newSpeed, held) => {
      p.base = p.now();
      p.since = pageNow();
      p.speed = newSpeed;
      p.held = held;
    };
    // The page clock's time when machine time reaches `ms` (while not held).
    p.pageTime = (ms) => p.since + (ms - p.base) / p.speed;
    // How long, in page milliseconds, until machine time reaches `ms`: Infinity while held.
    p.left = (ms) => {
      const machineLeft = ms - p.now();
      if (machineLeft <= 0) return 0;
      return p.held ? Infinity : machineLeft / p.speed;
    };
    return p;
  }

  return {MaxScriptBytes, encode, decode, isLink, pace, canCompress};
})();

if (typeof module !== 'undefined') module.exports = valounariLink;
