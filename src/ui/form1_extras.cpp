// Form1 beyond its layout's own controls: the painted width and upright portraits in the first row
// of the free band under the save buttons, the time-lapse in its second, presets from shortcuts
// and the control area's menu, the settings of a dropped painting, and the chosen photo's
// colours in the preview's tip.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/session.h"
#include "core/shape.h"
#include "io/png_text.h"
#include "output/full_size.h"
#include "settings/like.h"
#include "settings/preset.h"
#include "settings/steps.h"
#include "timelapse/live_recording.h"
#include "ui/folder_lists.h"
#include "ui/form1.h"
#include "ui/help_page.h"
#include "ui/layout.h"
#include "ui/surface_views.h"
#include "ui/tooltips.h"

namespace nb::ui {

namespace {

constexpr char kSavePresetCaption[] = "設定を保存…";
constexpr char kLoadPresetCaption[] = "設定を読み込む…";
constexpr char kPresetFilter[] = "設定 (*.json)";
// The list's entry for the photo's own width.
constexpr int kPhotoWidthItem = 0;
constexpr char kPhotoWidthText[] = "写真の幅";
// The width list's context menu entry of the pad brush, and what the list adds to its widths.
constexpr char kPadBrushEntry[] = "筆も拡大";
constexpr char kPadBrushMark[] = "・筆拡大";

std::filesystem::path PathOf(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// True when the PNG's entries say nubaros wrote it; any other PNG is a photo. Only the Software
// entry is read here: a dropped PNG may be anyone's.
bool WrittenByUs(const QString& path) {
  if (!path.endsWith(".png", Qt::CaseInsensitive)) return false;
  const Result<io::PngTextEntries> entries = io::ReadPngText(PathOf(path), {"Software"});
  if (!entries.ok()) return false;
  for (const auto& [key, text] : entries.value()) {
    if (key == "Software") return text.rfind("nubaros ", 0) == 0;
  }
  return false;
}

// The width list's entry for a Width entry ("photo" or a checked number): the same width, or
// the nearest one listed.
int WidthIndex(const QComboBox& widths, const std::string& width) {
  if (width == settings::kPhotoWidth) return widths.findData(kPhotoWidthItem);
  const int wanted = std::stoi(width);
  int best = -1;
  for (int i = 0; i < widths.count(); ++i) {
    const int w = widths.itemData(i).toInt();
    if (w == kPhotoWidthItem) continue;
    if (best < 0 || std::abs(w - wanted) < std::abs(widths.itemData(best).toInt() - wanted)) {
      best = i;
    }
  }
  return best;
}

}  // namespace

void Form1::BuildRenderRow() {
  // Row 1 of the band: under the save buttons, each under the button it belongs with.
  renderWidth_ = new QComboBox(this);
  renderWidth_->setObjectName("RenderWidth");
  renderWidth_->setGeometry(PxRect(13440, 900, 1695, 360));
  for (int w : {kFullSizeWidth, 2048, 4096}) renderWidth_->addItem(QString::number(w), w);
  renderWidth_->addItem(QString::fromUtf8(kPhotoWidthText), kPhotoWidthItem);
  connect(renderWidth_, &QComboBox::currentIndexChanged, this, [this] { ApplyRenderWidth(); });
  renderWidth_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(renderWidth_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowWidthMenu(renderWidth_->mapToGlobal(at)); });

  upright_ = new QCheckBox(QString::fromUtf8("縦長で保存"), this);
  upright_->setObjectName("Upright");
  upright_->setGeometry(PxRect(11640, 900, 1695, 360));
  connect(upright_, &QCheckBox::toggled, this, &Form1::OnUprightToggled);

  auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
  connect(save, &QShortcut::activated, this, &Form1::SavePresetWithDialog);
  auto* load = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
  connect(load, &QShortcut::activated, this, &Form1::LoadPresetWithDialog);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &Form1::ShowHelp);
}

void Form1::BuildRecordRow() {
  // Row 2: between rows 1 and 3, under the upright box.
  record_ = new QCheckBox(QString::fromUtf8("描画を記録"), this);
  record_->setObjectName("Record");
  record_->setGeometry(PxRect(11640, 1305, 1695, 360));
  connect(record_, &QCheckBox::toggled, this, &Form1::OnRecordToggled);
}

void Form1::OnRecordToggled(bool on) {
  recording_.reset();
  session_.companions.clear();
  if (!on) return;
  session_.companions = {std::string(".") + timelapse::ExtensionOf(timelapse::Kind::kWebp)};
  // The batch mode's frames and rate by default.
  recording_ = std::make_unique<timelapse::LiveRecording>(
      timelapse::Kind::kWebp, timelapse::kDefaultFps, timelapse::kDefaultFrames);
  recording_->Begin(session_.Picture4, session_.pictureTurned);
}

void Form1::ApplyRenderWidth() {
  const int chosen = renderWidth_->currentData().toInt();
  if (chosen != kPhotoWidthItem) {
    session_.renderWidth = chosen;
    return;
  }
  // The photo as painted: after the upright turn. Before any choice the run is refused anyway.
  const int own = static_cast<int>(session_.st.ImageWidth);
  session_.renderWidth = RenderWidthOf(own > 0 ? own : kFullSizeWidth);
}

std::string Form1::WidthEntry() const {
  const int width = renderWidth_->currentData().toInt();
  return width == kPhotoWidthItem ? std::string(settings::kPhotoWidth) : std::to_string(width);
}

void Form1::ShowWidthMenu(const QPoint& at) {
  if (busy_) return;
  QMenu menu(this);
  menu.setObjectName("WidthMenu");
  QAction* brush = menu.addAction(QString::fromUtf8(kPadBrushEntry));
  brush->setObjectName("PadBrush");
  brush->setCheckable(true);
  brush->setChecked(session_.brush == Brush::kPad);
  connect(brush, &QAction::toggled, this, [this](bool on) { SetPadBrush(on); });
  if (menuHook_) {
    menuHook_(&menu);
    return;
  }
  menu.exec(at);
}

void Form1::SetPadBrush(bool on) {
  const Brush brush = on ? Brush::kPad : Brush::kFine;
  const bool changed = session_.brush != brush;
  session_.brush = brush;
  // The list's text says so, so that a remembered choice never surprises.
  const QString mark = on ? QString::fromUtf8(kPadBrushMark) : QString();
  for (int i = 0; i < renderWidth_->count(); ++i) {
    const int w = renderWidth_->itemData(i).toInt();
    const QString width =
        w == kPhotoWidthItem ? QString::fromUtf8(kPhotoWidthText) : QString::number(w);
    renderWidth_->setItemText(i, width + mark);
  }
  // The longer text fits the list's fixed width in a slightly smaller type.
  QFont font = renderWidth_->parentWidget()->font();
  if (on && font.pixelSize() > 0) font.setPixelSize(font.pixelSize() * 85 / 100);
  if (on && font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
  renderWidth_->setFont(font);
  if (changed) RememberSettings();
}

void Form1::OnUprightToggled(bool on) {
  // The turn is made when the photo is chosen. A chosen portrait is chosen again, so the pad
  // shows it the new way at once; the settings are kept, the painting (of the other shape)
  // is not. A landscape photo stays as it is.
  const WorkState& st = session_.st;
  const bool portrait = session_.pictureTurned || st.ImageHeight > st.ImageWidth;
  if (busy_ || st.FileName.empty() || !portrait || session_.pictureTurned == on) {
    session_.upright = on;
    return;
  }
  if (!MayDiscardPainting()) {
    const QSignalBlocker block(upright_);
    upright_->setChecked(!on);
    return;
  }
  BeginUndo("縦長で保存", {kEveryGrid, true});
  session_.upright = on;
  ChooseAgainKeepingSettings();
  EndUndo(StepEnd::kDone);
}

void Form1::ShowColour() {
  QString tip;
  for (const Tip& t : Tips()) {
    if (std::string(t.name) == "Image1") tip = QString::fromStdString(t.text);
  }
  if (!session_.st.FileName.empty()) {
    // One line, whatever the profile's description holds.
    const PictureColour& c = session_.pictureColour;
    const QString profile = QString::fromStdString(c.profile).simplified();
    tip += QString::fromUtf8("／カラープロファイル：") + profile +
           QString::fromUtf8(c.converted ? "（sRGB に変換して読み込み）" : "（変換なし）");
    // The answer to the portrait warning's question, where the photo is.
    const WorkState& st = session_.st;
    if (!session_.upright && st.ImageHeight > st.ImageWidth) {
      tip +=
          QString::fromUtf8("／縦長の写真：「縦長で保存」にチェックを入れると縦長のまま描きます");
    }
  }
  image1_->setToolTip(tip + ShapeHint());
}

QString Form1::AskFileName(bool save) {
  if (fileNameHook_) return fileNameHook_(save);
  QFileDialog dialog(this, QString::fromUtf8(save ? kSavePresetCaption : kLoadPresetCaption),
                     dir1_->Path(), QString::fromUtf8(kPresetFilter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("json");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void Form1::SavePresetWithDialog() {
  if (busy_) return;
  const QString path = AskFileName(true);
  if (!path.isEmpty()) SavePresetTo(path);
}

void Form1::LoadPresetWithDialog() {
  if (busy_) return;
  const QString path = AskFileName(false);
  if (!path.isEmpty()) LoadPresetFrom(path);
}

void Form1::SavePresetTo(const QString& path) {
  settings::Preset preset = settings::PresetFromPanel(session_.panel);
  preset.width = WidthEntry();
  preset.upright = upright_->isChecked();
  preset.photoShape = photoShape_->isChecked();
  preset.padBrush = session_.brush == Brush::kPad;
  const Status written = settings::WritePreset(PathOf(path), preset);
  if (!written.ok()) {
    session_.Message(std::string(settings::kCannotSavePreset) + "\n" + written.reason());
  }
}

void Form1::LoadPresetFrom(const QString& path) {
  const Result<settings::Preset> preset = settings::ReadPreset(PathOf(path));
  if (!preset.ok()) {
    session_.Message(std::string(settings::kCannotReadPreset) + "\n" + preset.status().reason());
    return;
  }
  // A turn or a shape of its own chooses the photo again, as ticking the box would, behind the
  // same question; "no" loads nothing.
  const bool upright = preset->upright.value_or(session_.upright);
  const bool photoShape = preset->photoShape.value_or(session_.photoShape);
  const WorkState& st = session_.st;
  const bool portrait = session_.pictureTurned || st.ImageHeight > st.ImageWidth;
  const bool again =
      !st.FileName.empty() &&
      ((portrait && session_.pictureTurned != upright) ||
       (photoShape != session_.photoShape && Squeezed(st.ImageWidth, st.ImageHeight)));
  if (again && !MayDiscardPainting()) return;
  // Choosing the photo again makes it a step, which an undo takes back with the boxes.
  if (again) BeginUndo("設定の読み込み", {kEveryGrid, true});
  Run([&] { settings::ApplyPreset(session_.panel, *preset); });
  if (preset->width) renderWidth_->setCurrentIndex(WidthIndex(*renderWidth_, *preset->width));
  if (preset->padBrush) SetPadBrush(*preset->padBrush);
  {
    const QSignalBlocker block(upright_), blockShape(photoShape_);
    upright_->setChecked(upright);
    photoShape_->setChecked(photoShape);
  }
  session_.upright = upright;
  session_.photoShape = photoShape;
  RememberSettings();
  if (again) {
    ChooseAgainKeepingSettings();
    EndUndo(StepEnd::kDone);
  }
}

bool Form1::LoadSettingsOfPainting(const QString& path) {
  if (!WrittenByUs(path)) return false;
  Result<settings::LikeSettings> like = settings::ReadLikeEntries(PathOf(path));
  if (like.ok()) {
    if (Status checked = settings::CheckLikeRender(*like); !checked) {
      like = Status::Fail(PathOf(path).string() + ": " + checked.reason());
    }
  }
  if (!like.ok()) {
    session_.Message(std::string(settings::kCannotReadLike) + "\n" + like.status().reason());
    return true;
  }
  // The choice resets every setting, so the photo comes first, and the turn is made then.
  const std::string& source = like.value().source;
  const QByteArray folder = file1_->Folder();
  bool choose = false;
  if (!source.empty() && source.find('/') == std::string::npos) {
    std::error_code ec;
    choose =
        std::filesystem::is_regular_file(std::filesystem::path(folder.toStdString()) / source, ec);
  }
  // Absent entries were the defaults of the run that saved it.
  const bool upright = like->upright.value_or("false") == "true";
  const bool photoShape = like->shape.value_or(settings::kLandscapeShape) == settings::kPhotoShape;
  // One step: the photo chosen with the painting's settings.
  if (choose) BeginUndo("絵の設定", {kEveryGrid, true});
  if (choose) {
    const QSignalBlocker block(upright_), blockShape(photoShape_);
    upright_->setChecked(upright);
    photoShape_->setChecked(photoShape);
    session_.upright = upright;
    session_.photoShape = photoShape;
    ChooseFile(folder, QByteArray::fromStdString(source));
  } else {
    upright_->setChecked(upright);  // as a click would: a chosen portrait is turned now
    photoShape_->setChecked(photoShape);
  }
  renderWidth_->setCurrentIndex(
      WidthIndex(*renderWidth_, like->width.value_or(std::to_string(kFullSizeWidth))));
  SetPadBrush(like->brush.value_or(settings::kFineBrush) == settings::kPadBrush);
  Run([&] { settings::ApplyPreset(session_.panel, settings::ControlsPreset(like.value())); });
  if (choose) EndUndo(StepEnd::kDone);
  return true;
}

void Form1::ShowHelp() {
  if (!help_) help_ = new HelpPage;
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
  // The control area: under the band of the top, left of the pad.
  const QPoint at = event->pos();
  if (busy_ || at.y() < Px(2640) || at.x() >= Px(7080)) {
    QWidget::contextMenuEvent(event);
    return;
  }
  QMenu menu(this);
  menu.setObjectName("SettingsMenu");
  AddUndoActions(&menu);
  menu.addSeparator();
  menu.addAction(QString::fromUtf8(kSavePresetCaption),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                 &Form1::SavePresetWithDialog);
  menu.addAction(QString::fromUtf8(kLoadPresetCaption),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this,
                 &Form1::LoadPresetWithDialog);
  menu.addSeparator();
  menu.addAction(QString::fromUtf8(HelpTitle()), QKeySequence(Qt::Key_F1), this, &Form1::ShowHelp);
  if (menuHook_) {
    menuHook_(&menu);
    return;
  }
  menu.exec(event->globalPos());
}

}  // namespace nb::ui
