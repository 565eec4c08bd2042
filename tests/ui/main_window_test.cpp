// The window on the desktop: small screens, closing during a command, message boxes, the
// boxes' whole text, the saved path row and the tips.
#include "ui/main_window.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ui/layout.h"
#include "ui/saved_path.h"
#include "ui/tooltips.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

/// The same window, in the scroll area the program shows it in.
struct Hosted {
  // App() runs before any widget is made, and the message sink is installed before the window
  // exists. Any message raised while the window is built or while RunStartUp runs is then appended
  // to messages instead of waiting on a modal box.
  Hosted() {
    App();
    services.SetMessageSink([this](const std::string& m) { messages.push_back(m); });
    window = std::make_unique<ui::MainWindow>(session, services);
    window->form().RunStartUp();
  }
  // Declaration order matters here: services is built before session, which is initialised from
  // it. window is declared last, so it is destroyed first, before the session and services it was
  // built from.
  ui::QtServices services;
  Session session{services};
  std::vector<std::string> messages;
  std::unique_ptr<ui::MainWindow> window;
};

// FitInto gets an 800x600 area, so the window must fit inside it and leave its scroll bars to
// reach the rest. A minimum width below the maximum means the user can still resize the window.
TEST(MainWindow, OnASmallScreenEveryControlCanBeScrolledTo) {
  Hosted h;
  h.window->FitInto(QRect(0, 0, 800, 600));  // 1600 x 1200 at scale 2
  h.window->show();
  EXPECT_LE(h.window->frameGeometry().right(), 800);
  EXPECT_LE(h.window->height(), 600);
  EXPECT_TRUE(h.window->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(h.window->verticalScrollBar()->isVisible());
  EXPECT_LT(h.window->minimumWidth(), h.window->maximumWidth());  // the user may resize it
  // For each control, the test scrolls it into view and then checks that its whole rectangle lies
  // inside the viewport. A control that could only be half-scrolled into view fails.
  for (const char* name : {"Command1", "Command9", "HScroll4", "Command5", "Dir1", "VScroll2"}) {
    SCOPED_TRACE(name);
    QWidget* w = h.window->form().findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr);
    const QPoint centre = w->mapTo(&h.window->form(), w->rect().center());
    // The margins are half the widget's size plus one pixel around its centre, so the requested
    // area covers both edges. For example, a 100 px wide button gets an x margin of 51 around its
    // centre x.
    h.window->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
    // The rectangle is mapped into viewport coordinates because ensureVisible moves the form
    // inside the viewport, not the viewport itself.
    const QRect inViewport(w->mapTo(h.window->viewport(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(h.window->viewport()->rect().contains(inViewport));
  }
  // The panel itself is laid out as ever.
  EXPECT_EQ(h.window->form().size(), QSize(1016, 649));
}

// With room to spare, the window takes exactly the panel's size at a fixed position, and neither
// scroll bar is shown.
TEST(MainWindow, OnALargeScreenItIsThePanelWithoutScrollBars) {
  Hosted h;
  h.window->FitInto(QRect(0, 0, 1920, 1080));
  h.window->show();
  EXPECT_EQ(h.window->size(), QSize(1016, 649));
  EXPECT_EQ(h.window->pos(), QPoint(4, 68));
  EXPECT_FALSE(h.window->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(h.window->verticalScrollBar()->isVisible());
  EXPECT_EQ(h.window->windowTitle(), QString::fromUtf8(ui::kForm1Caption));
}

/// A folder with a portrait photo, whose warning comes in the middle of its choice.
struct PortraitFolder {
  // The picture is 30 wide and 40 tall, so choosing it raises the portrait message while the
  // choice is still under way.
  PortraitFolder() { EXPECT_TRUE(WritePicture(dir.filePath("p.png"), 30, 40, Qt::gray)); }
  QString Photo() const { return dir.filePath("p.png"); }
  QTemporaryDir dir;
};

// Each case closes the window from inside the message sink, that is, while OpenPhoto is still in
// its handler. At that moment the window must stay visible under the wait cursor. Once OpenPhoto
// returns, the window must be hidden, the override cursor gone, and st.ImageWidth must be 30.
TEST(MainWindow, ACloseDuringACommandClosesWhenItEndsWithABusyCursorMeanwhile) {
  struct Case {
    const char* how;
    std::function<void(Hosted&)> close;
  };
  const Case cases[] = {
      {"close box", [](Hosted& h) { h.window->close(); }},
      {"quit button",
       [](Hosted& h) {
         QTest::mouseClick(h.window->form().findChild<QWidget*>("Command1"), Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A fresh folder and window per case, so the first case's closed window cannot affect the
    // second.
    PortraitFolder folder;
    Hosted h;
    h.window->show();
    bool openDuring = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // This sink replaces the one Hosted installed, so h.messages stays empty in this test. The
    // lambda captures by reference and runs before OpenPhoto returns.
    h.services.SetMessageSink([&](const std::string&) {
      // overrideCursor() is null when no cursor has been pushed, so the shape is read only when
      // one exists; otherwise cursor stays the arrow and the check fails.
      if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
      c.close(h);
      openDuring = h.window->isVisible();
    });
    h.window->form().OpenPhoto(folder.Photo());
    EXPECT_TRUE(openDuring);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(h.session.st.ImageWidth, 30);  // the choice ran to its end
  }
}

// With no command running, close() is expected to return true and hide the window immediately.
TEST(MainWindow, AnIdleWindowClosesAtOnce) {
  Hosted h;
  h.window->show();
  EXPECT_TRUE(h.window->close());
  EXPECT_FALSE(h.window->isVisible());
}

// For each message text, the box is built with no parent. It must be at least 100 px wider than
// its title's advance, so the caption is shown whole.
TEST(MainWindow, MessageBoxesWarnWithTheirTitleWhole) {
  App();
  for (const char* text : {kChoosePicture, kLoadWithLines, kPortrait}) {
    SCOPED_TRACE(text);
    const auto box = ui::MakeMessageBox(text, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8(ui::kForm1Caption));
    box->show();
    const int title = box->fontMetrics().horizontalAdvance(box->windowTitle());
    EXPECT_GE(box->width(), title + 100);
    box->hide();
  }
  // And the box the window really shows.
  ui::QtServices services;
  QMessageBox::Icon shown = QMessageBox::NoIcon;
  // The zero-delay timer fires once an event loop runs, here the modal box's own. It then reads
  // the icon and clicks Ok so that MessageBox returns. If no modal box is active, shown stays
  // NoIcon and the expectation below fails.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  services.MessageBox(kLoadWithLines);
  EXPECT_EQ(shown, QMessageBox::Warning);
}

// Each case puts a long value into a box and takes the cursor's x at both ends of the text. Their
// gap must equal the text's advance within 1 px, which means nothing was scrolled out of view. The
// box's geometry must also stay the same, so the box did not grow to make room.
TEST(MainWindow, BoxesShowTheirWholeTextInTheirPlace) {
  Window win;
  struct Case {
    const char* box;
    const char* text;
  };
  const Case cases[] = {{"Text2", "6028"},     {"Text3", "4016"}, {"Text2", "16384"},
                        {"Text27", "1000"},    {"Text1", "-20"},  {"Text36", "255"},
                        {"Text3", "16777216"}, {"Text5", "100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    auto* box = win.Find<QLineEdit>(c.box);
    const QRect place = box->geometry();
    box->setText(QString::fromUtf8(c.text));
    // Both ends of the text inside the box, with nothing scrolled away between them.
    box->setCursorPosition(0);
    // The box is repainted before each query so that the cursor rectangle is taken for the
    // position just set.
    box->repaint();
    const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box->setCursorPosition(static_cast<int>(box->text().size()));
    box->repaint();
    const int end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_GE(start, 0);
    EXPECT_LE(end, box->width());
    // For example, with a text advance of 40 px and start at 3, end must lie between 42 and 44.
    EXPECT_NEAR(end - start, box->fontMetrics().horizontalAdvance(box->text()), 1);
    EXPECT_EQ(box->geometry(), place);
  }
  // A short text keeps the window's font as it is.
  auto* box = win.Find<QLineEdit>("Text2");
  box->setText("6028");
  // The short text must not change the font: its stretch must match the window's.
  EXPECT_EQ(box->font().stretch(), win.form->font().stretch());
}

/// Records the folders the desktop was asked to open.
class Opener : public QObject {
  Q_OBJECT
 public slots:
  // Slot that QDesktopServices calls for file URLs while it is registered; each URL is appended in
  // call order.
  void Open(const QUrl& url) { urls.append(url); }

 public:
  QList<QUrl> urls;
};

// Two saves go into a folder deep enough to be elided. The row must then name the later file in
// full in its tooltip, on one line, show an elided text that fits its width, and open the folder,
// not the file, on a click.
TEST(MainWindow, TheSavedPathRowShowsTheLastSaveAndOpensItsFolder) {
  QTemporaryDir dir;
  // Deep enough that the path must be elided.
  const QString deep = dir.filePath("a_rather_long_folder_name/and_another_long_one/paintings");
  ASSERT_TRUE(QDir().mkpath(deep));
  ASSERT_TRUE(WritePicture(dir.filePath("photo.png"), 40, 30, Qt::darkGreen));
  Window win;
  // The folder is stored as its native bytes, through encodeName.
  win.session.saveFolder = QFile::encodeName(deep).toStdString();
  auto* row = win.Find<ui::SavedPath>("SavedPath");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->geometry(), QRect(776, 114, 233, 24));  // the third row of the free band

  win.form->OpenPhoto(dir.filePath("photo.png"));
  // Command2, then two Command6 clicks. The row is expected to show the file numbered 2, the later
  // of the two saves.
  for (const char* button : {"Command2", "Command6", "Command6"}) {
    QTest::mouseClick(win.Find(button), Qt::LeftButton);
  }
  ASSERT_TRUE(win.messages.empty());
  const QString saved = deep + "/NB5photo 2.BMP";
  EXPECT_TRUE(QFileInfo::exists(saved));
  EXPECT_EQ(row->Path(), saved);
  EXPECT_TRUE(row->toolTip().startsWith(saved));
  EXPECT_FALSE(row->toolTip().contains('\n'));
  EXPECT_TRUE(row->text().contains(QChar(0x2026)));  // elided ...
  EXPECT_TRUE(row->text().endsWith("2.BMP"));        // ... in the middle
  EXPECT_LE(row->fontMetrics().horizontalAdvance(row->text()), row->width());
  EXPECT_EQ(win.form->windowTitle(), QString::fromUtf8(ui::kForm1Caption));

  Opener opener;
  // File URLs are routed to the recorder instead of the desktop. The handler is unset straight
  // after the click so nothing later reaches this local object.
  QDesktopServices::setUrlHandler("file", &opener, "Open");
  QTest::mouseClick(row, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile(deep)});
}

// Collects the name of every caption, button, box, list and visible slider; sliders hidden in the
// form are skipped. The remaining controls are added by name. Each control's tooltip must be
// non-empty, fit on one line and contain Japanese.
TEST(MainWindow, EveryControlHasAOneLineJapaneseTip) {
  Window win;
  QStringList names;
  for (const ui::CaptionDef& c : ui::Captions()) names.append(c.name);
  for (const ui::ButtonDef& b : ui::Buttons()) names.append(b.name);
  for (const TextBox* b : win.session.panel.Boxes()) names.append(b->Info().name);
  for (const ComboBox* l : win.session.panel.Lists()) names.append(l->Info().name);
  for (const Slider* s : win.session.panel.Sliders()) {
    if (win.Find(s->Info().name)->isVisibleTo(win.form.get())) names.append(s->Info().name);
  }
  names << "Dir1"
        << "File1"
        << "Image1"
        << "Picture2"
        << "Picture4"
        << "RenderWidth"
        << "Upright"
        << "Record";
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString tip = win.Find(name.toUtf8().constData())->toolTip();
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_FALSE(tip.contains('\n'));
    // Japanese: kana or ideographs.
    EXPECT_TRUE(std::any_of(tip.begin(), tip.end(), [](QChar ch) {
      // Accepts anything from hiragana at 0x3040 up to below 0xA000, which includes the common CJK
      // ideographs. One such character is enough.
      return ch.unicode() >= 0x3040 && ch.unicode() < 0xA000;
    }));
  }
}

}  // namespace
}  // namespace nb::test

#include "main_window_test.moc"
