// Scaling pictures with area averaging: every target pixel is the weighted
// mean of the source area it covers, colours averaged premultiplied.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "framework/resources/ImageLib.h"
#include "framework/resources/ImageScale.h"

namespace {

ImageLib::Image Pixels(int width, int height, const std::vector<uint32_t>& pixels) {
    ImageLib::Image image(width, height);
    image.m_bits = pixels;
    return image;
}

struct ScaleCase {
    const char* what;
    int width, height;
    std::vector<uint32_t> source;
    int toWidth, toHeight;
    std::vector<uint32_t> expected;
};

class ResampleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ResampleTest, GivesTheAreaAverage) {
    const ScaleCase& c = GetParam();
    const ImageLib::Image out =
        ImageLib::Resample(Pixels(c.width, c.height, c.source), c.toWidth, c.toHeight);
    const bool empty = c.toWidth == 0 || c.toHeight == 0;
    ASSERT_EQ(out.GetWidth(), empty ? 0 : c.toWidth);
    ASSERT_EQ(out.GetHeight(), empty ? 0 : c.toHeight);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(out.m_bits[i], c.expected[i])
            << "pixel " << i << std::hex << " is " << out.m_bits[i];
    }
}

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

INSTANTIATE_TEST_SUITE_P(
    ImageScale, ResampleTest,
    ::testing::Values(
        // Nearest-neighbour sampling would keep black or white.
        ScaleCase{"checkerboard_to_grey",
                  4,
                  2,
                  {kBlack, kWhite, kBlack, kWhite, kWhite, kBlack, kWhite, kBlack},
                  2,
                  1,
                  {0xFF808080, 0xFF808080}},
        // Three pixels into two: 2/3 and 1/3 of the middle one each.
        ScaleCase{"thirds", 3, 1, {kBlack, 0xFF969696, kWhite}, 2, 1, {0xFF323232, 0xFFDCDCDC}},
        // A transparent pixel lends no colour: half-covered red, not dark red.
        ScaleCase{"transparent_leaves_no_fringe", 2, 1, {0x00000000, kRed}, 1, 1, {0x80FF0000}},
        ScaleCase{"same_size_unchanged", 2, 1, {kRed, 0xFF123456}, 2, 1, {kRed, 0xFF123456}},
        // Growing: a tent between neighbours, edges held.
        ScaleCase{"grown", 2, 1, {kBlack, kWhite}, 4, 1, {kBlack, 0xFF404040, 0xFFBFBFBF, kWhite}},
        ScaleCase{"empty_target", 2, 1, {kBlack, kWhite}, 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.what); });

struct FitCase {
    int width, height, box, fitWidth, fitHeight;
};

TEST(ImageScale, FitKeepsTheShapeInsideTheBox) {
    const FitCase cases[] = {{200, 100, 78, 78, 39},
                             {100, 400, 78, 19, 78},
                             {1, 1, 78, 78, 78},
                             {5000, 1, 78, 78, 1},
                             {0, 5, 78, 0, 0}};
    for (const FitCase& c : cases) {
        int w = -1;
        int h = -1;
        ImageLib::FitSize(c.width, c.height, c.box, c.box, &w, &h);
        EXPECT_EQ(w, c.fitWidth) << c.width << " x " << c.height;
        EXPECT_EQ(h, c.fitHeight) << c.width << " x " << c.height;
    }
}

// A picture with detail in every pixel: noise over gradients, with alpha
// when asked.
ImageLib::Image Noisy(int width, int height, bool alpha) {
    ImageLib::Image image(width, height);
    uint32_t noise = 99991;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const uint32_t n = (noise >> 16) & 0xFF;
            const uint32_t a = alpha ? (x * 7 + y * 3) % 256 : 255;
            image.m_bits[static_cast<size_t>(y) * width + x] =
                a << 24 | static_cast<uint32_t>(x * 255 / width) << 16 |
                static_cast<uint32_t>(y * 255 / height) << 8 | n;
        }
    }
    return image;
}

// The largest difference of any channel of any pixel (premultiplied, so a
// transparent pixel's colour does not count).
int MostApart(const ImageLib::Image& a, const ImageLib::Image& b) {
    int most = 0;
    for (size_t i = 0; i < a.m_bits.size(); ++i) {
        const int alphaA = static_cast<int>(a.m_bits[i] >> 24);
        const int alphaB = static_cast<int>(b.m_bits[i] >> 24);
        most = std::max(most, std::abs(alphaA - alphaB));
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>((a.m_bits[i] >> shift) & 0xFF) * alphaA / 255;
            const int cb = static_cast<int>((b.m_bits[i] >> shift) & 0xFF) * alphaB / 255;
            most = std::max(most, std::abs(ca - cb));
        }
    }
    return most;
}

// Shrinking row by row gives the picture Resample gives from the whole,
// for shapes that divide evenly and that do not, with and without alpha;
// a target larger than the source is held to the source's size.
TEST(RowShrinker, GivesWhatResampleGivesFromTheWholePicture) {
    struct Case {
        int width, height, toWidth, toHeight;
        bool alpha;
    };
    for (const Case& c :
         {Case{400, 300, 40, 30, false}, Case{301, 157, 64, 33, true}, Case{97, 211, 13, 97, false},
          Case{50, 50, 50, 50, true}, Case{64, 48, 63, 1, false}}) {
        const ImageLib::Image source = Noisy(c.width, c.height, c.alpha);
        ImageLib::RowShrinker shrinker(c.width, c.height, c.toWidth, c.toHeight);
        for (int y = 0; y < c.height; ++y) {
            shrinker.AddRow(source.GetBits() + static_cast<size_t>(y) * c.width);
        }
        const ImageLib::Image rows = shrinker.Take();
        const ImageLib::Image whole = ImageLib::Resample(source, c.toWidth, c.toHeight);
        ASSERT_EQ(rows.GetWidth(), c.toWidth) << c.width << "x" << c.height;
        ASSERT_EQ(rows.GetHeight(), c.toHeight);
        EXPECT_LE(MostApart(rows, whole), 1) << c.width << "x" << c.height;
    }
    ImageLib::RowShrinker larger(20, 10, 40, 40);
    EXPECT_EQ(larger.Width(), 20);
    EXPECT_EQ(larger.Height(), 10);
    EXPECT_EQ(larger.Take().GetWidth(), 0);  // no rows yet: nothing
}

// Decoding straight to a box: the picture fitted into it, never larger
// than it is, as close to decoding whole and resampling as the format
// allows (a JPEG's scaled IDCT differs a little from a full decode).
TEST(DecodeScaled, FitsTheBoxAndMatchesAWholeDecode) {
    struct Case {
        const char* what;
        bool jpeg;
        int width, height, box;
        int expectWidth, expectHeight;
        int tolerance;
    };
    for (const Case& c : {Case{"wide JPEG", true, 1600, 1200, 256, 256, 192, 40},
                          Case{"tall JPEG", true, 600, 1000, 100, 60, 100, 40},
                          Case{"small JPEG", true, 90, 60, 256, 90, 60, 0},
                          Case{"PNG with alpha", false, 801, 433, 96, 96, 51, 1},
                          Case{"small PNG", false, 30, 40, 256, 30, 40, 0}}) {
        const ImageLib::Image picture = Noisy(c.width, c.height, !c.jpeg);
        const std::vector<uint8_t> bytes =
            c.jpeg ? ImageLib::EncodeJPEG(picture, 95, true) : ImageLib::EncodePNG(picture);
        const ImageLib::ScaledPicture scaled =
            ImageLib::DecodeScaled(bytes.data(), bytes.size(), c.box, c.box);
        ASSERT_NE(scaled.image, nullptr) << c.what;
        EXPECT_FALSE(scaled.damaged) << c.what;
        EXPECT_EQ(scaled.sourceWidth, c.width) << c.what;
        EXPECT_EQ(scaled.sourceHeight, c.height) << c.what;
        ASSERT_EQ(scaled.image->GetWidth(), c.expectWidth) << c.what;
        ASSERT_EQ(scaled.image->GetHeight(), c.expectHeight) << c.what;
        const std::unique_ptr<ImageLib::Image> whole =
            c.jpeg ? ImageLib::DecodeJPEG(bytes.data(), bytes.size())
                   : ImageLib::DecodePNG(bytes.data(), bytes.size());
        const ImageLib::Image expected = ImageLib::Resample(*whole, c.expectWidth, c.expectHeight);
        if (c.tolerance == 0) {
            EXPECT_EQ(scaled.image->m_bits, expected.m_bits) << c.what;
        } else {
            // Mean difference small; no pixel far off.
            double sum = 0;
            for (size_t i = 0; i < expected.m_bits.size(); ++i) {
                for (int shift : {0, 8, 16}) {
                    sum += std::abs(static_cast<int>((expected.m_bits[i] >> shift) & 0xFF) -
                                    static_cast<int>((scaled.image->m_bits[i] >> shift) & 0xFF));
                }
            }
            EXPECT_LT(sum / (3.0 * expected.m_bits.size()), 3.0) << c.what;
            EXPECT_LE(MostApart(*scaled.image, expected), c.tolerance) << c.what;
        }
    }
}

// A JPEG cut off shows grey where its data is missing: decoded, but damaged.
// A stop asked for ends a decode with no picture; bytes of no known format
// give none either.
TEST(DecodeScaled, TellsDamageAndStops) {
    const ImageLib::Image picture = Noisy(640, 480, false);
    std::vector<uint8_t> jpeg = ImageLib::EncodeJPEG(picture, 90);
    std::vector<uint8_t> png = ImageLib::EncodePNG(picture);
    std::atomic<bool> stop{true};
    for (const std::vector<uint8_t>* bytes : {&jpeg, &png}) {
        const ImageLib::ScaledPicture stopped =
            ImageLib::DecodeScaled(bytes->data(), bytes->size(), 64, 64, &stop);
        EXPECT_TRUE(stopped.stopped);
        EXPECT_EQ(stopped.image, nullptr);
    }
    jpeg.resize(jpeg.size() / 2);
    const ImageLib::ScaledPicture cut = ImageLib::DecodeScaled(jpeg.data(), jpeg.size(), 64, 64);
    EXPECT_TRUE(cut.damaged);
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    EXPECT_EQ(ImageLib::DecodeScaled(text.data(), text.size(), 64, 64).image, nullptr);
}

}  // namespace
