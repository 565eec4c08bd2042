#pragma once
// The steps a person can undo and redo, within a memory budget: each keeps the session as it
// was before it (undo) or after it (redo), with what the face keeps beside the session (`Kept`:
// the window's recorded steps, its file list's choice, ...).
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "core/session.h"
#include "core/undo_point.h"

namespace nb {

template <class Kept>
class UndoHistory {
 public:
  explicit UndoHistory(size_t budget) : budget_(budget) {}

  /// Before a step: keeps what the step can change, unless it cannot fit in the budget even
  /// alone (false; the history is then emptied, since no earlier point could be brought back
  /// over a step that kept none). A step begun before and not ended is forgotten.
  bool Begin(const Session& s, std::string label, StepChanges changes, Kept kept) {
    pending_.reset();
    const size_t estimate = UndoPoint::Estimate(s, changes);
    // A compressed point's size is known once taken.
    if (estimate > budget_ && !UndoPoint::Compresses(estimate)) {
      Clear();
      return false;
    }
    UndoPoint point(s, changes);
    if (point.Bytes() > budget_) {
      Clear();
      return false;
    }
    pending_.emplace(Entry{std::move(label), std::move(point), std::move(kept)});
    return true;
  }
  /// While the step runs: where its pass keeps the photo's rows, if its point asked for that.
  SourceRowKeeper* Keeper() { return pending_ ? pending_->point.Keeper() : nullptr; }

  /// The step changed the session `s`: it can be undone, and nothing can be redone any more.
  /// The oldest steps go while the history holds more than its budget.
  void Done(const Session& s) {
    if (!pending_) return;
    pending_->point.Finish(s);
    redo_.clear();
    undo_.push_back(std::move(*pending_));
    pending_.reset();
    Trim();
  }
  /// The step changed nothing (a check refused it): nothing to undo.
  void Unchanged() { pending_.reset(); }
  /// The step was stopped midway: the session as before it. Returns what was kept beside it;
  /// nothing when the step had no undo point.
  std::optional<Kept> RollBack(Session& s) {
    if (!pending_) return std::nullopt;
    Entry e = std::move(*pending_);
    pending_.reset();
    e.point.Restore(s);
    return std::move(e.kept);
  }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  /// The caption of the step an undo or a redo would take back or do again.
  const std::string& UndoLabel() const { return undo_.back().label; }
  const std::string& RedoLabel() const { return redo_.back().label; }

  /// The session as before the last step; `now` is what the face keeps beside the session as
  /// it is, for a redo. Returns what was kept beside the session brought back.
  std::optional<Kept> Undo(Session& s, Kept now) { return Move(s, undo_, redo_, std::move(now)); }
  /// The session as after the step last undone.
  std::optional<Kept> Redo(Session& s, Kept now) { return Move(s, redo_, undo_, std::move(now)); }

  void Clear() {
    undo_.clear();
    redo_.clear();
  }
  /// Memory the kept steps hold.
  size_t Bytes() const {
    size_t bytes = 0;
    for (const auto* side : {&undo_, &redo_}) {
      for (const Entry& e : *side) bytes += e.point.Bytes();
    }
    return bytes;
  }
  size_t Budget() const { return budget_; }
  /// A new budget, the oldest steps going at once where they no longer fit.
  void SetBudget(size_t bytes) {
    budget_ = bytes;
    Trim();
  }
  size_t UndoSteps() const { return undo_.size(); }

 private:
  struct Entry {
    std::string label;
    UndoPoint point;
    Kept kept;
  };

  std::optional<Kept> Move(Session& s, std::deque<Entry>& from, std::deque<Entry>& to, Kept now) {
    if (from.empty()) return std::nullopt;
    Entry e = std::move(from.back());
    from.pop_back();
    // The other way back keeps the same parts of the session as they are now.
    to.push_back(Entry{e.label, UndoPoint(s, e.point.Changes()), std::move(now)});
    e.point.Restore(s);
    Trim();
    return std::move(e.kept);
  }

  // The oldest undo goes first, then the farthest redo; the last step done stays, as Begin
  // found it fits.
  void Trim() {
    while (Bytes() > budget_) {
      if (undo_.size() > 1) {
        undo_.pop_front();
      } else if (!redo_.empty()) {
        redo_.pop_front();
      } else {
        break;
      }
    }
  }

  size_t budget_;
  std::deque<Entry> undo_, redo_;
  std::optional<Entry> pending_;
};

}  // namespace nb
