/*
 * Checks that file names and messages are made fit for a terminal before they are printed.
 * TerminalText turns control bytes and bytes that are not valid UTF-8 into lowercase \xNN escapes,
 * and doubles backslashes. MessageLine joins a message's lines with ": " but keeps the newlines
 * inside the given names as escapes. ProgressBoard and SummaryLine show names only in escaped
 * form. The board tests draw into an open_memstream buffer, which must be closed before its text
 * and size can be read and freed.
 */
#include "batch/text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "batch/progress.h"

namespace nb::batch {
namespace {

// Doubling the backslash keeps a real name such as \x41 apart from an escape. Printable UTF-8,
// including U+00A0, passes through unchanged. A sequence that stops part way, or a lone Latin-1
// byte, is escaped byte by byte.
TEST(TerminalText, ControlCharactersAndBrokenBytesAreEscaped) {
  using namespace std::string_literals;
  // The cases use the "s" string literal because the NUL case must keep its bytes after \0; a
  // plain char literal would stop there.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain a.jpg", "plain a.jpg"},
      {"写真 1.jpg", "写真 1.jpg"},
      {"evil\x1b]0;TITLE\x07\x1b[2J.jpg", "evil\\x1b]0;TITLE\\x07\\x1b[2J.jpg"},
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"nul\0x"s, "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"\\x41", "\\\\x41"},  // a name that looks escaped stays distinguishable
      {"c1\xc2\x9b"
       "2J",
       "c1\\xc2\\x9b2J"},                // CSI as a C1 control
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},  // U+00A0 is printable
      {"caf\xe9", "caf\\xe9"},           // not UTF-8
      {"\xe7\x94", "\\xe7\\x94"},        // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(TerminalText(c.text), c.shown);
  }
}

// The newlines that split the message become ": ". A name from the list keeps its own newline as
// \x0a. The longest name is matched first, so "in/x\ny.jpg" wins over "x\ny.jpg". A name may also
// match inside a longer path, as "x\ny" does in out/NB5x\ny 1.BMP. Empty names, and names that do
// not appear, change nothing.
TEST(TerminalText, MessageLinesJoinTheirLinesButNotTheLinesOfNames) {
  const struct {
    std::string message;
    std::vector<std::string> names;
    std::string line;
  } cases[] = {
      {"画像を読み込めません\nbad.jpg\nreason",
       {"bad.jpg"},
       "画像を読み込めません: bad.jpg: reason"},
      {"画像を読み込めません\nx\ny.jpg\nreason",
       {"in/x\ny.jpg", "x\ny.jpg", "x\ny"},
       "画像を読み込めません: x\\x0ay.jpg: reason"},
      {"保存できません\nout/NB5x\ny 1.BMP\nreason",
       {"in/x\ny.jpg", "x\ny.jpg", "x\ny"},
       "保存できません: out/NB5x\\x0ay 1.BMP: reason"},
      {"in/x\ny.jpg\n", {"x\ny.jpg", "in/x\ny.jpg"}, "in/x\\x0ay.jpg: "},  // longest name first
      {"a\x1b[2J\nb", {}, "a\\x1b[2J: b"},
      {"no names\n", {"", "zz"}, "no names: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MessageLine(c.message, c.names), c.line);
  }
}

// Finish gets no summary here, so the test can demand that neither a raw BEL nor any newline
// reaches the stream.
TEST(TerminalText, ProgressLineShowsNamesEscaped) {
  char* text = nullptr;
  size_t size = 0;
  // The text and size of the buffer are only valid after fclose. The board sits in its own scope
  // so that it is destroyed before the stream is closed.
  std::FILE* out = ::open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  {
    // The last argument is the total shown as "[0/2]" in the drawn line.
    ProgressBoard board(out, true, false, 2);
    const std::vector<std::string> steps{"line"};
    board.Begin("evil\x1b]0;T\x07\n.jpg", &steps);
    board.Draw();
    board.Finish();
  }
  std::fclose(out);
  const std::string drawn(text, size);
  std::free(text);
  EXPECT_NE(drawn.find("[0/2] evil\\x1b]0;T\\x07\\x0a.jpg read 0%"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find('\x07'), std::string::npos);
  EXPECT_EQ(drawn.find('\n'), std::string::npos);
}

// The words follow the counts: one painting or one photo in total is singular, and zero paintings
// is plural. When nothing failed, the line says "no photo failed" whatever the photo count. The
// folder name is escaped like any other name.
TEST(ProgressBoard, SummaryLineSaysHowManyPaintingsWentWhereAndHowManyPhotosFailed) {
  const struct {
    size_t paintings;
    std::string folder;
    size_t failed, photos;
    std::string line;
  } cases[] = {
      {3, "/home/u/out", 0, 3, "3 paintings saved in /home/u/out; no photo failed"},
      {1, "/o", 0, 1, "1 painting saved in /o; no photo failed"},
      {2, "/o", 1, 3, "2 paintings saved in /o; 1 of 3 photos failed"},
      {0, "/o", 1, 1, "0 paintings saved in /o; 1 of 1 photo failed"},
      {0, "/o\x1b[2J", 0, 0, "0 paintings saved in /o\\x1b[2J; no photo failed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SummaryLine(c.paintings, c.folder, c.failed, c.photos), c.line);
  }
}

// The summary replaces the progress line on a terminal only, and never with -q.
TEST(ProgressBoard, SummaryOnlyWhereTheProgressLineIsDrawn) {
  const struct {
    bool terminal, quiet, shown;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.terminal << c.quiet);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    {
      // Each run draws once and finishes with "done". The output ends with "done\n" only when the
      // case expects the summary to be shown.
      ProgressBoard board(out, c.terminal, c.quiet, 1);
      board.Draw();
      board.Finish("done");
    }
    std::fclose(out);
    const std::string drawn(text, size);
    std::free(text);
    EXPECT_EQ(drawn.ends_with("done\n"), c.shown) << drawn;
  }
}

}  // namespace
}  // namespace nb::batch
