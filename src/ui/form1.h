#pragma once
// The main window: every control at its place in the layout, bound to the session's control
// panel, the buttons calling the command functions.
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/outcome.h"
#include "core/undo_history.h"
#include "io/png_writer.h"
#include "settings/preset.h"
#include "timelapse/live_recording.h"

class QCheckBox;
class QMenu;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace nb {
struct CommandDef;
class Session;
class Slider;
class TextBox;
class ComboBox;
}  // namespace nb

namespace nb::timelapse {
class LiveRecording;
}

namespace nb::ui {

class Box;
class FileList;
class FolderList;
class Form2;
class HelpPage;
class PadWidget;
class PreviewWidget;
class QtServices;
class SavedPath;
struct ButtonDef;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  /// Builds and binds the window; start-up is separate (RunStartUp). The folder list starts
  /// at the process's current folder.
  Form1(Session& session, QtServices& services, QWidget* parent = nullptr);
  ~Form1() override;

  /// The window's Load: every control to its start value and range, shown in the widgets.
  void RunStartUp();
  /// Opens the photo's folder in the folder list and chooses the photo as a click would. A
  /// path that cannot be read shows the same message as a click on an unreadable file; a
  /// folder is only opened.
  void OpenPhoto(const QString& path);
  /// OpenPhoto for a path as the file system spells it, for names that are not UTF-8.
  void OpenPhotoFile(const QByteArray& path);
  /// A close of the window: true when it may close now. While a command runs it may not; the
  /// command is stopped and the window closes as soon as it has ended.
  bool RequestClose();

  /// Saves the settings, the painted width and the upright and shape boxes as a preset, to a
  /// file the user names (Ctrl+Shift+S).
  void SavePresetWithDialog();
  /// Loads a preset the user names, moving the controls and ticking the boxes as a user would
  /// (Ctrl+Shift+O); a photo the boxes change is chosen again behind the same question.
  void LoadPresetWithDialog();
  void SavePresetTo(const QString& path);
  void LoadPresetFrom(const QString& path);
  /// The settings a painting nubaros saved carries: its photo chosen first when it is in the
  /// listed folder, then the controls as they were at that save. False when the PNG is not
  /// one nubaros wrote (it is then a photo like any other).
  bool LoadSettingsOfPainting(const QString& path);
  /// Where the preset dialogs' answer comes from in tests: given true for a save, it returns
  /// the file name, or "" for a cancel.
  void SetFileNameHook(std::function<QString(bool save)> hook) { fileNameHook_ = std::move(hook); }
  /// Where the save folder dialog's answer comes from in tests ("" for a cancel).
  void SetFolderHook(std::function<QString()> hook) { folderHook_ = std::move(hook); }
  /// Given the save row's or the control area's menu instead of showing it (tests).
  void SetMenuHook(std::function<void(QMenu*)> hook) { menuHook_ = std::move(hook); }
  /// The file of the remembered settings, in the user's configuration folder.
  static QString SettingsFile();
  /// Where the answer to a yes/no question comes from in tests: given the question, true for
  /// yes.
  void SetAskHook(std::function<bool(const QString&)> hook) { askHook_ = std::move(hook); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct SliderBinding {
    Slider* model;
    QScrollBar* widget;
  };
  struct BoxBinding {
    TextBox* model;
    QLineEdit* widget;
  };
  struct ListBinding {
    ComboBox* model;
    QComboBox* widget;
  };

  // form1_build.cpp: the widgets at their places.
  void BuildControls();
  Box* AddLineEdit(const char* name, const QRect& place, unsigned foreRGB);
  QPushButton* AddButton(const ButtonDef& def);
  void BuildPictureArea();
  /// Tab goes through the areas of the layout in turn, top to bottom and left to right in
  /// each; caption boxes take focus only from a click.
  void SetTabOrder();
  void SetTips();

  // form1_bind.cpp: widgets <-> control panel, buttons and lists -> handlers.
  void Bind();
  void SyncSlider(const SliderBinding& b);
  void SyncBox(const BoxBinding& b);
  void SyncList(const ListBinding& b);
  /// Brings every widget to the model, ranges included; after each command.
  void SyncAll();
  /// The progress hook, also run before a message box: pad, preview, progress sliders and
  /// pad scroll bars, painted now.
  void ShowProgress();

  // form1.cpp: actions.
  /// Runs one event handler with input shut out and a busy cursor; a click during another is
  /// dropped, a close waits for its end.
  void Run(const std::function<void()>& handler);
  /// The picture choice of a file of the file list (name as the file system spells it).
  void ChooseFile(const QByteArray& folder, const QByteArray& name);
  void OnCommand(const ButtonDef& def);
  /// Esc, 終了 or a close while a command draws or saves: it stops at its next row or batch of
  /// strokes.
  void StopCommand();
  void OpenWithDialog();
  void ShowManual();
  void Quit();

  // form1_save.cpp: the third row of the free band and the remembered settings.
  void BuildSaveRow();
  void ShowSaveMenu(const QPoint& at);
  QString AskFolder(const QString& start);
  /// The folder dialog, starting at `start`; false when cancelled.
  bool ChooseSaveFolder(const QString& start);
  void SetSaveFolder(const std::filesystem::path& folder);
  void SetPng(bool on);
  /// After a save that could not be written: the folder dialog once, and the painting saved
  /// there. Any other outcome is returned as it is.
  Outcome SaveElsewhere(const CommandDef& command, Outcome failed);
  void RememberSettings();
  /// The remembered settings, after start-up; a missing file leaves the start as it is.
  void RestoreSettings();
  /// The check boxes of the free band that are remembered, with their keys.
  std::vector<std::pair<const char*, QCheckBox*>> RememberedBoxes() const;
  /// The width list's context menu: whether the render enlarges the pad's brush too.
  void ShowWidthMenu(const QPoint& at);
  /// Paints full-size renders with the pad brush (on) or the fine one; the list says which.
  void SetPadBrush(bool on);
  /// The steps since the photo's choice start afresh from the controls as they are.
  void BeginSteps();
  /// Before a command: the control changes since the last one and the command as steps.
  void AddStep(const CommandDef& command);
  /// After a command: the controls as it left them.
  void EndStep();
  /// The text entries of a PNG saved from the window: those of the batch mode's, so that the
  /// batch mode's --like, or a drop on the window, paints it again.
  io::PngText PaintingEntries() const;

  // form1_extras.cpp: the first two rows of the free band, presets, paintings' settings, colour.
  void BuildRenderRow();
  void BuildRecordRow();
  /// On: a span of the time-lapse starts at the pad; off: the one under way is dropped.
  void OnRecordToggled(bool on);
  /// The width the 1024x768 保存 run paints at, from the list; the photo's own width is read
  /// when the run starts.
  void ApplyRenderWidth();
  /// The width list's choice as a preset's or a painting's Width: digits, or "photo".
  std::string WidthEntry() const;
  void OnUprightToggled(bool on);
  /// The preview's tip, with the chosen photo's colour profile.
  void ShowColour();
  QString AskFileName(bool save);
  /// The page on what the window adds (F1, and the control area's menu).
  void ShowHelp();

  // form1_undo.cpp: undo and redo of the steps.
  /// What the window keeps beside the session for an undo.
  struct StepsKept {
    std::vector<std::string> steps;
    settings::Preset stepsBase;
    uint64_t seed = 0;
    uint64_t base = 0, draws = 0;              // the random seeds' position
    timelapse::LiveRecording::Kept recording;  // the frames of the time-lapse under way
  };
  StepsKept KeepSteps() const;
  /// The window as kept beside the session brought back; the seeds' draws go on, and the
  /// steps recorded say how many the undone steps used.
  void BringSteps(StepsKept kept);
  /// Before a step: keeps the session for its undo, unless a step begun is under way (a choice
  /// within a toggle). Says so in the saved-path row when it cannot be kept.
  void BeginUndo(const char* caption, StepChanges changes);
  /// After the step begun last: whether it changed anything, or it was stopped (the session
  /// as before it).
  enum class StepEnd { kDone, kUnchanged, kStopped };
  void EndUndo(StepEnd end);
  void BuildUndo();
  void AddUndoActions(QMenu* menu);

 public:
  /// Ctrl+Z: the session as before the last step; Ctrl+Shift+Z or Ctrl+Y: that step again.
  void Undo();
  void Redo();
  /// The memory the kept steps may hold, and hold now (tests).
  void SetUndoBudget(size_t bytes) { history_->SetBudget(bytes); }
  size_t UndoBudget() const { return history_->Budget(); }
  size_t UndoBytes() const { return history_->Bytes(); }

 private:
  // form1_shape.cpp: the photo's own shape, the question before a painting is lost.
  void BuildShapeBox();
  void OnPhotoShapeToggled(bool on);
  /// True when nothing unsaved is on the pad, or the user agrees to lose it.
  bool MayDiscardPainting();
  /// The chosen photo chosen again (as its new shape or turn asks), the settings kept.
  void ChooseAgainKeepingSettings();
  /// False, after saying so, when the render at the chosen width cannot fit in memory.
  bool RenderFits();
  /// The preview tip's hint for a photo squeezed into 4:3; "" for any other.
  QString ShapeHint() const;

  Session& session_;
  QtServices& services_;
  std::vector<SliderBinding> sliders_;
  std::vector<BoxBinding> boxes_;
  std::vector<ListBinding> lists_;
  std::vector<std::pair<const ButtonDef*, QPushButton*>> buttons_;
  // What to refresh when the control at this address changed.
  std::unordered_map<const void*, std::function<void()>> onChange_;
  size_t observerIndex_ = 0;

  FolderList* dir1_ = nullptr;
  FileList* file1_ = nullptr;
  PreviewWidget* image1_ = nullptr;
  QFrame* picture2_ = nullptr;
  PadWidget* picture4_ = nullptr;
  QScrollBar* calcProgress_ = nullptr;   // HScroll2
  QScrollBar* paintProgress_ = nullptr;  // HScroll4
  QScrollBar* padHScroll_ = nullptr;     // HScroll17
  QScrollBar* padVScroll_ = nullptr;     // VScroll2
  QPushButton* quitButton_ = nullptr;    // Command1
  SavedPath* savedPath_ = nullptr;
  QComboBox* renderWidth_ = nullptr;  // row 1 of the free band
  QCheckBox* upright_ = nullptr;
  QCheckBox* record_ = nullptr;  // row 2
  QCheckBox* photoShape_ = nullptr;
  std::unique_ptr<timelapse::LiveRecording> recording_;  // while record_ is on
  bool drawing_ = false;                                 // a command's click runs
  std::function<QString(bool)> fileNameHook_;
  std::function<QString()> folderHook_;
  std::function<void(QMenu*)> menuHook_;
  bool png_ = false;
  uint64_t seed_ = 0;               // drawn at each photo choice
  std::vector<std::string> steps_;  // since that choice, as the batch mode's --steps items
  settings::Preset stepsBase_;      // the controls after the last command or the choice
  bool restoring_ = false;
  std::function<bool(const QString&)> askHook_;
  QPointer<Form2> form2_;
  QPointer<HelpPage> help_;
  bool busy_ = false;
  enum class Pending { kNone, kClose, kQuit } pending_ = Pending::kNone;
  std::unique_ptr<UndoHistory<StepsKept>> history_;
  int undoDepth_ = 0;  // steps begun and not ended: a choice within a toggle is one step
};

}  // namespace nb::ui
