// Form1's undo and redo: every step that changes the pad or the session (a command, a photo
// chosen, a toggle that chooses it again) can be taken back and done again, within a memory
// budget; a step stopped with Esc is taken back at once.
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>
#include <string>

#include "core/session.h"
#include "settings/memory_budget.h"
#include "timelapse/live_recording.h"
#include "ui/folder_lists.h"
#include "ui/form1.h"
#include "ui/qt_services.h"
#include "ui/saved_path.h"

namespace nb::ui {

namespace {

constexpr char kUndoCaption[] = "元に戻す";
constexpr char kRedoCaption[] = "やり直す";

// A quarter of what the window may use, at most 1 GiB: the rest is the painting's.
size_t HistoryBudget() {
  constexpr uint64_t kMost = uint64_t{1} << 30;
  const std::optional<uint64_t> available = settings::AvailableMemory();
  return static_cast<size_t>(available ? std::min(*available / 4, kMost) : kMost);
}

}  // namespace

void Form1::BuildUndo() {
  history_ = std::make_unique<UndoHistory<StepsKept>>(HistoryBudget());
  // A value box keeps Ctrl+Z for its own text while it has the focus, as any editor does.
  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, this, &Form1::Undo);
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
    auto* redo = new QShortcut(keys, this);
    connect(redo, &QShortcut::activated, this, &Form1::Redo);
  }
}

void Form1::AddUndoActions(QMenu* menu) {
  const auto caption = [](const char* what, bool can, const std::string& step) {
    return QString::fromUtf8(what) +
           (can ? QString::fromUtf8("：") + QString::fromStdString(step) : QString());
  };
  const bool canUndo = history_->CanUndo(), canRedo = history_->CanRedo();
  QAction* undo =
      menu->addAction(caption(kUndoCaption, canUndo, canUndo ? history_->UndoLabel() : ""),
                      QKeySequence::Undo, this, &Form1::Undo);
  undo->setObjectName("Undo");
  undo->setEnabled(canUndo);
  QAction* redo =
      menu->addAction(caption(kRedoCaption, canRedo, canRedo ? history_->RedoLabel() : ""),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, &Form1::Redo);
  redo->setObjectName("Redo");
  redo->setEnabled(canRedo);
}

Form1::StepsKept Form1::KeepSteps() const {
  const QtServices::RandomPosition at = services_.Position();
  return {steps_,  stepsBase_, seed_,
          at.base, at.draws,   recording_ ? recording_->Keep() : timelapse::LiveRecording::Kept()};
}

void Form1::BringSteps(StepsKept kept) {
  steps_ = std::move(kept.steps);
  stepsBase_ = std::move(kept.stepsBase);
  seed_ = kept.seed;
  const QtServices::RandomPosition now = services_.Position();
  if (now.base != kept.base) {
    // Another photo's seeds: they stood where its choice was undone or redone.
    services_.SetPosition({kept.base, kept.draws});
  } else if (now.draws > kept.draws) {
    // Strokes are never painted twice alike: the draws go on, and a painting saved later says
    // which its undone steps used, so that it paints again the same.
    steps_.push_back(settings::SkipDrawsStep(now.draws - kept.draws));
  }
  {
    const QSignalBlocker blockUpright(upright_), blockShape(photoShape_);
    upright_->setChecked(session_.upright);
    photoShape_->setChecked(session_.photoShape);
  }
  file1_->SetLoaded(QByteArray::fromStdString(session_.pictureFolder),
                    QByteArray::fromStdString(session_.st.FileName));
  ShowColour();
  SyncAll();
  if (recording_) recording_->Bring(kept.recording, session_.Picture4, session_.pictureTurned);
}

void Form1::BeginUndo(const char* caption, StepChanges changes) {
  if (undoDepth_++ > 0) return;
  // After a print-size render the point takes seconds to compress: the window shows it works.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool kept = history_->Begin(session_, caption, changes, KeepSteps());
  QApplication::restoreOverrideCursor();
  if (!kept) {
    savedPath_->SetNote(QString::fromUtf8("「") + QString::fromUtf8(caption) +
                        QString::fromUtf8("」は大きすぎて、元に戻せません"));
  }
  session_.keepSource = history_->Keeper();
}

void Form1::EndUndo(StepEnd end) {
  if (--undoDepth_ > 0) return;
  session_.keepSource = nullptr;
  switch (end) {
    case StepEnd::kDone:
      history_->Done(session_);
      break;
    case StepEnd::kUnchanged:
      history_->Unchanged();
      break;
    case StepEnd::kStopped:
      if (std::optional<StepsKept> kept = history_->RollBack(session_))
        BringSteps(std::move(*kept));
      break;
  }
}

void Form1::Undo() {
  if (busy_ || !history_->CanUndo()) return;
  Run([&] {
    if (std::optional<StepsKept> kept = history_->Undo(session_, KeepSteps())) {
      BringSteps(std::move(*kept));
    }
  });
}

void Form1::Redo() {
  if (busy_ || !history_->CanRedo()) return;
  Run([&] {
    if (std::optional<StepsKept> kept = history_->Redo(session_, KeepSteps())) {
      BringSteps(std::move(*kept));
    }
  });
}

}  // namespace nb::ui
