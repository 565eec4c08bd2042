// Two paintings at once, on two threads, each with its own options: the same as one at a time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "lib/library.h"

namespace nb::test {
namespace {

std::vector<Save> Painted(const nubaros_options* o, const std::vector<uint8_t>& px, int w, int h) {
  nubaros_result* r = nullptr;
  if (nubaros_paint_pixels(o, px.data(), w, h, static_cast<size_t>(w) * 3, 3, nullptr, nullptr,
                           &r) != NUBAROS_OK) {
    nubaros_result_free(r);
    return {};
  }
  std::vector<Save> saves = SavesOf(r);
  nubaros_result_free(r);
  return saves;
}

TEST(LibraryThreads, TwoPaintingsAtOnceAreThoseOneAtATime) {
  const std::vector<uint8_t> a = GeneratedPixels(48, 36, 3), b = GeneratedPixels(36, 48, 3);
  // Each painting on two threads of its own, too.
  OptionsPtr oa = OptionsOf({{"seed", "11"}, {"steps", "line,save"}, {"threads", "2"}});
  OptionsPtr ob = OptionsOf({{"seed", "12"}, {"steps", "auto,save"}, {"upright", nullptr}});
  ASSERT_TRUE(oa && ob);
  const std::vector<Save> aAlone = Painted(oa.get(), a, 48, 36);
  const std::vector<Save> bAlone = Painted(ob.get(), b, 36, 48);
  ASSERT_EQ(aAlone.size(), 1u);
  ASSERT_EQ(bAlone.size(), 1u);
  std::vector<Save> aTogether, bTogether;
  std::thread first([&] { aTogether = Painted(oa.get(), a, 48, 36); });
  std::thread second([&] { bTogether = Painted(ob.get(), b, 36, 48); });
  first.join();
  second.join();
  EXPECT_TRUE(aTogether == aAlone);
  EXPECT_TRUE(bTogether == bAlone);
}

}  // namespace
}  // namespace nb::test
