/*
 * Turns a grid of inside flags into signed distances and samples them with bilinear blending. The
 * first call of Distance on a field that is not empty runs DistanceTo twice, once towards inside
 * cells and once towards outside ones, and each run sends every column and then every row through
 * Transform1D. The two results merge into m_distance, which is just read afterwards, so several
 * threads may query one field. Work is in cells until that merge, which converts to sprite pixels.
 */
#include "tools/assetgen/sprites/Field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

namespace {

// Stands for infinity but stays finite: the crossing formula subtracts two such values, and real
// infinities would give NaN.
constexpr float kFar = 1e10f;

// Squared distance to the nearest zero of f along one line (Felzenszwalb and Huttenlocher's lower envelope).
void Transform1D(std::vector<float>& f, std::vector<float>& d, std::vector<int>& v, std::vector<float>& z) {
    const int n = static_cast<int>(f.size());
    // k is the last parabola of the envelope. v[k] is the cell it is rooted at, and it is the
    // lowest between z[k] and z[k + 1], so z needs one element more than v.
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        float s = 0.0f;
        while (true) {
            const int p = v[static_cast<size_t>(k)];
            // Where the parabolas rooted at p and q cross. With f zero at cells 2 and 6 that is
            // (36 - 4) / (12 - 4) = 4, the midpoint.
            s = ((f[static_cast<size_t>(q)] + static_cast<float>(q * q)) -
                 (f[static_cast<size_t>(p)] + static_cast<float>(p * p))) /
                static_cast<float>(2 * q - 2 * p);
            // A crossing at or before the start of parabola k means the new one hides it
            // completely, so it is dropped and the one before it is tried.
            if (s > z[static_cast<size_t>(k)] || k == 0) break;
            --k;
        }
        // Reached with k at 0: the new parabola hides the first one too, and the envelope starts
        // again from it.
        if (s <= z[static_cast<size_t>(k)]) {
            v[0] = q;
            z[0] = -kFar;
            z[1] = kFar;
            k = 0;
            continue;
        }
        ++k;
        v[static_cast<size_t>(k)] = q;
        z[static_cast<size_t>(k)] = s;
        z[static_cast<size_t>(k) + 1] = kFar;
    }
    k = 0;
    // q rises steadily, so k just moves forward and the whole pass stays linear.
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int p = v[static_cast<size_t>(k)];
        d[static_cast<size_t>(q)] = static_cast<float>((q - p) * (q - p)) + f[static_cast<size_t>(p)];
    }
}

// Distance from every cell to the nearest cell where `target` holds, in cells.
std::vector<float> DistanceTo(int w, int h, const std::vector<uint8_t>& mask, bool target) {
    std::vector<float> grid(static_cast<size_t>(w) * static_cast<size_t>(h));
    // If no cell matches, the values stay near kFar and the final root gives about 1e5 cells.
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = (mask[i] != 0) == target ? 0.0f : kFar;
    const int n = std::max(w, h);
    // Scratch space for the longer side. f and d are resized for each pass because Transform1D
    // takes the line's length from f.
    std::vector<float> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
    std::vector<int> v(static_cast<size_t>(n));
    // Columns leave squared distances, which the row pass takes as its f; the root must wait until
    // then. A cell 3 columns and 4 rows from the sole match gets 16, then 9 + 16 = 25, then 5.
    for (int x = 0; x < w; ++x) {
        f.resize(static_cast<size_t>(h));
        d.resize(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * w + x];
        Transform1D(f, d, v, z);
        for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = d[static_cast<size_t>(y)];
    }
    for (int y = 0; y < h; ++y) {
        f.resize(static_cast<size_t>(w));
        d.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) f[static_cast<size_t>(x)] = grid[static_cast<size_t>(y) * w + x];
        Transform1D(f, d, v, z);
        for (int x = 0; x < w; ++x) grid[static_cast<size_t>(y) * w + x] = std::sqrt(d[static_cast<size_t>(x)]);
    }
    return grid;
}

}  // namespace

DistanceField::DistanceField(int width, int height, int oversample, std::vector<uint8_t> inside)
    : m_width(width), m_height(height), m_oversample(std::max(1, oversample)), m_inside(std::move(inside)) {
    // Settled here rather than in the solve, so Empty() needs no distances.
    m_empty = std::none_of(m_inside.begin(), m_inside.end(), [](uint8_t v) { return v != 0; });
}

float DistanceField::Distance(glm::vec2 p) const {
    if (m_empty) return 1e6f;
    // Simultaneous first callers wait for a single solve.
    std::call_once(m_solved, [this] {
        const std::vector<float> toInside = DistanceTo(m_width, m_height, m_inside, true);
        const std::vector<float> toOutside = DistanceTo(m_width, m_height, m_inside, false);
        m_distance.resize(toInside.size());
        // Half a cell either way puts the zero on the boundary between inside and outside cells.
        const float cell = 1.0f / static_cast<float>(m_oversample);
        // Next to the boundary the raw distance is 1, so at an oversample of 4 the inside cell
        // gets -0.125 and the outside one +0.125.
        for (size_t i = 0; i < m_distance.size(); ++i)
            m_distance[i] = (m_inside[i] ? 0.5f - toOutside[i] : toInside[i] - 0.5f) * cell;
    });
    // Values belong to cell centres, hence the half. At an oversample of 4, p.x = 1 gives 3.5, an
    // equal blend of cells 3 and 4.
    const glm::vec2 g = p * static_cast<float>(m_oversample) - 0.5f;
    // floor rather than a plain cast, so that negative positions also round down and the blend
    // weights stay within 0 to 1.
    const float fx = std::floor(g.x), fy = std::floor(g.y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    auto at = [&](int x, int y) {
        // Beyond the grid: the distance to its edge plus what the edge cell says.
        const int cx = std::clamp(x, 0, m_width - 1), cy = std::clamp(y, 0, m_height - 1);
        // Adds the x and y overshoot, so past a corner this is more than the straight-line
        // distance to the edge cell.
        const float beyond = static_cast<float>(std::abs(x - cx) + std::abs(y - cy)) / static_cast<float>(m_oversample);
        return m_distance[static_cast<size_t>(cy) * m_width + cx] + beyond;
    };
    const float tx = g.x - fx, ty = g.y - fy;
    const float top = at(x0, y0) * (1.0f - tx) + at(x0 + 1, y0) * tx;
    const float bottom = at(x0, y0 + 1) * (1.0f - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1.0f - ty) + bottom * ty;
}

}  // namespace assetgen
