#include "services/flood_fill.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "services/flood_fill_detail.h"
#include "services/row_paint.h"

namespace vl {
namespace {

static_assert(alignof(Frame) >= RowPaintAlignment && offsetof(Frame, pixels) == 0 &&
              sizeof(Frame::pixels) % RowPaintAlignment == 0);

enum class Direction : std::int8_t { up = -1, down = 1 };

Direction opposite(Direction d) {
  return d == Direction::up ? Direction::down : Direction::up;
}

struct PendingRun {
  std::int16_t x = 0;  // left end
  std::int16_t y = 0;
  std::int16_t length = 0;
  Direction direction = Direction::down;
};

// First-in first-out queue of pending runs that holds at most `limit` entries. A push that finds
// it full, or cannot get the memory to grow, fails.
class RunQueue {
 public:
  explicit RunQueue(std::size_t limit) : limit_(limit) {}

  bool reserve_start() {
    if (limit_ < 2) return false;
    return grow(std::min<std::size_t>(limit_, 64));
  }
  bool push(const PendingRun& run) {
    if (count_ == limit_) return false;
    if (count_ == slots_.size() && !grow(std::min(limit_, slots_.size() * 2))) return false;
    slots_[wrap(head_ + count_)] = run;
    ++count_;
    return true;
  }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The i-th entry from the front.
  PendingRun& operator[](std::size_t i) { return slots_[wrap(head_ + i)]; }
  PendingRun pop() {
    PendingRun run = slots_[head_];
    head_ = wrap(head_ + 1);
    --count_;
    return run;
  }

 private:
  // An index below twice the capacity, brought into it.
  std::size_t wrap(std::size_t i) const { return i >= slots_.size() ? i - slots_.size() : i; }

  bool grow(std::size_t capacity) {
    try {
      std::vector<PendingRun> bigger(capacity);
      for (std::size_t i = 0; i < count_; ++i) bigger[i] = slots_[wrap(head_ + i)];
      slots_.swap(bigger);
      head_ = 0;
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  std::size_t limit_;
  std::vector<PendingRun> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

class FloodFill {
 public:
  FloodFill(Frame& frame, RowColours& colours, const ClipRect& clip, std::uint8_t fill,
            std::uint8_t border, std::size_t queue_limit, int rounds_at_once)
      : frame_(frame),
        colours_(colours),
        clip_(clip),
        fill_(fill),
        border_(border),
        rounds_at_once_(rounds_at_once),
        queue_(queue_limit) {}

  bool run(int x, int y) {
    if (!queue_.reserve_start()) return false;
    std::uint8_t* row = row_of(y);
    const int right = right_of(row, y, x).end;
    const int left = left_of(row, y, x - 1).end;
    painted(y, left, right);
    PendingRun start{static_cast<std::int16_t>(left), static_cast<std::int16_t>(y),
                     static_cast<std::int16_t>(right - left + 1), Direction::down};
    if (!queue_.push(start)) return false;
    start.direction = Direction::up;
    if (!examine(start)) return false;
    while (!queue_.empty()) {
      if (!examine(queue_.pop())) return false;
    }
    return true;
  }

 private:
  std::uint8_t* row_of(int y) {
    return frame_.pixels.data() + static_cast<std::size_t>(y) * ScreenWidth;
  }

  // What a row's colours say about painting it: without the border colour the run goes to the
  // clip's edge, and without the fill colour every pixel changes.
  enum class Shortcut { read, paint, nothing_changes };
  Shortcut shortcut(int y) const {
    const RowColours::Mask m = colours_[y];
    if (m & RowColours::bit(border_)) return Shortcut::read;
    if (m == RowColours::bit(fill_)) return Shortcut::nothing_changes;
    if (m & RowColours::bit(fill_)) return Shortcut::read;
    return Shortcut::paint;
  }

  // paint_right and paint_left up to the clip on row y, taking the shortcut where there is one.
  // Row y's colours must not yet count the run being painted.
  Painted right_of(std::uint8_t* row, int y, int from) {
    const int last = clip_.xmax;
    if (from > last) return {from - 1, false};
    switch (shortcut(y)) {
      case Shortcut::paint:
        std::memset(row + from, fill_, static_cast<std::size_t>(last - from + 1));
        return {last, true};
      case Shortcut::nothing_changes:
        return {last, false};
      case Shortcut::read:
        break;
    }
    return paint_right(row, from, last, fill_, border_);
  }
  Painted left_of(std::uint8_t* row, int y, int from) {
    const int first = clip_.xmin;
    if (from < first) return {from + 1, false};
    switch (shortcut(y)) {
      case Shortcut::paint:
        std::memset(row + first, fill_, static_cast<std::size_t>(from - first + 1));
        return {first, true};
      case Shortcut::nothing_changes:
        return {first, false};
      case Shortcut::read:
        break;
    }
    return paint_left(row, from, first, fill_, border_);
  }
  // Row y holds the fill colour from left to right now.
  void painted(int y, int left, int right) {
    if (right < left) return;
    if (left == 0 && right == ScreenWidth - 1)
      colours_.only(y, fill_);
    else
      colours_.add(y, fill_);
  }

  bool whole_width(const PendingRun& r) const {
    return r.x == clip_.xmin && r.x + r.length - 1 == clip_.xmax;
  }

  // How many rounds of the queue (each entry taken and examined once, in order) are known
  // beforehand to do no more than this: every entry is a run across the whole clip, and the row
  // it examines is a "paint" row that no other entry touches in these rounds, so each entry paints
  // that row whole and is replaced by the run one row on. The queue then keeps its length and its
  // order, and no row's colours change under another entry's feet. Only a short queue is looked
  // at: a long one is a fill among many borders, which has few such rounds.
  int known_rounds() {
    constexpr std::size_t MostEntries = 8;
    const std::size_t n = queue_.size();
    if (n > MostEntries || rounds_at_once_ < 2) return 0;
    int rounds = rounds_at_once_;
    for (std::size_t i = 0; i < n; ++i) {
      const PendingRun& r = queue_[i];
      if (!whole_width(r)) return 0;
      rounds =
          std::min(rounds, r.direction == Direction::down ? clip_.ymax - r.y : r.y - clip_.ymin);
    }
    // Entry a examines the rows a.y + d, ..., a.y + rounds * d (d its direction); no two entries'
    // rows may meet. In a fill as it runs this never limits them (a painted row is no "paint" row,
    // the painted area is all of a piece, and no whole row is queued twice the same way), but the
    // rounds do not rest on that.
    for (std::size_t i = 0; i < n && rounds >= 2; ++i) {
      for (std::size_t j = i + 1; j < n && rounds >= 2; ++j) {
        const PendingRun& a = queue_[i];
        const PendingRun& b = queue_[j];
        if (a.direction == b.direction) {
          rounds = std::min(rounds, std::abs(a.y - b.y));
        } else {
          const PendingRun& down = a.direction == Direction::down ? a : b;
          const PendingRun& up = a.direction == Direction::down ? b : a;
          if (down.y < up.y) rounds = std::min(rounds, (up.y - down.y - 1) / 2);
        }
      }
    }
    // A "paint" row has neither the border colour nor the fill colour.
    const RowColours::Mask stops = RowColours::bit(border_) | RowColours::bit(fill_);
    for (std::size_t i = 0; i < n && rounds >= 2; ++i) {
      const PendingRun& r = queue_[i];
      const int step = static_cast<int>(r.direction);
      rounds = colours_.rows_without(r.y + step, step, rounds, stops);
    }
    return rounds;
  }

  // Does what `rounds` rounds of taking and examining the queue's entries would do, as
  // known_rounds() found it.
  void work_rounds(int rounds) {
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      PendingRun& r = queue_[i];
      const int top = r.direction == Direction::down ? r.y + 1 : r.y - rounds;
      const int bottom = top + rounds - 1;
      if (r.length == ScreenWidth) {  // the rows are one stretch of memory
        std::memset(row_of(top), fill_, static_cast<std::size_t>(rounds) * ScreenWidth);
        colours_.only(top, bottom, fill_);
      } else {
        for (int y = top; y <= bottom; ++y)
          std::memset(row_of(y) + r.x, fill_, static_cast<std::size_t>(r.length));
        colours_.add(top, bottom, fill_);
      }
      r.y = static_cast<std::int16_t>(r.y + rounds * static_cast<int>(r.direction));
    }
  }

  void work_known_rounds() {
    if (const int rounds = known_rounds(); rounds >= 2) work_rounds(rounds);
  }

  bool queue_run(int left, int y, int right, Direction direction) {
    return queue_.push({static_cast<std::int16_t>(left), static_cast<std::int16_t>(y),
                        static_cast<std::int16_t>(right - left + 1), direction});
  }

  // Fills the runs of the next row in `r.direction` that touch r's columns and queues them;
  // stretches that reach two or more pixels past r's ends are queued the other way, so the fill
  // turns corners. A run is queued only when its fill changed some pixel.
  bool examine(const PendingRun& r) {
    const int y = r.y + static_cast<int>(r.direction);
    if (y < clip_.ymin || y > clip_.ymax) return true;
    std::uint8_t* row = row_of(y);
    const int r_left = r.x;
    const int r_right = r.x + r.length - 1;
    if (r_left == clip_.xmin && r_right == clip_.xmax) {
      // A run across the whole clip over a row without the border: the row's run is the same
      // columns, and nothing turns a corner.
      const Shortcut how = shortcut(y);
      if (how == Shortcut::nothing_changes) return true;
      if (how == Shortcut::paint) {
        std::memset(row + r_left, fill_, static_cast<std::size_t>(r.length));
        painted(y, r_left, r_right);
        if (!queue_run(r_left, y, r_right, r.direction)) return false;
        // The queue is between two entries, as at each turn of run()'s loop. Rounds at once can
        // only start after a whole row painted unread, so fills among borders, such as the
        // game's, never pay for looking for them.
        work_known_rounds();
        return true;
      }
    }
    for (int x = r_left; x <= r_right;) {
      // The first pixel goes to paint_right unlooked-at: most rows of a large fill start open.
      if (x > r_left && row[x] == border_) {
        ++x;
        continue;
      }
      const Painted rest = right_of(row, y, x);
      const int right = rest.end;
      if (right < x) {  // x has the border colour
        ++x;
        continue;
      }
      // Only a run that starts at r's left end can reach past it: any later one follows a border.
      Painted before{x, false};
      if (x == r_left && x > clip_.xmin) before = left_of(row, y, x - 1);
      const int left = before.end;
      painted(y, left, right);
      if ((before.changed || rest.changed) && !queue_run(left, y, right, r.direction)) return false;
      if (left <= r_left - 2 && before.changed &&
          !queue_run(left, y, r_left - 1, opposite(r.direction))) {
        return false;
      }
      if (right >= r_right + 2 && !queue_run(r_right + 1, y, right, opposite(r.direction))) {
        return false;
      }
      x = right + 1;
    }
    return true;
  }

  Frame& frame_;
  RowColours& colours_;
  const ClipRect& clip_;
  std::uint8_t fill_;
  std::uint8_t border_;
  int rounds_at_once_;
  RunQueue queue_;
};

}  // namespace

bool fill_area(Frame& frame, RowColours& colours, const ClipRect& clip, int x, int y,
               std::uint8_t fill, std::uint8_t border, std::size_t queue_limit) {
  return FloodFill(frame, colours, clip, fill, border, queue_limit, ScreenHeight).run(x, y);
}

bool detail::fill_area_in_rounds(Frame& frame, RowColours& colours, const ClipRect& clip, int x,
                                 int y, std::uint8_t fill, std::uint8_t border,
                                 std::size_t queue_limit, int rounds_at_once) {
  return FloodFill(frame, colours, clip, fill, border, queue_limit, rounds_at_once).run(x, y);
}

}  // namespace vl
