#include "tools/ocrpage/mrz_zone.h"

#include <algorithm>
#include <cmath>

#include "tools/imageio/binarize.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/median.h"
#include "tools/ocrpage/mrz_reading.h"
#include "tools/ocrpage/page_learning.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"

namespace {

// A line of a zone's length (TD1's 30 to TD3's 44, a few characters lost
// or split either way) with a few fillers in it.
constexpr size_t kLeastZoneLine = 26;
constexpr size_t kMostZoneLine = 50;
constexpr int kLeastFillers = 3;
constexpr uint32_t kWidestZone = 44;
// A zone's lines follow one another at about this many character heights.
constexpr double kLinePitch = 1.6;

size_t printed_of(const std::string& line)
{
    size_t printed = 0;
    for (char c : line) printed += c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return printed;
}

bool zone_like(const std::string& line)
{
    const size_t printed = printed_of(line);
    const int fillers = static_cast<int>(std::count(line.begin(), line.end(), '<'));
    return printed >= kLeastZoneLine && printed <= kMostZoneLine && fillers >= kLeastFillers;
}

// Where the page gave no zone and no line like one, a picture read so
// poorly that the zone's fillers were lost (a phone's uneven light cut
// the zone apart): the lowest lines of zone length, a document's zone
// standing at its foot, are tried as regions, as many as kMostBlindRegions.
constexpr size_t kLeastBlindLine = 20;
constexpr size_t kMostBlindRegions = 4;

std::vector<ZoneRegion> blind_regions(const std::vector<std::string>& lines, size_t n)
{
    std::vector<ZoneRegion> out;
    for (size_t end = n; end > 0 && out.size() < kMostBlindRegions;) {
        const size_t last = end - 1;
        const size_t printed = printed_of(lines[last]);
        if (printed < kLeastBlindLine || printed > kMostZoneLine) {
            --end;
            continue;
        }
        size_t first = last;
        while (first > 0 && last - first + 1 < 3 && printed_of(lines[first - 1]) >= kLeastBlindLine &&
               printed_of(lines[first - 1]) <= kMostZoneLine)
            --first;
        out.push_back({first, last - first + 1, -1});
        end = first;
    }
    return out;
}

size_t zone_lines(MrzFormat format)
{
    return format == MrzFormat::td1 ? 3 : 2;
}

// Characters this many rows tall are enlarged to about the font's text
// height before they are cut: cut small, a stroke's edge is a pixel of the
// frame's three.
constexpr double kLeastZoneRows = 20;
constexpr double kMostEnlargement = 3;

// Blur and the JPEG's blocks move a small stroke's edge across the Otsu
// threshold: the zone is also cut this much lighter and darker.
constexpr int kThresholdLean = 16;

// Catmull-Rom: enlarged, a small character keeps its strokes' edges
// sharper than between straight lines.
double cubic_weight(double t)
{
    t = std::abs(t);
    if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
    if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
    return 0;
}

double bicubic(const Greymap& g, double x, double y)
{
    const auto at = [&](int64_t xi, int64_t yi) -> double {
        if (xi < 0 || yi < 0 || xi >= g.width || yi >= g.height) return 255;
        return g.row(static_cast<uint32_t>(yi))[xi];
    };
    const int64_t x0 = static_cast<int64_t>(std::floor(x)), y0 = static_cast<int64_t>(std::floor(y));
    double sum = 0;
    for (int64_t j = -1; j <= 2; ++j) {
        const double wy = cubic_weight(y - static_cast<double>(y0 + j));
        for (int64_t i = -1; i <= 2; ++i) sum += wy * cubic_weight(x - static_cast<double>(x0 + i)) * at(x0 + i, y0 + j);
    }
    return std::clamp(sum, 0.0, 255.0);
}

// The documents' merit: how many are valid, then how many checks pass.
std::pair<int, int> merit(const std::vector<MrzDocument>& documents)
{
    int valid = 0, passing = 0;
    for (const MrzDocument& d : documents) {
        valid += d.valid;
        for (const MrzCheck& c : d.checks) passing += c.valid;
    }
    return {valid, passing};
}

struct RegionShape {
    Box box;
    double degrees = 0;
    double rows = 0;  // the characters' typical height
};

RegionShape shape_of(const PageReading& reading, const ZoneRegion& region)
{
    const PageLayout& layout = reading.layout;
    RegionShape s;
    std::vector<double> slopes, heights, advances;
    uint32_t fewest = UINT32_MAX;
    for (size_t l = region.first_line; l < region.first_line + region.line_count; ++l) {
        const PageLine& line = layout.lines[l];
        s.box.add(line.box);
        slopes.push_back(line.slope);
        advances.push_back(line.advance);
        fewest = std::min(fewest, line.char_count);
        for (uint32_t i = 0; i < line.char_count; ++i) {
            const Box& b = layout.chars[line.first_char + i].box;
            heights.push_back(b.height());
        }
    }
    s.degrees = std::atan(median(slopes)) * 180 / M_PI;
    s.rows = heights.empty() ? 0 : median(heights);
    // A line's height again above and below, for the rows a turn lifts the
    // zone's corners by, and across four heights or the characters a line
    // falls short of the widest zone's, for characters of its ends that the
    // page's cut lost (a shaded end) or its layout put on lines of their
    // own; where the lines gave no zone, the region reaches as far as the
    // lines a TD1's three would add, which the page may have read as others.
    const double rows = std::max(4.0, s.rows);
    const double lost = std::max(0.0, static_cast<double>(kWidestZone) - fewest);
    const int32_t across = static_cast<int32_t>(std::lround(std::max(4 * rows, lost * median(advances))));
    const double missing = region.document >= 0 ? 0 : 3.0 - static_cast<double>(region.line_count);
    const int32_t down = static_cast<int32_t>(std::lround((1 + kLinePitch * missing) * rows));
    s.box.x0 -= across, s.box.x1 += across, s.box.y0 -= down, s.box.y1 += down;
    return s;
}

// One cut of the zone's picture read, its zones found; the line numbers
// those of the page's reading.
std::vector<MrzDocument> zones_of(const Bitmap& cut, const FontGeometry& geometry, const ReadOptions& options,
                                  size_t first_line)
{
    constinit static PageReading zone, scratch;
    read_page(cut, geometry, options, &zone);
    read_again_with_own_cut(cut, options, geometry, &zone, &scratch);
    const std::vector<std::vector<bool>> doubtful = doubtful_characters(zone);
    std::vector<MrzDocument> found = find_mrz(text_lines(reading_text(zone, "\xEF\xBF\xBD")), font_confusable_pairs(),
                                              &doubtful);
    for (MrzDocument& d : found) d.first_line += first_line;
    return found;
}

}  // namespace

std::vector<ZoneRegion> zone_regions(const PageReading& reading, const std::vector<std::string>& lines,
                                     const std::vector<MrzDocument>& documents)
{
    const size_t n = std::min(lines.size(), reading.layout.lines.size());
    std::vector<bool> taken(n, false);
    std::vector<ZoneRegion> out;
    for (size_t d = 0; d < documents.size(); ++d) {
        const size_t first = documents[d].first_line, count = zone_lines(documents[d].format);
        if (first + count > n) continue;
        for (size_t l = first; l < first + count; ++l) taken[l] = true;
        if (!documents[d].valid) out.push_back({first, count, static_cast<int>(d)});
    }
    for (size_t l = 0; l < n;) {
        if (taken[l] || !zone_like(lines[l])) {
            ++l;
            continue;
        }
        size_t end = l;
        while (end < n && !taken[end] && zone_like(lines[end]) && end - l < 3) ++end;
        out.push_back({l, end - l, -1});
        l = end;
    }
    if (documents.empty() && out.empty()) return blind_regions(lines, n);
    return out;
}

Greymap zone_picture(const Greymap& level, const Box& region, double degrees, double factor)
{
    const uint32_t w = static_cast<uint32_t>(std::max(1.0, std::lround(region.width() * factor) * 1.0));
    const uint32_t h = static_cast<uint32_t>(std::max(1.0, std::lround(region.height() * factor) * 1.0));
    Greymap out(w, h);
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double cx = (region.x0 + region.x1) / 2.0 - 0.5, cy = (region.y0 + region.y1) / 2.0 - 0.5;
    for (uint32_t v = 0; v < h; ++v) {
        uint8_t* row = out.row(v);
        const double dv = (v + 0.5 - h / 2.0) / factor;
        for (uint32_t u = 0; u < w; ++u) {
            const double du = (u + 0.5 - w / 2.0) / factor;
            row[u] = static_cast<uint8_t>(std::lround(bicubic(level, cx + du * c - dv * s, cy + du * s + dv * c)));
        }
    }
    return out;
}

bool reread_zones(const Greymap& level, const PageReading& reading, const std::vector<std::string>& lines,
                  const std::string& font_file, const std::vector<uint8_t>& codes, const ReadOptions& options,
                  std::vector<MrzDocument>* documents, std::string* error)
{
    const std::vector<ZoneRegion> regions = zone_regions(reading, lines, *documents);
    if (regions.empty() || level.grey.empty()) return true;
    FontGeometry geometry;
    if (!prepare_reading_font(font_file, codes, &geometry, error)) return false;
    std::vector<MrzDocument> kept;
    std::vector<bool> replaced(documents->size(), false);
    for (const ZoneRegion& region : regions) {
        const RegionShape shape = shape_of(reading, region);
        if (shape.box.empty() || shape.rows <= 0) continue;
        const double factor = shape.rows < kLeastZoneRows ? std::min(kMostEnlargement, geometry.text_height / shape.rows) : 1;
        const Greymap picture = zone_picture(level, shape.box, shape.degrees, std::max(1.0, factor));
        const GreyStats stats = grey_stats(picture);
        if (!stats.contrast) continue;
        std::vector<MrzDocument> best;
        if (region.document >= 0) best.push_back((*documents)[static_cast<size_t>(region.document)]);
        const uint32_t window = static_cast<uint32_t>(std::clamp(shape.rows * factor * 5 / 2, 15.0, 301.0)) | 1;
        for (int cut = 0; cut < 4; ++cut) {
            const int lean = cut == 2 ? -kThresholdLean : kThresholdLean;
            const Bitmap page = cut == 1   ? sauvola_binarize(picture, window)
                                : cut == 0 ? threshold_grey(picture, stats.otsu)
                                           : threshold_grey(picture, static_cast<uint8_t>(std::clamp(stats.otsu + lean, 1, 255)));
            std::vector<MrzDocument> found = zones_of(page, geometry, options, region.first_line);
            if (merit(found) > merit(best)) best = std::move(found);
        }
        if (region.document >= 0) replaced[static_cast<size_t>(region.document)] = true;
        kept.insert(kept.end(), best.begin(), best.end());
    }
    for (size_t d = 0; d < documents->size(); ++d)
        if (!replaced[d]) kept.push_back((*documents)[d]);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MrzDocument& a, const MrzDocument& b) { return a.first_line < b.first_line; });
    *documents = std::move(kept);
    return true;
}
