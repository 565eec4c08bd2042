// The box that paints the photo at its own shape (second row of the free band, right), the
// question before a choice again loses a painting, and the preview's hint for a squeezed photo.
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/session.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

class ShapeBox : public testing::Test {
 public:
  void SetUp() override {
    win_.session.saveFolder = QFile::encodeName(dir_.path()).toStdString();
    win_.form->SetAskHook([this](const QString& question) {
      questions_.push_back(question);
      return answer_;
    });
  }
  void Open(int w, int h) {
    const QString path = dir_.filePath(QString("p%1x%2.png").arg(w).arg(h));
    ASSERT_TRUE(WritePicture(path, w, h, Qt::gray));
    win_.form->OpenPhoto(path);
    win_.messages.clear();
  }
  void Click(const char* name) { QTest::mouseClick(win_.Find(name), Qt::LeftButton); }
  QCheckBox* Box() const { return win_.Find<QCheckBox>("PhotoShape"); }
  QString Tip() const { return win_.Find("Image1")->toolTip(); }

  QTemporaryDir dir_;
  Window win_;
  std::vector<QString> questions_;
  bool answer_ = false;
};

TEST_F(ShapeBox, SitsUntickedUnderTheWidthListBesideTheRecordBoxOverlappingNothing) {
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->text(), QString::fromUtf8("写真の形で描く"));
  EXPECT_FALSE(Box()->isChecked());
  const QRect box = Box()->geometry();
  EXPECT_GE(box.top(), win_.Find("RenderWidth")->geometry().bottom());
  EXPECT_LE(box.left(), win_.Find("RenderWidth")->geometry().left());
  EXPECT_GE(box.right(), win_.Find("RenderWidth")->geometry().right());
  EXPECT_LE(box.right(), win_.form->width());
  // The whole caption shows.
  EXPECT_LE(Box()->sizeHint().width(), box.width());
  EXPECT_EQ(box.top(), win_.Find("Record")->geometry().top());
  EXPECT_LE(box.bottom(), win_.Find("SavedPath")->geometry().top());
  for (QWidget* other : win_.form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == Box() || other->isWindow()) continue;
    EXPECT_FALSE(other->geometry().intersects(box)) << other->objectName().toStdString();
  }
}

// Ticking chooses the photo again at its own shape, the settings kept; the pad of a square
// photo is 510 rows tall and VScroll2 reaches the 125 below the viewport.
TEST_F(ShapeBox, TickingPaintsASquarePhotoSquareAndScrollsThePad) {
  Open(60, 60);
  EXPECT_TRUE(Tip().contains(QString::fromUtf8("写真の形で描く"))) << Tip().toStdString();
  win_.Find<QScrollBar>("HScroll3")->setValue(40);
  Click("PhotoShape");
  EXPECT_TRUE(questions_.empty());  // nothing painted yet
  EXPECT_DOUBLE_EQ(win_.session.Aspect(), 1);
  EXPECT_EQ(win_.session.Picture4.Height(), 510);
  auto* v = win_.Find<QScrollBar>("VScroll2");
  EXPECT_EQ(v->maximum(), 125);
  EXPECT_EQ(win_.Find<QLineEdit>("Text5")->text(), "40");
  EXPECT_FALSE(Tip().contains(QString::fromUtf8("4:3")));
  EXPECT_TRUE(win_.messages.empty());

  // The full-size render scrolls over all of its 1028 rows.
  Click("Command2");
  Click("Command9");
  ASSERT_TRUE(win_.messages.empty());
  EXPECT_EQ(win_.session.Picture4.Height(), 1028);
  EXPECT_EQ(v->maximum(), 1028 - 385);
  v->setValue(v->maximum());
  EXPECT_EQ(win_.session.Picture4.top, -643);

  Click("PhotoShape");  // saved: no question
  EXPECT_TRUE(questions_.empty());
  EXPECT_DOUBLE_EQ(win_.session.Aspect(), 0.75);
  EXPECT_EQ(win_.session.Picture4.Height(), 383);
}

TEST_F(ShapeBox, TheHintNamesTheBoxThatKeepsMoreOfTheShape) {
  struct Case {
    int w, h;
    const char* hint;  // nullptr: none
  } cases[] = {
      {60, 60, "写真の形で描く"}, {40, 50, "縦長で保存"}, {80, 60, nullptr}, {80, 45, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Open(c.w, c.h);
    EXPECT_EQ(Tip().contains(QString::fromUtf8("4:3")), c.hint != nullptr) << Tip().toStdString();
    if (c.hint) {
      EXPECT_TRUE(Tip().contains(QString::fromUtf8(c.hint)));
    }
  }
}

// Both boxes that choose the photo again ask first when the painting on the pad is not saved;
// "no" leaves box, photo and painting as they were. Returns whether "yes" chose it again.
bool AskedBeforeLosingThePainting(ShapeBox& t, const char* box) {
  t.Open(40, 50);  // a portrait, which both boxes change
  t.Click("Command2");
  t.Click("Command3");
  Session& s = t.win_.session;
  auto* check = t.win_.Find<QCheckBox>(box);
  const uint64_t painted = s.Picture4.Version();
  t.answer_ = false;
  t.Click(box);
  EXPECT_EQ(t.questions_.size(), 1u);
  EXPECT_FALSE(check->isChecked());
  EXPECT_FALSE(s.upright || s.photoShape || s.pictureTurned);
  EXPECT_DOUBLE_EQ(s.Aspect(), 0.75);
  EXPECT_EQ(s.Picture4.Version(), painted);

  t.answer_ = true;
  t.Click(box);
  EXPECT_EQ(t.questions_.size(), 2u);
  EXPECT_TRUE(check->isChecked());
  return !s.PaintingUnsaved();
}

TEST_F(ShapeBox, AsksBeforeAnUnsavedPaintingIsLost) {
  EXPECT_TRUE(AskedBeforeLosingThePainting(*this, "PhotoShape"));
  EXPECT_DOUBLE_EQ(win_.session.Aspect(), 1.25);
}

TEST_F(ShapeBox, TheUprightBoxAsksTooBeforeAnUnsavedPaintingIsLost) {
  EXPECT_TRUE(AskedBeforeLosingThePainting(*this, "Upright"));
  EXPECT_TRUE(win_.session.pictureTurned);
}

}  // namespace
}  // namespace nb::test
