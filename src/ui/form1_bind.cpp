// Form1: the widgets bound to the control panel and the buttons to their handlers. Widgets
// write the model; the model's change notifications write the widgets with their signals
// blocked, so nothing echoes.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "core/session.h"
#include "timelapse/live_recording.h"
#include "ui/folder_lists.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/surface_views.h"

namespace nb::ui {

void Form1::Bind() {
  ControlPanel& panel = session_.panel;
  for (const SliderBinding& b : sliders_) {
    connect(b.widget, &QScrollBar::valueChanged, this,
            [model = b.model](int value) { model->SetValue(value); });
    const bool scrollsPad = b.model == &panel.HScroll17 || b.model == &panel.VScroll2;
    // The progress sliders move a thousand times a command; while it runs they are shown with
    // each repaint of the work in progress instead.
    const bool progress = b.model == &panel.HScroll2 || b.model == &panel.HScroll4;
    onChange_[b.model] = [this, b, scrollsPad, progress] {
      if (progress && busy_) return;
      SyncSlider(b);
      if (scrollsPad) picture4_->Sync(false);
    };
  }
  for (const BoxBinding& b : boxes_) {
    // Typing changes the box only: its slider follows its own changes, not the box.
    connect(b.widget, &QLineEdit::textEdited, this,
            [model = b.model](const QString& text) { model->SetText(text.toStdString()); });
    onChange_[b.model] = [this, b] { SyncBox(b); };
  }
  for (const ListBinding& b : lists_) {
    connect(b.widget, &QComboBox::editTextChanged, this,
            [model = b.model](const QString& text) { model->SetText(text.toStdString()); });
    onChange_[b.model] = [this, b] { SyncList(b); };
  }
  for (const auto& [def, button] : buttons_) {
    switch (def->action) {
      case ButtonAction::Command:
        connect(button, &QPushButton::clicked, this, [this, def = def] { OnCommand(*def); });
        break;
      case ButtonAction::Quit:
        quitButton_ = button;
        connect(button, &QPushButton::clicked, this, &Form1::Quit);
        break;
      case ButtonAction::Manual:
        connect(button, &QPushButton::clicked, this, &Form1::ShowManual);
        break;
    }
  }
  connect(dir1_, &FolderList::PathChanged, file1_, &FileList::SetFolder);
  connect(file1_, &FileList::FileChosen, this,
          [this](const QByteArray& name) { ChooseFile(file1_->Folder(), name); });
  observerIndex_ = panel.observers.size();
  panel.observers.push_back([this](const void* control) {
    const auto it = onChange_.find(control);
    if (it != onChange_.end()) it->second();
  });
}

void Form1::SyncSlider(const SliderBinding& b) {
  const Slider& m = *b.model;
  QScrollBar* w = b.widget;
  const QSignalBlocker block(w);
  if (w->minimum() != m.Min() || w->maximum() != m.Max()) w->setRange(m.Min(), m.Max());
  w->setPageStep(m.LargeChange());
  w->setSingleStep(m.SmallChange());
  w->setValue(m.Value());
}

void Form1::SyncBox(const BoxBinding& b) {
  const QString text = QString::fromStdString(b.model->Text());
  if (b.widget->text() == text) return;
  const QSignalBlocker block(b.widget);
  b.widget->setText(text);
}

void Form1::SyncList(const ListBinding& b) {
  QStringList items;
  for (const std::string& item : b.model->Items()) items.append(QString::fromStdString(item));
  QStringList shown;
  for (int i = 0; i < b.widget->count(); ++i) shown.append(b.widget->itemText(i));
  const QString text = QString::fromStdString(b.model->Text());
  const QSignalBlocker block(b.widget);
  if (items != shown) {
    b.widget->clear();
    b.widget->addItems(items);
  }
  // Select the matching item, so the open list marks it; typed text stays as typed.
  const int index = b.widget->findText(text, Qt::MatchExactly);
  if (index >= 0) b.widget->setCurrentIndex(index);
  if (b.widget->currentText() != text) b.widget->setEditText(text);
}

void Form1::SyncAll() {
  for (const SliderBinding& b : sliders_) SyncSlider(b);
  for (const BoxBinding& b : boxes_) SyncBox(b);
  for (const ListBinding& b : lists_) SyncList(b);
  picture4_->Sync(false);
  image1_->Sync();
}

void Form1::ShowProgress() {
  ControlPanel& panel = session_.panel;
  // A render may widen the pad's scroll ranges without moving a value.
  SyncSlider({&panel.HScroll17, padHScroll_});
  SyncSlider({&panel.VScroll2, padVScroll_});
  for (const SliderBinding& b : {SliderBinding{&panel.HScroll2, calcProgress_},
                                 SliderBinding{&panel.HScroll4, paintProgress_}}) {
    SyncSlider(b);
    b.widget->repaint();
  }
  picture4_->Sync(true);
  image1_->Sync();
}

}  // namespace nb::ui
