// Form1: the widgets at the places of the layout.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "core/session.h"
#include "ui/boxes.h"
#include "ui/folder_lists.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/saved_path.h"
#include "ui/surface_views.h"
#include "ui/tooltips.h"

namespace nb::ui {

namespace {

QRect PlaceOf(const ControlInfo& info) {
  return PxRect(info.left, info.top, info.width, info.height);
}

void SetColor(QWidget* w, QPalette::ColorRole role, unsigned rgb) {
  QPalette pal = w->palette();
  pal.setColor(role, QColor(QRgb(rgb)));
  w->setPalette(pal);
}

template <class W>
W* Place(W* widget, const char* name, const QRect& place) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(place);
  return widget;
}

}  // namespace

Box* Form1::AddLineEdit(const char* name, const QRect& place, unsigned foreRGB) {
  auto* box = Place(new Box(this), name, place);
  SetColor(box, QPalette::Text, foreRGB);
  return box;
}

QPushButton* Form1::AddButton(const ButtonDef& def) {
  auto* button =
      Place(new QPushButton(QString::fromUtf8(def.caption), this), def.name, def.place.Pixels());
  if (def.bold) {
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
  }
  if (def.backRGB >= 0) SetColor(button, QPalette::Button, static_cast<unsigned>(def.backRGB));
  return button;
}

void Form1::BuildControls() {
  ControlPanel& panel = session_.panel;
  // Creation order is stacking order. As drawn shapes, the lines lie under the controls,
  // where they cross sliders, but over the preview they frame. The pad area lies over the
  // source view's scroll bars.
  dir1_ = Place(new FolderList(this), "Dir1", kDir1.Pixels());
  file1_ = Place(new FileList(this), "File1", kFile1.Pixels());
  image1_ = Place(new PreviewWidget(session_, this), "Image1", kImage1.Pixels());
  for (const LineDef& line : Lines()) {
    auto* w = Place(new QWidget(this), line.name, LinePixels(line));
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setAutoFillBackground(true);
    SetColor(w, QPalette::Window, 0x000000);
  }

  for (const CaptionDef& c : Captions()) {
    QLineEdit* box = AddLineEdit(c.name, c.place.Pixels(), c.foreRGB);
    box->setText(QString::fromUtf8(c.text));
    box->setCursorPosition(0);
    box->setFocusPolicy(Qt::ClickFocus);
    if (c.centredBold) {
      box->setAlignment(Qt::AlignCenter);
      QFont f = box->font();
      f.setBold(true);
      box->setFont(f);
    }
  }
  for (TextBox* b : panel.Boxes()) {
    QLineEdit* box = AddLineEdit(b->Info().name, PlaceOf(b->Info()), b->ForeRGB());
    // The two progress captions are words; every other box shows a number.
    const bool caption = b == &panel.Text4 || b == &panel.Text10;
    box->setAlignment(caption ? Qt::AlignLeft | Qt::AlignVCenter
                              : Qt::AlignRight | Qt::AlignVCenter);
    if (caption) box->setFocusPolicy(Qt::ClickFocus);
    box->setText(QString::fromStdString(b->Text()));
    boxes_.push_back({b, box});
  }
  for (Slider* s : panel.Sliders()) {
    auto* bar = Place(new QScrollBar(s->Vertical() ? Qt::Vertical : Qt::Horizontal, this),
                      s->Info().name, PlaceOf(s->Info()));
    // Tab stops on every slider, and a clicked one takes the arrow and page keys, which move
    // a setting as on a desktop slider: Right and Page Up increase it.
    bar->setFocusPolicy(Qt::StrongFocus);
    if (!s->Vertical()) bar->setInvertedControls(false);
    // The source view lies under the pad area; its scroll bars are never seen.
    if (s == &panel.HScroll1 || s == &panel.VScroll1) bar->hide();
    if (s == &panel.HScroll2) calcProgress_ = bar;
    if (s == &panel.HScroll4) paintProgress_ = bar;
    if (s == &panel.HScroll17) padHScroll_ = bar;
    if (s == &panel.VScroll2) padVScroll_ = bar;
    sliders_.push_back({s, bar});
  }
  for (ComboBox* l : panel.Lists()) {
    auto* combo = Place(new QComboBox(this), l->Info().name, PlaceOf(l->Info()));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    SetColor(combo, QPalette::Text, l->ForeRGB());
    lists_.push_back({l, combo});
  }
  for (const ButtonDef& def : Buttons()) buttons_.push_back({&def, AddButton(def)});
  BuildPictureArea();
  BuildRenderRow();
  BuildRecordRow();
  BuildShapeBox();
  BuildSaveRow();  // last: it remembers the boxes above
  SetTabOrder();
  SetTips();
}

void Form1::SetTabOrder() {
  // The areas that Line24 and the frames of the preview and the pad divide the window into.
  const int band = Px(2640), picture = Px(7080), saving = Px(11640);
  auto area = [=](QPoint at) {
    if (at.y() < band) return at.x() < picture ? 0 : at.x() < saving ? 1 : 2;
    return at.x() < picture ? 3 : 4;
  };
  struct Stop {
    int area;
    QPoint at;
    QWidget* widget;
  };
  std::vector<Stop> stops;
  // The controls themselves, not their inner parts (a list's line edit, a combo's popup).
  QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  controls.append(picture4_);
  for (QWidget* w : controls) {
    if (w->isHidden() || w->isWindow() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    const QPoint at = w->mapTo(this, QPoint(0, 0));
    stops.push_back({area(at), at, w});
  }
  // Picture choice, the picture's facts, saving; then the settings and the pad.
  std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
    if (a.area != b.area) return a.area < b.area;
    if (a.at.y() != b.at.y()) return a.at.y() < b.at.y();
    return a.at.x() < b.at.x();
  });
  for (size_t i = 1; i < stops.size(); ++i) setTabOrder(stops[i - 1].widget, stops[i].widget);
}

void Form1::SetTips() {
  for (const Tip& tip : Tips()) {
    if (auto* w = findChild<QWidget*>(QString::fromUtf8(tip.name))) {
      w->setToolTip(QString::fromStdString(tip.text));
    }
  }
  ShowColour();
}

void Form1::BuildPictureArea() {
  picture2_ = Place(new QFrame(this), "Picture2", kPicture2.Pixels());
  picture2_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  // The pad moves inside the frame's border, never over it.
  auto* client = new QWidget(picture2_);
  client->setGeometry(picture2_->contentsRect());
  client->setAutoFillBackground(true);
  SetColor(client, QPalette::Window, 0xFFFFFF);
  picture4_ = new PadWidget(session_.Picture4, session_.Picture1, client);
  picture4_->setObjectName("Picture4");
}

}  // namespace nb::ui
