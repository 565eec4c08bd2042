// Form1's third row of the free band: where and how the paintings are saved, the folder chosen
// again after a save that could not be written, and the additions remembered between runs.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/session.h"
#include "io/png_writer.h"
#include "output/commands.h"
#include "settings/like.h"
#include "settings/preset.h"
#include "settings/steps.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/saved_path.h"

namespace nb::ui {

namespace {

namespace fs = std::filesystem;

constexpr char kChooseFolder[] = "保存先を選ぶ…";
constexpr char kSavePng[] = "PNG で保存";
constexpr char kOpenFolder[] = "保存先のフォルダーを開く";

QString Shown(const fs::path& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec).lexically_normal();
  QString text = QFile::decodeName(QByteArray::fromStdString(full.string()));
  // "/a/b/" from "/a/b/.": a folder is shown without its trailing separator.
  if (text.size() > 1 && text.endsWith('/')) text.chop(1);
  return text;
}

bool Writable(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The keys of the remembered settings.
constexpr char kKeyFolder[] = "save/folder";
constexpr char kKeyPng[] = "save/png";
constexpr char kKeyWidth[] = "render/width";
constexpr char kKeyBrush[] = "render/brush";

// A settings file that is there but is not a file (a FIFO blocks its reader for ever) is left
// alone.
bool OtherThanAFile(const QString& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(QFile::encodeName(path).toStdString(), ec);
  return fs::exists(status) && !fs::is_regular_file(status);
}

// A remembered check box as QSettings writes it; anything else is the start value, unticked.
bool Ticked(const QSettings& settings, const char* key) {
  const QString value = settings.value(key).toString();
  return value == "true" || value == "1";
}

// Icons and types by kind alone: Qt's own sniff file contents, and reading some files blocks
// for ever (/proc/kmsg). A folders-only dialog has no use for them.
class PlainIcons : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QFileIconProvider::type(info) : QString();
  }
};

// Where the folder dialog starts after a save that failed: the photo's folder, else the home
// folder; never the folder that failed, where nothing can be chosen.
QString FolderAfterFailure(const Session& s) {
  std::error_code ec;
  std::vector<fs::path> candidates;
  if (!s.st.FileName.empty()) candidates.push_back(s.pictureFolder);
  candidates.push_back(QFile::encodeName(QDir::homePath()).toStdString());
  for (const fs::path& folder : candidates) {
    if (fs::is_directory(folder, ec) && !fs::equivalent(folder, s.saveFolder, ec)) {
      return Shown(folder);
    }
  }
  return QDir::rootPath();
}

}  // namespace

void Form1::BuildSaveRow() {
  // Under the record row, across the band.
  savedPath_ = new SavedPath(this);
  savedPath_->setObjectName("SavedPath");
  savedPath_->setGeometry(PxRect(11640, 1710, 3495, 360));
  savedPath_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(savedPath_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowSaveMenu(savedPath_->mapToGlobal(at)); });
  savedPath_->onFolderClick = [this](const QPoint& at) { ShowSaveMenu(at); };
  savedPath_->SetFolder(Shown(session_.saveFolder));
  connect(renderWidth_, &QComboBox::currentIndexChanged, this, [this] { RememberSettings(); });
  for (const auto& [key, box] : RememberedBoxes()) {
    connect(box, &QCheckBox::toggled, this, [this] { RememberSettings(); });
  }
}

void Form1::ShowSaveMenu(const QPoint& at) {
  if (busy_) return;
  QMenu menu(this);
  menu.setObjectName("SaveMenu");
  menu.addAction(QString::fromUtf8(kChooseFolder), this,
                 [this] { ChooseSaveFolder(Shown(session_.saveFolder)); });
  QAction* png = menu.addAction(QString::fromUtf8(kSavePng));
  png->setCheckable(true);
  png->setChecked(png_);
  connect(png, &QAction::toggled, this, [this](bool on) { SetPng(on); });
  menu.addAction(QString::fromUtf8(kOpenFolder), this, [this] {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Shown(session_.saveFolder)));
  });
  if (menuHook_) {
    menuHook_(&menu);
    return;
  }
  menu.exec(at);
}

QString Form1::AskFolder(const QString& start) {
  if (folderHook_) return folderHook_();
  QFileDialog dialog(this, QString::fromUtf8("保存先を選ぶ"), start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
  PlainIcons icons;
  dialog.setIconProvider(&icons);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

bool Form1::ChooseSaveFolder(const QString& start) {
  const QString folder = AskFolder(start);
  if (folder.isEmpty()) return false;
  SetSaveFolder(fs::path(QFile::encodeName(folder).toStdString()));
  return true;
}

void Form1::SetSaveFolder(const fs::path& folder) {
  session_.saveFolder = folder;
  savedPath_->SetFolder(Shown(folder));
  RememberSettings();
}

void Form1::SetPng(bool on) {
  png_ = on;
  if (on) {
    session_.writer = std::make_shared<io::PngWriter>([this] { return PaintingEntries(); });
  } else {
    session_.writer.reset();
  }
  RememberSettings();
}

Outcome Form1::SaveElsewhere(const CommandDef& command, Outcome failed) {
  // The message said why; the painting is made, so only a folder is missing.
  if (failed.kind != Outcome::Kind::kFailed || !ChooseSaveFolder(FolderAfterFailure(session_))) {
    return failed;
  }
  Outcome outcome;
  Run([&] { outcome = RetrySave(session_, command); });
  return outcome;
}

QString Form1::SettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/nubaros/nubaros.conf";
}

void Form1::RememberSettings() {
  if (restoring_ || OtherThanAFile(SettingsFile())) return;
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  settings.setValue(kKeyFolder, Shown(session_.saveFolder));
  settings.setValue(kKeyPng, png_);
  settings.setValue(kKeyWidth, renderWidth_->currentData().toInt());
  settings.setValue(kKeyBrush,
                    session_.brush == Brush::kPad ? settings::kPadBrush : settings::kFineBrush);
  for (const auto& [key, box] : RememberedBoxes()) settings.setValue(key, box->isChecked());
}

void Form1::RestoreSettings() {
  if (OtherThanAFile(SettingsFile())) {
    std::fprintf(stderr, "nubaros: %s is not a file; settings are not remembered\n",
                 QFile::encodeName(SettingsFile()).constData());
    return;
  }
  const QSettings settings(SettingsFile(), QSettings::IniFormat);
  restoring_ = true;
  // A folder that is gone or read-only now: the current folder, as on a first start.
  const fs::path folder(QFile::encodeName(settings.value(kKeyFolder).toString()).toStdString());
  if (!folder.empty() && Writable(folder)) SetSaveFolder(folder);
  SetPng(Ticked(settings, kKeyPng));
  // A width not listed, or no number, leaves the start's.
  bool number = false;
  const int width = settings.value(kKeyWidth).toString().toInt(&number);
  if (const int listed = renderWidth_->findData(width); number && listed >= 0) {
    renderWidth_->setCurrentIndex(listed);
  }
  for (const auto& [key, box] : RememberedBoxes()) box->setChecked(Ticked(settings, key));
  // Anything but "pad" is the start's fine brush.
  SetPadBrush(settings.value(kKeyBrush).toString() == settings::kPadBrush);
  restoring_ = false;
}

void Form1::BeginSteps() {
  steps_.clear();
  stepsBase_ = settings::PresetFromPanel(session_.panel);
}

void Form1::AddStep(const CommandDef& command) {
  // The controls changed since the last command, as the batch mode's NAME=VALUE items: a
  // changed slider, then its box (typed away from it or not), then the lists.
  const std::vector<settings::Setting> now =
      settings::PresetSettings(settings::PresetFromPanel(session_.panel));
  const std::vector<settings::Setting> before = settings::PresetSettings(stepsBase_);
  for (size_t i = 0; i < now.size(); ++i) {
    if (i >= before.size() || now[i].value != before[i].value) steps_.push_back(now[i].StepText());
  }
  steps_.push_back(command.step);
}

void Form1::EndStep() { stepsBase_ = settings::PresetFromPanel(session_.panel); }

io::PngText Form1::PaintingEntries() const {
  std::string steps;
  bool full = false;
  for (const std::string& step : steps_) {
    steps += (steps.empty() ? "" : ",") + step;
    full = full || step == CommandOf(CommandId::kFull).step;
  }
  settings::PaintingRecord record;
  record.steps = steps;
  record.seed = seed_;
  if (full) record.width = WidthEntry();
  record.upright = session_.upright;
  record.photoShape = session_.photoShape;
  record.padBrush = full && session_.brush == Brush::kPad;
  return settings::PaintingEntries(session_, record);
}

std::vector<std::pair<const char*, QCheckBox*>> Form1::RememberedBoxes() const {
  return {{"render/upright", upright_}, {"record/on", record_}, {"render/shape", photoShape_}};
}

}  // namespace nb::ui
