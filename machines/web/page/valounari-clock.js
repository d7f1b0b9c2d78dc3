// The page's clock in milliseconds: performance.now() until sound runs, then the audio clock,
// so that machine time is what the player hears. Browsers get the audio clock wrong in several
// ways (WebKit's output timestamp runs at twice the speed of performance.now(), a context can
// report 'running' while its time stands still), so every audio reading is checked against
// performance.now() and dropped for the next source when it misbehaves. Whatever the sources
// do, the clock never goes backwards and never stands still for long while time passes.
'use strict';

const valounariClock = (() => {
  // A source is judged over windows of at least this long...
  const WindowMs = 200;
  // ...and must have moved at a rate of performance.now() within these bounds.
  const MinRate = 0.75;
  const MaxRate = 1.33;
  // An output timestamp this far from performance.now() is wrong.
  const StaleMs = 500;
  // currentTime moves in steps (a render quantum, or a whole buffer); between two steps it is
  // carried on with performance.now() by at most this much.
  const StepMs = 50;

  // Judges one source against performance.now(), window by window: null while a window is
  // still open, then whether the source kept its rate over it.
  function rateJudge() {
    let from = null;
    return {
      reset() {
        from = null;
      },
      judge(value, now) {
        if (from === null) from = {value, now};
        const elapsed = now - from.now;
        if (elapsed < WindowMs) return null;
        const rate = (value - from.value) / elapsed;
        from = {value, now};
        return rate >= MinRate && rate <= MaxRate;
      },
    };
  }

  function create(perfNow) {
    let audio = null;
    // The output timestamp: untried, trusted after a good window, or given up for this context.
    let stampState = 'untried';
    const stampPerf = rateJudge();
    const stampContext = rateJudge();
    // currentTime, carried on between its steps; off for a window after a bad one.
    const step = {value: -1, at: 0};
    const contextJudge = rateJudge();
    let contextOffUntil = -Infinity;

    const state = {source: 'perf', offset: 0, last: 0};

    function finite(x) {
      return typeof x === 'number' && Number.isFinite(x);
    }

    // The audio clock from the output timestamp (what is heard now), in context milliseconds;
    // null until the timestamp has kept its rate over a window, or once it has not.
    function fromStamp(now) {
      if (stampState === 'bad' || typeof audio.getOutputTimestamp !== 'function') return null;
      let stamp;
      try {
        stamp = audio.getOutputTimestamp();
      } catch (e) {
        stampState = 'bad';
        return null;
      }
      const ct = stamp ? stamp.contextTime : undefined;
      const pt = stamp ? stamp.performanceTime : undefined;
      if (finite(ct) && finite(pt) && ct === 0 && pt === 0) return null;  // not playing yet
      if (!finite(ct) || !finite(pt) || ct < 0 || Math.abs(now - pt) > StaleMs) {
        stampState = 'bad';
        return null;
      }
      const perfRate = stampPerf.judge(pt, now);
      const contextRate = stampContext.judge(ct * 1000, now);
      if (perfRate === false || contextRate === false) {
        stampState = 'bad';
        return null;
      }
      if (perfRate && contextRate) stampState = 'trusted';
      return stampState === 'trusted' ? ct * 1000 + (now - pt) : null;
    }

    // The audio clock from currentTime (what is rendered now), in context milliseconds; null
    // while it stands still or runs off its rate.
    function fromContext(now) {
      const t = audio.currentTime;
      if (!finite(t) || t <= 0) return null;
      if (t !== step.value) {
        step.value = t;
        step.at = now;
      }
      const ms = t * 1000 + Math.min(now - step.at, StepMs);
      if (contextJudge.judge(ms, now) === false) contextOffUntil = now + WindowMs;
      return now < contextOffUntil ? null : ms;
    }

    function resetJudges() {
      stampPerf.reset();
      stampContext.reset();
      contextJudge.reset();
      step.value = -1;
      contextOffUntil = -Infinity;
    }

    // 'perf', 'context' or 'stamp', and its reading in milliseconds.
    function reading(now) {
      if (!audio || audio.state !== 'running') {
        resetJudges();
        return {source: 'perf', ms: now};
      }
      const context = fromContext(now);
      if (context === null) return {source: 'perf', ms: now};
      const stamp = fromStamp(now);
      if (stamp !== null) return {source: 'stamp', ms: stamp};
      return {source: 'context', ms: context};
    }

    // A change of source carries the clock on from where it was, without a jump.
    function now() {
      const r = reading(perfNow());
      if (r.source !== state.source) {
        state.source = r.source;
        state.offset = state.last - r.ms;
      }
      const t = Math.max(state.last, r.ms + state.offset);
      state.last = t;
      return t;
    }

    return {
      // The page's AudioContext, once it has one.
      attach(context) {
        audio = context;
        stampState = 'untried';
        resetJudges();
      },
      now,
      // 'perf', or the audio clock's 'context' (currentTime) or 'stamp' (output timestamp), as
      // of the last reading.
      source: () => state.source,
      audio: () => state.source !== 'perf',
      stampState: () => stampState,
      // The audio context's time in seconds at clock time `ms`, while the source is audio.
      contextSeconds: (ms) => (ms - state.offset) / 1000,
    };
  }

  return {create};
})();

if (typeof module !== 'undefined') module.exports = valounariClock;
