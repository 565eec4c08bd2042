// The desktop entry that `cmake --install` puts in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace nb {
namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "../../data";

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> ReadEntry(const std::filesystem::path& path) {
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

TEST(DesktopEntry, OpensJpegBmpAndPngPhotosWithTheProgram) {
  std::map<std::string, std::string> keys = ReadEntry(kData / "nubaros.desktop");
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], "ヌバロス　　　　ザルビント");  // the window's caption
  EXPECT_EQ(keys["Exec"], "nubaros %f");
  EXPECT_EQ(keys["Icon"], "nubaros");
  EXPECT_EQ(keys["Terminal"], "false");
  std::set<std::string> types;
  std::stringstream list(keys["MimeType"]);
  for (std::string t; std::getline(list, t, ';');) types.insert(t);
  for (const char* t : {"image/jpeg", "image/bmp", "image/png"}) EXPECT_TRUE(types.count(t)) << t;
  EXPECT_EQ(keys["MimeType"].back(), ';');
  EXPECT_EQ(keys["Categories"].back(), ';');
}

}  // namespace
}  // namespace nb
