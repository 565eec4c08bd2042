/*
 * Keeps a one-line progress display for photos painted on several threads. A worker calls Begin to
 * get a slot, updates its atomic step and fraction fields while painting, and calls End when done.
 * Draw rebuilds the line from the running slots, while Print and Finish erase it before writing
 * ordinary lines. One mutex guards the slot list, the counters and the output, and slot fields are
 * read with relaxed loads. The line is cut to one column less than the terminal width.
 */
#include "batch/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "batch/text.h"

namespace nb::batch {

namespace {

constexpr size_t kDefaultWidth = 80;

// Columns of a UTF-8 text on a terminal: CJK and other wide characters take two.
size_t Columns(uint32_t cp) { return cp >= 0x1100 ? 2 : 1; }

// The text cut to at most width columns, whole characters only.
std::string Fit(const std::string& text, size_t width) {
  // Decodes each UTF-8 lead byte for its length, rebuilds the code point and stops before the
  // first character that would pass width. For example, with width 5, "ab" plus two wide
  // characters uses 1 + 1 + 2 = 4 columns and drops the second wide one.
  size_t used = 0, i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    n = std::min(n, text.size() - i);
    // The lead byte keeps 0x3F >> (n - 1) bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
    // for four-byte sequences.
    uint32_t cp = c < 0x80 ? c : (c & (0x3F >> (n - 1)));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    if (used + Columns(cp) > width) break;
    used += Columns(cp);
    i += n;
  }
  return text.substr(0, i);
}

// Falls back to 80 columns when the ioctl fails, for instance because out is not a terminal, or
// when it reports zero columns.
size_t TerminalWidth(std::FILE* out) {
  winsize ws{};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return kDefaultWidth;
}

}  // namespace

// step counts finished steps, and within is the share of the current one, from strokes or from
// rows. For example, with 4 steps, step 1 and rowsDone 0.5, (1 + 0.5) / 4 gives 37. A negative
// step counts as 0, and no steps counts as one.
int ProgressSlot::Percent() const {
  const int count = steps && !steps->empty() ? static_cast<int>(steps->size()) : 1;
  const int done = std::max(step.load(std::memory_order_relaxed), 0);
  const double within = strokes.load(std::memory_order_relaxed)
                            ? strokesDone.load(std::memory_order_relaxed)
                            : rowsDone.load(std::memory_order_relaxed);
  const double part = (done + std::clamp(within, 0.0, 1.0)) / count;
  return std::clamp(static_cast<int>(part * 100), 0, 100);
}

ProgressBoard::ProgressBoard(std::FILE* out, bool drawBar, bool quiet, size_t photoCount)
    : out_(out), drawBar_(drawBar && !quiet), quiet_(quiet), total_(photoCount) {}

// Slots live in a std::list, so the returned pointer stays valid while other photos begin and end.
ProgressSlot* ProgressBoard::Begin(const std::string& photo,
                                   const std::vector<std::string>* steps) {
  std::lock_guard lock(mu_);
  ProgressSlot& slot = running_.emplace_back();
  slot.photo = TerminalText(photo);
  slot.steps = steps;
  return &slot;
}

// Removes the slot by address and counts the photo as done; the pointer must not be used
// afterwards.
void ProgressBoard::End(ProgressSlot* slot) {
  std::lock_guard lock(mu_);
  running_.remove_if([slot](const ProgressSlot& s) { return &s == slot; });
  ++done_;
}

// Called with mu_ held. A carriage return followed by erase-line removes the bar, and only when
// one is showing.
void ProgressBoard::ClearLocked() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  shown_ = false;
}

void ProgressBoard::Print(const std::string& line, bool evenWhenQuiet) {
  if (quiet_ && !evenWhenQuiet) return;
  std::lock_guard lock(mu_);
  ClearLocked();
  std::fputs((line + "\n").c_str(), out_);
  std::fflush(out_);
}

// Leaving the last column free keeps the line from wrapping. Erase-to-end removes the tail of a
// longer earlier line.
void ProgressBoard::Draw() {
  if (!drawBar_) return;
  std::lock_guard lock(mu_);
  const size_t width = TerminalWidth(out_);
  const std::string line = Line(done_, total_, running_, width > 1 ? width - 1 : 1);
  std::fputs(("\r" + line + "\033[K").c_str(), out_);
  std::fflush(out_);
  shown_ = true;
}

void ProgressBoard::Finish(const std::string& summary) {
  std::lock_guard lock(mu_);
  ClearLocked();
  if (drawBar_ && !summary.empty()) std::fputs((summary + "\n").c_str(), out_);
  std::fflush(out_);
}

// For example, (3, "out", 1, 4) gives "3 paintings saved in out; 1 of 4 photos failed"; a count of
// 1 drops the "s".
std::string SummaryLine(size_t paintings, const std::string& folder, size_t failed, size_t photos) {
  const auto counted = [](size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
  };
  return counted(paintings, "painting") + " saved in " + TerminalText(folder) + "; " +
         (failed == 0 ? std::string("no photo failed")
                      : std::to_string(failed) + " of " + counted(photos, "photo") + " failed");
}

std::string ProgressBoard::Line(size_t done, size_t total, const std::list<ProgressSlot>& running,
                                size_t width) {
  // A step index that is negative or past the step list shows as "read".
  std::string line = "[" + std::to_string(done) + "/" + std::to_string(total) + "]";
  for (const ProgressSlot& s : running) {
    const int step = s.step.load(std::memory_order_relaxed);
    const std::string stepName = step >= 0 && s.steps && step < static_cast<int>(s.steps->size())
                                     ? (*s.steps)[step]
                                     : "read";
    line += " " + s.photo + " " + stepName + " " + std::to_string(s.Percent()) + "%";
  }
  return Fit(line, width);
}

}  // namespace nb::batch
