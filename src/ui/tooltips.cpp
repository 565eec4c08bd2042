#include "ui/tooltips.h"

namespace nb::ui {

namespace {

constexpr char kContour[] = "輪郭の粗密：左ほど粗く、右ほど密（標準８５、０で輪郭を描かない）";
constexpr char kHigh[] = "明度境界「明」：０から２５５、０のときは明度境界の線を描かない";
constexpr char kMid[] = "明度境界「中」：「明」より小さく設定して下さい";
constexpr char kLow[] = "明度境界「暗」：「中」より小さく設定して下さい";
constexpr char kLineR[] = "線色の赤の強さ（％、標準１５０、０から５００）";
constexpr char kLineG[] = "線色の緑の強さ（％、標準１５０、０から５００）";
constexpr char kLineB[] = "線色の青の強さ（％、標準１５０、０から５００）";
constexpr char kSaturation[] = "彩度調節：－２０％から＋２０％（標準０）";
constexpr char kDensity[] = "面の粗密：１が最も粗く、１０が最も細かい（標準５）";
constexpr char kSurfR[] = "面色の赤の強さ（％、標準２５０、０から１０００）";
constexpr char kSurfG[] = "面色の緑の強さ（％、標準２５０、０から１０００）";
constexpr char kSurfB[] = "面色の青の強さ（％、標準２５０、０から１０００）";
constexpr char kBlend[] = "元写真合成：０で描いた絵だけ、１０で写真だけ（標準０）";
constexpr char kCalc[] = "計算の進み具合";
constexpr char kPaint[] = "面描の進み具合（下の数字は全体を１０としたとき）";
constexpr char kBright[] = "画像全体の明るさの平均（０から２５５、「乱数」の幅はこの値の半分）";
constexpr char kAvgR[] = "画像全体の赤の平均（０から２５５）";
constexpr char kAvgG[] = "画像全体の緑の平均（０から２５５）";
constexpr char kAvgB[] = "画像全体の青の平均（０から２５５）";
constexpr char kWidth[] = "画像の幅（ピクセル）";
constexpr char kHeight[] = "画像の高さ（ピクセル）";
constexpr char kLineType[] = "線の種類：明るさか、赤・緑・青の比率の境目で線を描く（標準「線描」）";
constexpr char kSurfType[] = "面の種類：「加減」「乗除」「乱数」（標準「乗除」）";

constexpr Tip kTips[] = {
    // Picture choice.
    {"Text32", "画像（.JPG .BMP）を選ぶところ"},
    {"Dir1", "フォルダーの一覧：ダブルクリックで開く（Ctrl+O でファイルを選ぶこともできます）"},
    {"File1", "画像ファイルの一覧：クリックかキー操作で画像を開く"},
    {"Image1", "選んだ画像の全体（枠いっぱいに引き伸ばして表示）"},
    {"Text30", kWidth},
    {"Text2", kWidth},
    {"Text31", kHeight},
    {"Text3", kHeight},
    {"Text22", kBright},
    {"Text36", kBright},
    {"Text8", kAvgR},
    {"Text15", kAvgR},
    {"Text9", kAvgG},
    {"Text16", kAvgG},
    {"Text11", kAvgB},
    {"Text17", kAvgB},
    // Saving, manual, quitting.
    {"Text48", "描いた絵をBMPファイルで保存する"},
    {"Command6", "スケッチパッドに見えている絵を５１２ｘ３８４で保存"},
    {"Command9", "今の設定で１０２４ｘ７６８に描き直してから保存"},
    {"Command7", "取扱説明書を開く"},
    {"Command1", "プログラムを終了する"},
    {"Command4", "写真から設定を自動で決め、線描から面描までを一度に描く"},
    // Line drawing.
    {"Command2", "画像を読み込み、設定に従って線を描く"},
    {"Text38", kLineType},
    {"Combo2", kLineType},
    {"Text47", "線の粗密：輪郭と明度境界（両方０で線を描かない）"},
    {"Text6", kContour},
    {"Text7", kContour},
    {"Text5", kContour},
    {"HScroll3", kContour},
    {"Text46", "明度境界：明るさの境目に線を引く（明＞中＞暗）"},
    {"Text40", kHigh},
    {"Text42", kHigh},
    {"HScroll7", kHigh},
    {"Text41", kMid},
    {"Text43", kMid},
    {"HScroll15", kMid},
    {"Text44", kLow},
    {"Text45", kLow},
    {"HScroll16", kLow},
    {"Text23", "線の色の赤・緑・青の強さ（％、１００で写真と同じ色）"},
    {"Text18", kLineR},
    {"Text12", kLineR},
    {"HScroll8", kLineR},
    {"Text19", kLineG},
    {"Text13", kLineG},
    {"HScroll9", kLineG},
    {"Text20", kLineB},
    {"Text14", kLineB},
    {"HScroll10", kLineB},
    // Saturation.
    {"Command8", "写真の彩度を変える（もう一度「線描」で元に戻る）"},
    {"Text1", kSaturation},
    {"HScroll6", kSaturation},
    // Surface painting.
    {"Command3", "下地を塗り、線を描き直し、タッチを大きいものから小さいものへ重ねる"},
    {"Text39", kSurfType},
    {"Combo1", kSurfType},
    {"Text33", kDensity},
    {"Text35", kDensity},
    {"HScroll14", kDensity},
    {"Text21", "面の色の赤・緑・青の強さ（％、縦の線は１００と５００の位置）"},
    {"Text24", kSurfR},
    {"Text27", kSurfR},
    {"HScroll11", kSurfR},
    {"Text25", kSurfG},
    {"Text28", kSurfG},
    {"HScroll12", kSurfG},
    {"Text26", kSurfB},
    {"Text29", kSurfB},
    {"HScroll13", kSurfB},
    // Blend.
    {"Command5", "描いた絵に元の写真を重ねて合成する"},
    {"Text37", kBlend},
    {"HScroll5", kBlend},
    // The sketch pad.
    {"Picture2", "スケッチパッド：押している間は写真、ダブルクリックで全体表示と等倍を切り替え"},
    {"Picture4", "スケッチパッド：押している間は写真、ダブルクリックで全体表示と等倍を切り替え"},
    {"HScroll17", "スケッチパッドを左右に動かして１０２４ｘ７６８の絵の全体を見る"},
    {"VScroll2", "スケッチパッドを上下に動かして１０２４ｘ７６８の絵の全体を見る"},
    {"Text4", kCalc},
    {"HScroll2", kCalc},
    {"Text10", kPaint},
    {"HScroll4", kPaint},
    {"RenderWidth",
     "「１０２４ｘ７６８保存」で描く絵の幅（写真の幅は５１２から８１９２まで）。"
     "右クリックの「筆も拡大」で画面の絵をそのまま拡大して描きます"},
    {"Upright", "縦長の写真を横にして描き、縦長の絵として保存する"},
    {"PhotoShape", "正方形や縦長の写真を４：３に縮めず、写真の形のまま描く"},
    {"Record", "描いていく様子を記録し、保存のたびに絵と同じ名前の動画（.webp）を横に保存する"},
};

}  // namespace

std::span<const Tip> Tips() { return kTips; }

}  // namespace nb::ui
