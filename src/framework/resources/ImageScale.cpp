#include "framework/resources/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImageLib {
namespace {

// One target pixel's source span along one axis: the first source index and
// the weights of the following ones (summing to 1).
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> AxisTaps(int from, int to) {
    std::vector<Taps> taps(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        Taps& t = taps[static_cast<size_t>(i)];
        if (scale >= 1.0) {
            // Shrinking: the exact area [i, i + 1) covers in the source.
            const double lo = i * scale;
            const double hi = std::min<double>((i + 1) * scale, from);
            t.first = static_cast<int>(lo);
            for (int s = t.first; s < from && s < hi; ++s) {
                const double cover = std::min<double>(s + 1, hi) - std::max<double>(s, lo);
                t.weights.push_back(static_cast<float>(cover / scale));
            }
        } else {
            // Growing: a tent between the two nearest source pixels.
            const double centre = (i + 0.5) * scale - 0.5;
            const int left = static_cast<int>(std::floor(centre));
            const double f = centre - left;
            const int a = std::clamp(left, 0, from - 1);
            const int b = std::clamp(left + 1, 0, from - 1);
            t.first = a;
            if (a == b) {
                t.weights = {1.0f};
            } else {
                t.weights = {static_cast<float>(1.0 - f), static_cast<float>(f)};
            }
        }
        float sum = 0;
        for (const float w : t.weights) {
            sum += w;
        }
        for (float& w : t.weights) {
            w /= sum;  // rounding at the edges: the weights still sum to 1
        }
    }
    return taps;
}

struct Premultiplied {
    float a = 0, r = 0, g = 0, b = 0;
};

}  // namespace

void FitSize(int width, int height, int boxWidth, int boxHeight, int* fitWidth, int* fitHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) {
        *fitWidth = 0;
        *fitHeight = 0;
        return;
    }
    // Width-limited unless the height then overflows the box.
    const int64_t byWidth = static_cast<int64_t>(height) * boxWidth / width;
    if (byWidth <= boxHeight) {
        *fitWidth = boxWidth;
        *fitHeight = static_cast<int>(std::max<int64_t>(byWidth, 1));
    } else {
        *fitWidth = static_cast<int>(
            std::max<int64_t>(static_cast<int64_t>(width) * boxHeight / height, 1));
        *fitHeight = boxHeight;
    }
}

Image Resample(const Image& source, int width, int height) {
    Image out;
    const int sw = source.GetWidth();
    const int sh = source.GetHeight();
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0 || !SizeAllowed(width, height) ||
        source.m_bits.size() < static_cast<size_t>(sw) * static_cast<size_t>(sh)) {
        return out;
    }
    const std::vector<Taps> across = AxisTaps(sw, width);
    const std::vector<Taps> down = AxisTaps(sh, height);
    // Rows first: every source row shrunk (or grown) to the target width.
    std::vector<Premultiplied> rows(static_cast<size_t>(width) * static_cast<size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        const uint32_t* line = source.GetBits() + static_cast<size_t>(y) * sw;
        for (int x = 0; x < width; ++x) {
            const Taps& t = across[static_cast<size_t>(x)];
            Premultiplied sum;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const uint32_t p = line[t.first + static_cast<int>(k)];
                const float w = t.weights[k];
                const float a = static_cast<float>(p >> 24) * w;
                sum.a += a;
                sum.r += static_cast<float>((p >> 16) & 0xFF) * a;
                sum.g += static_cast<float>((p >> 8) & 0xFF) * a;
                sum.b += static_cast<float>(p & 0xFF) * a;
            }
            rows[static_cast<size_t>(y) * width + x] = sum;
        }
    }
    out.Allocate(width, height);
    for (int y = 0; y < height; ++y) {
        const Taps& t = down[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            Premultiplied sum;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const Premultiplied& p =
                    rows[static_cast<size_t>(t.first + static_cast<int>(k)) * width + x];
                const float w = t.weights[k];
                sum.a += p.a * w;
                sum.r += p.r * w;
                sum.g += p.g * w;
                sum.b += p.b * w;
            }
            uint32_t pixel = 0;
            if (sum.a > 0) {
                auto channel = [&](float v) {
                    return static_cast<uint32_t>(std::clamp(std::lround(v / sum.a), 0L, 255L));
                };
                const auto alpha = static_cast<uint32_t>(std::clamp(std::lround(sum.a), 0L, 255L));
                pixel =
                    (alpha << 24) | (channel(sum.r) << 16) | (channel(sum.g) << 8) | channel(sum.b);
            }
            out.GetBits()[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    return out;
}

RowShrinker::RowShrinker(int sourceWidth, int sourceHeight, int width, int height)
    : m_sourceWidth(std::max(sourceWidth, 0)),
      m_sourceHeight(std::max(sourceHeight, 0)),
      m_width(std::clamp(width, 0, m_sourceWidth)),
      m_height(std::clamp(height, 0, m_sourceHeight)) {
    if (m_width == 0 || m_height == 0) {
        m_width = 0;
        m_height = 0;
        return;
    }
    m_line.resize(static_cast<size_t>(m_width));
    m_current.resize(static_cast<size_t>(m_width));
    m_next.resize(static_cast<size_t>(m_width));
    m_out.Allocate(m_width, m_height);
}

void RowShrinker::AddRow(const uint32_t* row) {
    if (m_width == 0 || m_row >= m_sourceHeight) {
        return;
    }
    // Across: source pixel x covers [x, x + 1) * width / sourceWidth of the
    // target, at most two target pixels since the target is not wider.
    std::fill(m_line.begin(), m_line.end(), Sum{});
    const double across = static_cast<double>(m_width) / m_sourceWidth;
    for (int x = 0; x < m_sourceWidth; ++x) {
        const uint32_t p = row[x];
        const double a = static_cast<double>(p >> 24);
        const double r = static_cast<double>((p >> 16) & 0xFF) * a;
        const double g = static_cast<double>((p >> 8) & 0xFF) * a;
        const double b = static_cast<double>(p & 0xFF) * a;
        const double start = x * across;
        const double end = (x + 1) * across;
        const int first = std::min(static_cast<int>(start), m_width - 1);
        const double inFirst = std::min(end, first + 1.0) - start;
        Sum& s = m_line[static_cast<size_t>(first)];
        s.a += a * inFirst;
        s.r += r * inFirst;
        s.g += g * inFirst;
        s.b += b * inFirst;
        const double rest = (end - start) - inFirst;
        if (rest > 1e-12 && first + 1 < m_width) {
            Sum& t = m_line[static_cast<size_t>(first) + 1];
            t.a += a * rest;
            t.r += r * rest;
            t.g += g * rest;
            t.b += b * rest;
        }
    }
    // Down: the same for the row, into the target row it starts in and the next.
    const double down = static_cast<double>(m_height) / m_sourceHeight;
    const double start = m_row * down;
    const double end = (m_row + 1) * down;
    const double inCurrent = std::min(end, m_target + 1.0) - start;
    const double rest = (end - start) - inCurrent;
    for (size_t x = 0; x < m_line.size(); ++x) {
        const Sum& s = m_line[x];
        m_current[x].a += s.a * inCurrent;
        m_current[x].r += s.r * inCurrent;
        m_current[x].g += s.g * inCurrent;
        m_current[x].b += s.b * inCurrent;
        m_next[x].a += s.a * rest;
        m_next[x].r += s.r * rest;
        m_next[x].g += s.g * rest;
        m_next[x].b += s.b * rest;
    }
    ++m_row;
    if (end >= m_target + 1.0 - 1e-9 || m_row == m_sourceHeight) {
        Emit();
    }
}

void RowShrinker::Emit() {
    if (m_target >= m_height) {
        return;
    }
    uint32_t* out = m_out.GetBits() + static_cast<size_t>(m_target) * m_width;
    for (size_t x = 0; x < m_current.size(); ++x) {
        const Sum& s = m_current[x];
        uint32_t pixel = 0;
        if (s.a > 1e-9) {
            auto channel = [&](double v) {
                return static_cast<uint32_t>(std::clamp(std::lround(v / s.a), 0L, 255L));
            };
            const auto alpha = static_cast<uint32_t>(std::clamp(std::lround(s.a), 0L, 255L));
            pixel = (alpha << 24) | (channel(s.r) << 16) | (channel(s.g) << 8) | channel(s.b);
        }
        out[x] = pixel;
    }
    m_current.swap(m_next);
    std::fill(m_next.begin(), m_next.end(), Sum{});
    ++m_target;
}

Image RowShrinker::Take() {
    if (m_width == 0 || m_row < m_sourceHeight) {
        return {};
    }
    return std::move(m_out);
}

}  // namespace ImageLib
