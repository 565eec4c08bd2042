/*
 * Supplies the extra-features page's title and text as UTF-8 literals and builds a window for them
 * laid out like the manual's: the same fixed frame size, text box, font and scroll bars, with Esc
 * closing it and the widget deleted on close. Unlike the manual's box, this one is read-only, and
 * the window opens 40 pixels right of and below the manual's place, so the two never sit exactly
 * on top of each other.
 */
#include "ui/help_page.h"

#include <QPlainTextEdit>
#include <QShortcut>

#include "ui/fonts.h"
#include "ui/layout.h"

namespace nb::ui {

const char* HelpTitle() { return "追加機能の説明"; }

// A raw string literal, so its line breaks are the "\n" separators the header promises and its
// full-width spaces stay as written.
const char* HelpText() {
  return R"(　取説に書いたボタンやスライダーのほかに、次のものを加えました。どれも、使わなければ元のままです。

１．描く幅（「1024x768 保存」の下の一覧）
　「1024x768 保存」で描き直す絵の幅を、1024、2048、4096、写真の幅から選べます。幅が大きいほど細かく描けますが、時間がかかります。4096 では数十秒かかることもあります。

２．縦長で保存
　ここにチェックを入れると、縦長の写真を横に倒して描き、保存するときに縦長に戻します。縦長の写真でも形が縮みません。

３．描画を記録
　ここにチェックを入れると、描いていく様子を記録し、保存した絵の横に同じ名前の動画（.webp）を書きます。写真を選んでから、または前の保存から、その保存までが一本になります。

４．保存先と PNG
　保存ボタンの下の行に、保存先のフォルダーが出ています。保存したあとは、保存したファイルの場所が出ます。クリックするとそのフォルダーが開きます。
　右クリック（保存する前はクリックでも）で、保存先のフォルダーを選ぶ、「PNG で保存」、フォルダーを開く、が選べます。PNG で保存した絵には、描いたときの設定と手順が書き込まれます。
　保存先に書き込めないときは、メッセージのあとでフォルダーを選ぶ画面が出ます。フォルダーを選ぶと、描き上がった絵をそこに保存します。
　保存先、PNG、描く幅、縦長で保存、描画を記録は、次に起動したときも同じになります。

５．設定の保存と読み込み
　Ctrl+Shift+S で今の設定をファイルに保存し、Ctrl+Shift+O で読み込みます。左側の設定の欄を右クリックしても選べます。

６．絵をウインドウに落とす
　このプログラムが PNG で保存した絵をウインドウにドラッグして落とすと、その絵の写真を選び、描いたときの設定に戻します。ほかの画像を落とすと、写真として選びます。

７．スケッチパッドで
　スケッチパッドの上でマウスのボタンを押している間は、元の写真が見えます。ダブルクリックすると、大きな絵をパッドの大きさに縮めて全体を見られます。もう一度ダブルクリックすると元に戻ります。

８．描くのをやめる
　描いている間や保存のために描き直している間に Esc を押すと、そこで止まります。途中の絵は保存されません。「終　了」を押したときも、止まってからすぐに終わります。

９．そのほか
　Ctrl+O で、画像を開く画面から写真を選べます。F1 でこの説明が出ます。)";
}

HelpPage::HelpPage(QWidget* parent) : QWidget(parent) {
  setObjectName("HelpPage");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(HelpTitle()));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  // The manual's size and box, so the two read alike.
  const QRect frame = kForm2.Pixels();
  setFixedSize(frame.size());
  // Forty pixels down and across from the manual's corner: open together, both title bars stay
  // visible.
  move(frame.topLeft() + QPoint(40, 40));

  auto* text = new QPlainTextEdit(this);
  text->setObjectName("HelpText");
  text->setGeometry(kManualBox.Pixels());
  text->setFont(ManualFont());
  text->setReadOnly(true);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setPlainText(QString::fromUtf8(HelpText()));
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

}  // namespace nb::ui
