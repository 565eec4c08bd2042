#include "core/choose_picture.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/shape.h"
#include "core/turn.h"

namespace nb {

bool IsPictureName(const std::string& fileName) {
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* ext : {".jpg", ".jpeg", ".bmp", ".png"}) {
    const std::string e = ext;
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

namespace {

// The chosen picture's size in the work state and its boxes, and the shape it is painted at.
void ShowPictureSize(Session& s) {
  WorkState& st = s.st;
  st.ImageWidth = static_cast<float>(s.Picture1.Width());
  st.ImageHeight = static_cast<float>(s.Picture1.Height());
  s.panel.Text2.SetText(TextOf(st.ImageWidth));
  s.panel.Text3.SetText(TextOf(st.ImageHeight));
  st.Aspect = AspectOf(st.ImageWidth, st.ImageHeight, s.photoShape);
}

// Nothing of the earlier photo's work stays: no averages, nothing sampled or saved, every
// setting and progress slider and both lists at their start.
void ForgetEarlierPhoto(Session& s) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  for (TextBox* b : {&p.Text15, &p.Text16, &p.Text17}) b->SetText("0");
  ShowStart(p.HScroll14);
  p.Text36.SetText("0");
  st.PadSaved = st.FullSizeSaved = st.SourceLoaded = st.FullSizeDone = false;
  // In the table's order.
  for (Slider* sl : {&p.HScroll2, &p.HScroll3, &p.HScroll4, &p.HScroll5, &p.HScroll6, &p.HScroll8,
                     &p.HScroll9, &p.HScroll10, &p.HScroll11, &p.HScroll12, &p.HScroll13,
                     &p.HScroll14, &p.HScroll7, &p.HScroll15, &p.HScroll16}) {
    ToStart(*sl);
  }
  ToStart(p.Combo1);
  ToStart(p.Combo2);
  st.AvgR = st.AvgG = st.AvgB = st.AvgGray = 0;
  st.SaveCount = 0;
}

}  // namespace

bool ChoosePicture(Session& s, const std::string& folder, const std::string& fileName,
                   std::string* partial) {
  // Read and check the picture before anything changes.
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + fileName;
  LoadResult loaded = s.svc.LoadPicture(path, s.Threads());
  if (!loaded.ok || loaded.picture.width < 1 || loaded.picture.height < 1) {
    s.Message(std::string(kCannotRead) + "\n" + fileName + "\n" +
              (loaded.error.empty() ? "not a picture" : loaded.error));
    return false;
  }
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  // Turned, a portrait is painted along the long side and no longer counts as one.
  const bool turned = s.upright && loaded.picture.height > loaded.picture.width;
  if (turned) loaded.picture = TurnClockwise(loaded.picture);
  const double width = loaded.picture.width, height = loaded.picture.height;
  const double aspect = AspectOf(width, height, s.photoShape);
  if (aspect > kMaxPhotoAspect) {
    s.Message(std::string(kTooSlender) + "\n" + fileName + "\n" + SizeText(width, height));
    return false;
  }
  // Nothing of an earlier photo may reach this one's painting: every grid starts at 0, as the
  // batch mode's do. Grown for the pad's strokes at this shape, kept as they are for widths.
  st.ResetGrids();
  const GridSize grids = PadGridSize(aspect);
  st.GrowGrids(grids.width, grids.height);
  s.pictureTurned = turned;

  s.ClearSketchPad();
  st.FileName = fileName;
  s.pictureFolder = folder;
  s.pictureColour = loaded.colour;
  s.Picture1.ShowPicture(std::move(loaded.picture));  // the preview shows Picture1
  // A cut-short file is still chosen, with what could be read, but never silently.
  if (!loaded.partial.empty()) {
    s.Message(std::string(kPartlyRead) + "\n" + fileName + "\n" + loaded.partial);
  }
  if (partial) *partial = loaded.partial;
  ShowPictureSize(s);
  // Only a portrait squeezed into 4:3 asks; at its own shape it is painted as it stands.
  if (st.ImageHeight > st.ImageWidth && !s.photoShape) s.Message(kPortrait);
  s.SizeSketchPad();
  p.HScroll17.SetValue(0);
  p.VScroll2.SetValue(0);
  ForgetEarlierPhoto(s);
  s.Beep();
  s.KeepSketchPad();
  // Read, but not quite as the file meant: said once the choice is done, which it does not stop.
  for (const std::string& warning : loaded.warnings) s.Message(fileName + ": " + warning);
  return true;
}

}  // namespace nb
