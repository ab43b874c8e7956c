#pragma once

#include <cstdint>

#include "framework/resources/ImageLib.h"

namespace ImageLib {

// `source` scaled to width x height with a separable filter: each target
// pixel averages the source pixels its area covers, weighted by how much of
// each it covers (area averaging), so a large photograph shrinks without
// the sparkle of nearest-neighbour sampling; growing uses a tent filter.
// Colours are averaged premultiplied, so transparent pixels leave no dark
// fringe. An empty source or a target size of 0 (or past SizeAllowed) gives
// an empty image.
Image Resample(const Image& source, int width, int height);

// The largest size of `width` x `height`'s shape that fits into `boxWidth`
// x `boxHeight` (at least 1 x 1 for a picture that is not empty).
void FitSize(int width, int height, int boxWidth, int boxHeight, int* fitWidth, int* fitHeight);

// Shrinks a picture that arrives row by row (a decoder's output) to
// width x height with area averaging, premultiplied as Resample does, holding
// only two target rows: the whole source is never in memory. The target is
// at most the source's size in each direction (larger is clamped).
class RowShrinker {
public:
    RowShrinker(int sourceWidth, int sourceHeight, int width, int height);
    // The next source row, sourceWidth 0xAARRGGBB pixels; rows past the
    // source's height are ignored.
    void AddRow(const uint32_t* row);
    // The picture once every source row was added; empty before.
    Image Take();
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    struct Sum {
        double a = 0, r = 0, g = 0, b = 0;
    };
    void Emit();

    int m_sourceWidth;
    int m_sourceHeight;
    int m_width;
    int m_height;
    int m_row = 0;               // source rows added
    int m_target = 0;            // the target row being gathered
    std::vector<Sum> m_line;     // one source row shrunk across
    std::vector<Sum> m_current;  // target row m_target
    std::vector<Sum> m_next;     // target row m_target + 1
    Image m_out;
};

}  // namespace ImageLib
