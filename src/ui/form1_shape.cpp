// Form1's choice of the painted shape: the box that paints the photo at its own shape (row 2 of
// the free band, right), the question before a choice again throws a painting away, the check
// that a render fits in memory, and the preview's hint for a squeezed photo.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QSignalBlocker>
#include <string>

#include "core/session.h"
#include "core/shape.h"
#include "output/full_size.h"
#include "settings/memory_budget.h"
#include "settings/preset.h"
#include "ui/form1.h"
#include "ui/layout.h"

namespace nb::ui {

namespace {
constexpr char kDiscardQuestion[] = "保存していない絵を消して、写真を選び直しますか";
}  // namespace

void Form1::BuildShapeBox() {
  // Row 2, right: under the width list.
  photoShape_ = new QCheckBox(QString::fromUtf8("写真の形で描く"), this);
  photoShape_->setObjectName("PhotoShape");
  // Its caption needs a little more than the list above: from the record box to the edge.
  photoShape_->setGeometry(PxRect(13350, 1305, 1890, 360));
  connect(photoShape_, &QCheckBox::toggled, this, &Form1::OnPhotoShapeToggled);
}

bool Form1::MayDiscardPainting() {
  if (!session_.PaintingUnsaved()) return true;
  const QString question = QString::fromUtf8(kDiscardQuestion);
  if (askHook_) return askHook_(question);
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kForm1Caption), question,
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void Form1::ChooseAgainKeepingSettings() {
  const WorkState& st = session_.st;
  const settings::Preset settings = settings::PresetFromPanel(session_.panel);
  const QByteArray name = QByteArray::fromStdString(st.FileName);
  ChooseFile(QByteArray::fromStdString(session_.pictureFolder), name);
  if (session_.st.FileName == name.toStdString()) {
    settings::ApplyPreset(session_.panel, settings);
    SyncAll();
  }
}

void Form1::OnPhotoShapeToggled(bool on) {
  const WorkState& st = session_.st;
  // Only a photo the squeeze changes is painted differently; its painting is of the old shape.
  const bool changes = !busy_ && !st.FileName.empty() && Squeezed(st.ImageWidth, st.ImageHeight);
  if (changes && !MayDiscardPainting()) {
    const QSignalBlocker block(photoShape_);
    photoShape_->setChecked(!on);
    return;
  }
  if (!changes) {
    session_.photoShape = on;
    return;
  }
  BeginUndo("写真の形で描く", {kEveryGrid, true});
  session_.photoShape = on;
  ChooseAgainKeepingSettings();
  EndUndo(StepEnd::kDone);
}

bool Form1::RenderFits() {
  if (!session_.st.Aspect) return true;  // the render refuses it itself
  const int width = RenderWidthOf(session_.renderWidth);
  const settings::PhotoNeeds needs{RenderMemory(width, session_.Aspect(), session_.brush), width};
  const std::optional<std::string> refusal =
      settings::MemoryRefusal(session_.st.FileName, needs, settings::AvailableMemory());
  if (!refusal) return true;
  session_.Message(std::string(settings::kNoMemory) + "\n" + *refusal);
  return false;
}

QString Form1::ShapeHint() const {
  const WorkState& st = session_.st;
  if (st.FileName.empty() || session_.photoShape || !Squeezed(st.ImageWidth, st.ImageHeight)) {
    return {};
  }
  // A portrait not turned keeps more of its shape turned; anything else needs its own shape.
  const char* box = st.ImageHeight > st.ImageWidth ? "縦長で保存" : "写真の形で描く";
  return QString::fromUtf8("／4:3 に縮めて描きます（「") + QString::fromUtf8(box) +
         QString::fromUtf8("」で写真の形に）");
}

}  // namespace nb::ui
