// The icon that the menu entry and the software centre show.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <filesystem>

namespace nb {
namespace {

// The data folder is found from this source file's own path, two levels up.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "../../data";

// Checks that the root element is svg, in the SVG namespace, with a non-empty viewBox. It then
// reads to the end, so an XML error anywhere in the file shows in hasError.
TEST(DesktopEntry, IconIsAWellFormedSvg) {
  QFile file(QString::fromStdString((kData / "nubaros.svg").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  ASSERT_TRUE(xml.readNextStartElement());
  EXPECT_EQ(xml.name(), QStringLiteral("svg"));
  EXPECT_EQ(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
  EXPECT_FALSE(xml.attributes().value("viewBox").isEmpty());
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

}  // namespace
}  // namespace nb
