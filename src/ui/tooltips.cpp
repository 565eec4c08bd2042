/*
 * Builds the Japanese tooltip text for each named control of the main window. MakeTips reads each
 * slider's start value and range from the settings catalog, along with the combo boxes' start
 * texts, and writes the numbers in full-width digits. It pairs each control's name with its text,
 * and a caption, its text box and its slider often share one string. Tips builds the table on its
 * first call and hands out a view of it.
 */
#include "ui/tooltips.h"

#include <string>
#include <vector>

#include "core/control_panel.h"
#include "core/shape.h"
#include "settings/steps.h"

namespace nb::ui {

namespace {

// A whole number as the tips write it, in full-width digits; `sign` writes ＋ before a
// positive one.
std::string Wide(int n, bool sign = false) {
  // Example: Wide(12, true) gives "＋１２", Wide(-5) gives "－５", and Wide(0, true) gives "０" with no
  // sign.
  std::string out = sign && n > 0 ? "＋" : "";
  for (const char c : std::to_string(n)) {
    // U+FF10..U+FF19 and U+FF0D: EF BC 90..99 and EF BC 8D in UTF-8.
    out += c == '-' ? std::string("－")
                    : std::string{'\xEF', '\xBC', static_cast<char>(0x90 + (c - '0'))};
  }
  return out;
}

// The name must be one the catalog finds.
const Slider& SliderOf(const char* name) { return *settings::Catalog().FindSlider(name); }

// "標準S、MINからMAX" of a slider's start and range.
std::string StartAndRange(const char* name) {
  // Example: a slider starting at 50 with a range of 0 to 100 gives "標準５０、０から１００".
  const Slider& sl = SliderOf(name);
  return "標準" + Wide(sl.StartValue()) + "、" + Wide(sl.TableMin()) + "から" + Wide(sl.TableMax());
}

// "WｘH" of a 4:3 painting of width w.
std::string SizeAt(int width) {
  // The height is truncated toward zero, not rounded.
  return Wide(width) + "ｘ" + Wide(static_cast<int>(width * kLandscapeAspect));
}

std::string Start(const char* name) { return "標準" + Wide(SliderOf(name).StartValue()); }
std::string Min(const char* name) { return Wide(SliderOf(name).TableMin()); }
std::string Max(const char* name) { return Wide(SliderOf(name).TableMax()); }

// Each number a tip quotes from a slider or combo box is read from the catalog, so a changed
// slider table changes the tips with it.
std::vector<Tip> MakeTips() {
  const std::string contour =
      "輪郭の粗密：左ほど粗く、右ほど密（" + Start("HScroll3") + "、０で輪郭を描かない）";
  const std::string high = "明度境界「明」：" + Min("HScroll7") + "から" + Max("HScroll7") +
                           "、０のときは明度境界の線を描かない";
  const std::string mid = "明度境界「中」：「明」より小さく設定して下さい";
  const std::string low = "明度境界「暗」：「中」より小さく設定して下さい";
  const std::string lineR = "線色の赤の強さ（％、" + StartAndRange("HScroll8") + "）";
  const std::string lineG = "線色の緑の強さ（％、" + StartAndRange("HScroll9") + "）";
  const std::string lineB = "線色の青の強さ（％、" + StartAndRange("HScroll10") + "）";
  // Only the upper bound carries a sign, and the sign is ＋ only when that bound is positive.
  const std::string saturation = "彩度調節：" + Min("HScroll6") + "％から" +
                                 Wide(SliderOf("HScroll6").TableMax(), true) + "％（" +
                                 Start("HScroll6") + "）";
  const std::string density = "面の粗密：" + Min("HScroll14") + "が最も粗く、" + Max("HScroll14") +
                              "が最も細かい（" + Start("HScroll14") + "）";
  const std::string surfR = "面色の赤の強さ（％、" + StartAndRange("HScroll11") + "）";
  const std::string surfG = "面色の緑の強さ（％、" + StartAndRange("HScroll12") + "）";
  const std::string surfB = "面色の青の強さ（％、" + StartAndRange("HScroll13") + "）";
  const std::string blend = "元写真合成：" + Min("HScroll5") + "で描いた絵だけ、" +
                            Max("HScroll5") + "で写真だけ（" + Start("HScroll5") + "）";
  const std::string calc = "計算の進み具合";
  const std::string paint = "面描の進み具合（下の数字は全体を１０としたとき）";
  const std::string bright = "画像全体の明るさの平均（０から２５５、「乱数」の幅はこの値の半分）";
  const std::string avgR = "画像全体の赤の平均（０から２５５）";
  const std::string avgG = "画像全体の緑の平均（０から２５５）";
  const std::string avgB = "画像全体の青の平均（０から２５５）";
  const std::string width = "画像の幅（ピクセル）";
  const std::string height = "画像の高さ（ピクセル）";
  const std::string lineType = "線の種類：明るさか、赤・緑・青の比率の境目で線を描く（標準「" +
                               std::string(settings::Catalog().Combo2.StartText()) + "」）";
  std::string surfType = "面の種類：";
  // Each surface type is quoted in turn, with no separator between the quotes.
  for (const std::string& entry : SurfaceTypes()) surfType += "「" + entry + "」";
  surfType += "（標準「" + std::string(settings::Catalog().Combo1.StartText()) + "」）";
  // Shared by the save command, both pad scroll bars and RenderWidth, so all of them name the same
  // size.
  const std::string fullSize = SizeAt(kFullSizeWidth);
  const std::string padView =
      "スケッチパッド：押している間は写真、ダブルクリックで全体表示と等倍を切り替え";
  // One string variable goes to a setting's caption, text box and slider, so their tips agree.
  return {
      // Picture choice.
      {"Text32", "画像（.JPG .BMP）を選ぶところ"},
      {"Dir1", "フォルダーの一覧：ダブルクリックで開く（Ctrl+O でファイルを選ぶこともできます）"},
      {"File1", "画像ファイルの一覧：クリックかキー操作で画像を開く"},
      {"Image1", "選んだ画像の全体（枠いっぱいに引き伸ばして表示）"},
      {"Text30", width},
      {"Text2", width},
      {"Text31", height},
      {"Text3", height},
      {"Text22", bright},
      {"Text36", bright},
      {"Text8", avgR},
      {"Text15", avgR},
      {"Text9", avgG},
      {"Text16", avgG},
      {"Text11", avgB},
      {"Text17", avgB},
      // Saving, manual, quitting.
      {"Text48", "描いた絵をBMPファイルで保存する"},
      {"Command6", "スケッチパッドに見えている絵を" + SizeAt(kPadPaintedWidth) + "で保存"},
      {"Command9", "今の設定で" + fullSize + "に描き直してから保存"},
      {"Command7", "取扱説明書を開く"},
      {"Command1", "プログラムを終了する"},
      {"Command4", "写真から設定を自動で決め、線描から面描までを一度に描く"},
      // Line drawing.
      {"Command2", "画像を読み込み、設定に従って線を描く"},
      {"Text38", lineType},
      {"Combo2", lineType},
      {"Text47", "線の粗密：輪郭と明度境界（両方０で線を描かない）"},
      {"Text6", contour},
      {"Text7", contour},
      {"Text5", contour},
      {"HScroll3", contour},
      {"Text46", "明度境界：明るさの境目に線を引く（明＞中＞暗）"},
      {"Text40", high},
      {"Text42", high},
      {"HScroll7", high},
      {"Text41", mid},
      {"Text43", mid},
      {"HScroll15", mid},
      {"Text44", low},
      {"Text45", low},
      {"HScroll16", low},
      {"Text23", "線の色の赤・緑・青の強さ（％、１００で写真と同じ色）"},
      {"Text18", lineR},
      {"Text12", lineR},
      {"HScroll8", lineR},
      {"Text19", lineG},
      {"Text13", lineG},
      {"HScroll9", lineG},
      {"Text20", lineB},
      {"Text14", lineB},
      {"HScroll10", lineB},
      // Saturation.
      {"Command8", "写真の彩度を変える（もう一度「線描」で元に戻る）"},
      {"Text1", saturation},
      {"HScroll6", saturation},
      // Surface painting.
      {"Command3", "下地を塗り、線を描き直し、タッチを大きいものから小さいものへ重ねる"},
      {"Text39", surfType},
      {"Combo1", surfType},
      {"Text33", density},
      {"Text35", density},
      {"HScroll14", density},
      {"Text21", "面の色の赤・緑・青の強さ（％、縦の線は１００と５００の位置）"},
      {"Text24", surfR},
      {"Text27", surfR},
      {"HScroll11", surfR},
      {"Text25", surfG},
      {"Text28", surfG},
      {"HScroll12", surfG},
      {"Text26", surfB},
      {"Text29", surfB},
      {"HScroll13", surfB},
      // Blend.
      {"Command5", "描いた絵に元の写真を重ねて合成する"},
      {"Text37", blend},
      {"HScroll5", blend},
      // The sketch pad.
      {"Picture2", padView},
      {"Picture4", padView},
      {"HScroll17", "スケッチパッドを左右に動かして" + fullSize + "の絵の全体を見る"},
      {"VScroll2", "スケッチパッドを上下に動かして" + fullSize + "の絵の全体を見る"},
      {"Text4", calc},
      {"HScroll2", calc},
      {"Text10", paint},
      {"HScroll4", paint},
      {"RenderWidth", "「" + fullSize + "保存」で描く絵の幅（写真の幅は" + Wide(kMinRenderWidth) +
                          "から" + Wide(kMaxRenderWidth) +
                          "まで）。右クリックの「筆も拡大」で画面の絵をそのまま拡大して描きます"},
      {"Upright", "縦長の写真を横にして描き、縦長の絵として保存する"},
      {"PhotoShape", "正方形や縦長の写真を４：３に縮めず、写真の形のまま描く"},
      {"Record", "描いていく様子を記録し、保存のたびに絵と同じ名前の動画（.webp）を横に保存する"},
  };
}

}  // namespace

std::span<const Tip> Tips() {
  // Built on the first call only, so the slider ranges and start values are those the catalog
  // holds at that time. The span stays valid for the rest of the program because it views a static
  // vector.
  static const std::vector<Tip> tips = MakeTips();
  return tips;
}

}  // namespace nb::ui
