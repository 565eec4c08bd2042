// Qt's own dialogs speak Japanese in the Japanese window, whatever the locale.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"

namespace nb::test {
namespace {

// Ctrl+O opens a modal file dialog that blocks keyClick; the zero-delay timer runs inside its
// loop, gathers the text of every button in its button boxes, then rejects the dialog so the key
// press returns.
TEST(QtTexts, TheOpenDialogsButtonsAreJapanese) {
  Window win;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (auto* box : dialog->findChildren<QDialogButtonBox*>()) {
      for (QAbstractButton* b : box->buttons()) buttons.append(b->text());
    }
    dialog->reject();
  });
  // The shortcut reaches the form only while it is the active window.
  QApplication::setActiveWindow(win.form.get());
  QTest::keyClick(win.form.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("キャンセル")))
      << buttons.join(", ").toStdString();
}

}  // namespace
}  // namespace nb::test
