// The page's clock against audio clocks that behave and misbehave as browsers' do, on a
// simulated performance.now():   node tests/web/page_clock_test.js machines/web/page
'use strict';

const assert = require('assert');
const path = require('path');
const valounariClock = require(path.resolve(process.argv[2], 'valounari-clock.js'));

const SoundAt = 1000;       // the context starts running (ms of performance.now())
const RunMs = 8000;         // how long each case runs
const LatencyMs = 30;       // the output's latency: what is heard is this much behind currentTime
const QuantumMs = 128 / 48; // one render quantum

// currentTime as a browser reports it, in steps of `stepMs`, starting at SoundAt.
function rendered(t, stepMs = QuantumMs) {
  return t < SoundAt ? 0 : Math.floor((t - SoundAt) / stepMs) * stepMs / 1000;
}
// A correct output timestamp, refreshed every 10 ms.
function goodStamp(t) {
  if (t < SoundAt + LatencyMs) return {contextTime: 0, performanceTime: 0};
  const pt = t - (t % 10);
  return {contextTime: (pt - SoundAt - LatencyMs) / 1000, performanceTime: pt};
}

const cases = [
  // [name, currentTime(t), getOutputTimestamp(t) or null, state(t), source at the end, stamp]
  ['a correct timestamp', rendered, goodStamp, null, 'stamp', 'trusted'],
  ['no timestamp', rendered, null, null, 'context', 'untried'],
  ['a timestamp still zero', rendered, () => ({contextTime: 0, performanceTime: 0}), null,
   'context', 'untried'],
  // WebKit: performanceTime at twice the rate of performance.now().
  ['performanceTime at twice the rate', rendered,
   (t) => ({contextTime: rendered(t), performanceTime: SoundAt + 2 * (t - SoundAt)}), null,
   'context', 'bad'],
  ['a timestamp standing still', rendered,
   (t) => ({contextTime: 0.5, performanceTime: Math.min(t, SoundAt + 500)}), null, 'context', 'bad'],
  ['performanceTime ahead of performance.now()', rendered,
   (t) => ({contextTime: rendered(t), performanceTime: t + 5000}), null, 'context', 'bad'],
  ['contextTime at half the rate', rendered,
   (t) => ({contextTime: rendered(t) / 2, performanceTime: t}), null, 'context', 'bad'],
  ['a timestamp of NaN', rendered, () => ({contextTime: NaN, performanceTime: NaN}), null,
   'context', 'bad'],
  ['a timestamp that throws', rendered, () => { throw new Error('not supported'); }, null,
   'context', 'bad'],
  ['currentTime in steps of 40 ms', (t) => rendered(t, 40), null, null, 'context', 'untried'],
  // A context that says 'running' while its time stands still or races.
  ['currentTime standing still', (t) => Math.min(rendered(t), 0.4), goodStamp, null, 'perf',
   'trusted'],
  ['currentTime at twice the rate', (t) => 2 * rendered(t), null, null, 'perf', 'untried'],
  ['currentTime jumping back a second', (t) => rendered(t) - (t > 4000 ? 1 : 0), null, null,
   'context', 'untried'],
  // Suspended in silence and resumed, time carried on meanwhile.
  ['a context suspended for a second', rendered, goodStamp,
   (t) => (t > 3000 && t < 4000 ? 'suspended' : 'running'), 'stamp', 'trusted'],
];

let failures = 0;
for (const [name, currentTime, stamp, stateAt, source, stampState] of cases) {
  try {
    let t = 0;
    const clock = valounariClock.create(() => t);
    const context = {
      get currentTime() { return currentTime(t); },
      get state() { return t < SoundAt ? 'suspended' : stateAt ? stateAt(t) : 'running'; },
    };
    if (stamp) context.getOutputTimestamp = () => stamp(t);
    clock.attach(context);

    // Readings at uneven steps of up to 16 ms, as the page reads it.
    let seed = 12345;
    let last = -Infinity;
    let movedAt = 0;
    let longestStill = 0;
    let atTwoSeconds = null;
    while (t < RunMs) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      t += 0.1 + (seed / 2147483648) * 16;
      const ms = clock.now();
      assert.ok(ms >= last, `the clock went back from ${last} to ${ms} at ${t}`);
      if (ms > last) {
        longestStill = Math.max(longestStill, t - movedAt);
        movedAt = t;
      }
      last = ms;
      if (atTwoSeconds === null && t >= RunMs - 2000) atTwoSeconds = {t, ms};
    }
    longestStill = Math.max(longestStill, t - movedAt);
    assert.ok(longestStill <= 250, `the clock stood still for ${longestStill.toFixed(0)} ms`);
    const rate = (last - atTwoSeconds.ms) / (t - atTwoSeconds.t);
    assert.ok(rate > 0.97 && rate < 1.03, `over the last two seconds it ran at ${rate}`);
    assert.ok(Math.abs(last - t) < 1200, `it ended ${(last - t).toFixed(0)} ms off`);
    assert.strictEqual(clock.source(), source, 'the source at the end');
    assert.strictEqual(clock.stampState(), stampState, 'the output timestamp');
    console.log(`ok: ${name}`);
  } catch (e) {
    ++failures;
    console.log(`FAILED: ${name}: ${e.message}`);
  }
}
process.exit(failures === 0 ? 0 : 1);
