// The menu entry and the software-centre entry that the package installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace nb {
namespace {

// NB_SOURCE_DIR comes from the build, so the entries are read from the source tree's data folder.
const std::filesystem::path kData = std::filesystem::path(NB_SOURCE_DIR) / "data";

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> ReadEntry(const std::filesystem::path& path) {
  // Blank lines and lines starting with # are skipped, and a line starting with [ sets the current
  // group. Only key=value lines inside [Desktop Entry] are kept, split at the first '=' so a value
  // may itself hold '='. A key seen twice fails the test, but the later value is kept.
  std::ifstream in(path);
  std::map<std::string, std::string> keys;
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
      continue;
    }
    const size_t eq = line.find('=');
    if (group == "[Desktop Entry]" && eq != std::string::npos) {
      EXPECT_FALSE(keys.count(line.substr(0, eq))) << "twice: " << line;
      keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return keys;
}

// std::getline gives no empty item after a trailing ';', so "a;b;" yields {a, b}.
std::set<std::string> Items(const std::string& list) {
  std::set<std::string> items;
  std::stringstream in(list);
  for (std::string t; std::getline(in, t, ';');) items.insert(t);
  return items;
}

// Returns the whole file's bytes as one string.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both entries must list exactly these types.
const std::set<std::string> kPhotoTypes = {"image/jpeg", "image/bmp", "image/png"};

TEST(DesktopEntry, OpensJpegBmpAndPngPhotosWithTheProgram) {
  std::map<std::string, std::string> keys = ReadEntry(kData / "nubaros.desktop");
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], "nubaros");
  EXPECT_EQ(keys["Name[ja]"], "ヌバロス　　　　ザルビント");  // the window's caption
  EXPECT_FALSE(keys["Comment"].empty());
  EXPECT_FALSE(keys["Comment[ja]"].empty());
  EXPECT_EQ(keys["Exec"], "nubaros %f");
  EXPECT_EQ(keys["Icon"], "nubaros");
  EXPECT_EQ(keys["Terminal"], "false");
  // Compared as sets, so order does not matter, but a missing or an extra type fails.
  EXPECT_EQ(Items(keys["MimeType"]), kPhotoTypes);
  // Lists end in ';'.
  for (const char* list : {"MimeType", "Categories", "Keywords", "Keywords[ja]"}) {
    EXPECT_EQ(keys[list].back(), ';') << list;
  }
}

TEST(DesktopEntry, SoftwareCentreEntryLaunchesTheMenuEntryAndOpensTheSamePhotos) {
  const std::string xml = ReadText(kData / "nubaros.metainfo.xml.in");
  EXPECT_NE(xml.find("<launchable type=\"desktop-id\">nubaros.desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(xml.find("<binary>nubaros</binary>"), std::string::npos);
  std::set<std::string> types;
  const std::string open = "<mediatype>", close = "</mediatype>";
  // Each match takes the text up to the next closing tag. The search resumes one past the opening
  // tag it found.
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t from = at + open.size();
    types.insert(xml.substr(from, xml.find(close, from) - from));
  }
  EXPECT_EQ(types, kPhotoTypes);
  // Its release is the project's version, filled in by the build.
  EXPECT_NE(xml.find("<release version=\"@PROJECT_VERSION@\""), std::string::npos);
}

}  // namespace
}  // namespace nb
