/*
 * Draws the references held in the shared ocr.font onto a grid and writes the picture to a file.
 * draw_sheet lays everything out at one sheet pixel per font pixel and enlarges the finished sheet
 * as its last step, so cell positions do not depend on the scale. A font must already be in
 * ocr.font when it is called. write_sheet works on the finished bitmap alone and does not touch
 * the font.
 */
#include "tools/fontbuild/font_sheet.h"

#include <algorithm>
#include <vector>

#include "ocr/engine.h"
#include "tools/fontbuild/label_digits.h"
#include "tools/fonts/font_output.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"

namespace {

// Capitals are folded in the text but not in the ending, so the ending must be passed in lower
// case. "A.PNG" matches ".png".
bool ends_with(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i) {
        char c = text[text.size() - ending.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// The frame's border: every other pixel of a rectangle one blank pixel
// outside the frame, so that it never reads as ink of the reference.
void draw_border(Bitmap* cell_area, int x, int y)
{
    // The frame covers x to x + 31. The border stands at x - 2 and x + 33, which leaves columns x
    // - 1 and x + 32 blank, and the rows work the same way. The caller must leave this room, as
    // the coordinates are not checked here.
    const int left = x - 2;
    const int top = y - 2;
    const int right = x + 32 + 1;
    const int bottom = y + 32 + 1;
    for (int i = left; i <= right; i += 2) {
        cell_area->set_ink(static_cast<uint32_t>(i), static_cast<uint32_t>(top));
        cell_area->set_ink(static_cast<uint32_t>(i), static_cast<uint32_t>(bottom));
    }
    for (int j = top; j <= bottom; j += 2) {
        cell_area->set_ink(static_cast<uint32_t>(left), static_cast<uint32_t>(j));
        cell_area->set_ink(static_cast<uint32_t>(right), static_cast<uint32_t>(j));
    }
}

Bitmap scaled(const Bitmap& source, unsigned scale)
{
    if (scale <= 1) return source;
    Bitmap out(source.width * scale, source.height * scale);
    for (uint32_t y = 0; y < source.height; ++y) {
        for (uint32_t x = 0; x < source.width; ++x) {
            if (!source.ink(x, y)) continue;
            for (uint32_t dy = 0; dy < scale; ++dy) {
                for (uint32_t dx = 0; dx < scale; ++dx) out.set_ink(x * scale + dx, y * scale + dy);
            }
        }
    }
    return out;
}

}  // namespace

Bitmap draw_sheet(const SheetLayout& layout)
{
    // A negative count is taken as no records, which would otherwise become a huge vector size.
    const int records = std::max(0, font_record_count());
    std::vector<int> order(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [](int a, int b) { return ocr.font.slots[a].code < ocr.font.slots[b].code; });

    const unsigned columns = std::max(1u, layout.columns);
    // Rounds up so that a last, partly filled row gets its place: 95 records in 16 columns give
    // 110 / 16 = 6 rows. No records still give one blank row.
    const unsigned rows = std::max(1u, (static_cast<unsigned>(records) + columns - 1) / columns);
    Bitmap sheet(columns * kSheetCellWidth, rows * kSheetCellHeight);
    for (size_t n = 0; n < order.size(); ++n) {
        const ReferenceRecord& record = ocr.font.slots[order[n]];
        const int x = static_cast<int>(n % columns) * kSheetCellWidth;
        const int y = static_cast<int>(n / columns) * kSheetCellHeight;
        draw_border(&sheet, x + kSheetFrameX, y + kSheetFrameY);
        for (int row = 0; row < 32; ++row) {
            for (int column = 0; column < 32; ++column) {
                if ((record.bitmap[row] >> column) & 1) {
                    sheet.set_ink(static_cast<uint32_t>(x + kSheetFrameX + column),
                                  static_cast<uint32_t>(y + kSheetFrameY + row));
                }
            }
        }
        // Code 126 is 11 columns wide, so its label starts (32 - 11) / 2 = 10 columns into the
        // frame.
        const int label_x = x + kSheetFrameX + (32 - label_width(record.code)) / 2;
        draw_label(&sheet, label_x, y + kSheetLabelY, record.code);
    }
    return scaled(sheet, layout.scale);
}

bool write_sheet(const Bitmap& sheet, const std::string& path, std::string* error)
{
    if (path.empty()) {
        *error = "no name for the sheet";
        return false;
    }
    // The format is settled before the output is opened, so an unknown ending leaves no file
    // behind.
    const bool png = ends_with(path, ".png");
    if (!png && !ends_with(path, ".pbm")) {
        *error = path + ": cannot tell the sheet's format; name it .png or .pbm";
        return false;
    }
    OutputFile out;
    if (!out.open(path, error)) return false;
    const bool written = png ? write_png(sheet, out.stream(), error) : write_pbm(sheet, out.stream(), error);
    if (!written) {
        *error = path + ": " + *error;
        return false;
    }
    // The commit comes after the whole picture is written, and its result is the function's, since
    // this step can fail too.
    return out.commit(error);
}
