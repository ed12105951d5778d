// ocrpage --mrz run as a user runs it on travel documents: zones set in
// OCR-B under other text, an ID card, a zone whose check digit is wrong, a
// page without any zone, a grey photograph of a zone taken askew, and a
// camera's small picture of a zone over a security print.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/ocrpage/cli_run.h"
#include "tests/tools/ocrpage/mrz_zones.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "text/utf8.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/rotate.h"

namespace {

// The holder of the documents these tests read.
Holder holder()
{
    Holder h;
    h.name = "HALVORSEN<<MAJA<KRISTIN";
    h.number = "XK4719H36";
    h.birth = "860317";
    h.expiry = "310924";
    h.optional = "Z7741KH3";
    return h;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

std::u32string wide(const std::string& s)
{
    std::u32string out;
    std::string error;
    EXPECT_TRUE(from_utf8(s, &out, &error)) << error;
    return out;
}

const std::string kAbove =
    "PASSPORT  PASS  PASSEPORT\n"
    "HALVORSEN MAJA KRISTIN\n"
    "17 MAR 1986  UTOPIA\n";

// A JPEG of a grey page through libjpeg, as a phone or scanner saves one.
bool write_grey_jpeg(const std::string& path, const Greymap& page, int quality)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = page.width;
    cinfo.image_height = page.height;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(page.row(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

// An 8-bit RGB PNG whose three channels are the grey, read back as grey.
bool write_grey_png(const std::string& path, const Greymap& page)
{
    std::vector<uint8_t> rgb(page.grey.size() * 3);
    for (size_t i = 0; i < page.grey.size(); ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = page.grey[i];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::string error;
    const bool ok = write_png_rgb(page.width, page.height, rgb.data(), f, &error);
    return std::fclose(f) == 0 && ok;
}

class OcrpageMrzCli : public OcrpageRun {
protected:
    void SetUp() override
    {
        if (access(kOcrBFace, R_OK) != 0) GTEST_SKIP() << "OCR-B not installed";
        OcrpageRun::SetUp();
    }

    // The page set bi-level as PBM, its name returned.
    std::string set_page(const std::string& name, const std::string& text) const
    {
        write_pbm_file(path(name), ocrb_page(wide(text), 42));
        return path(name);
    }

    CliOutcome read_mrz(const std::string& page) const
    {
        return run("--mrz --json " + path("doc.json") + " " + font() + " " + page);
    }
    std::string json() const { return slurp(path("doc.json")); }
};

TEST_F(OcrpageMrzCli, PassportZoneUnderOtherText)
{
    const Holder h = holder();
    const std::vector<std::string> zone = td3(h);
    const CliOutcome r = read_mrz(set_page("passport.pbm", kAbove + joined(zone)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Only the zone is the text; the lines above it are passed over.
    EXPECT_EQ(r.out, joined(zone));
    const std::string j = json();
    ASSERT_EQ(occurrences(j, "\"first_line\": "), 1) << j;
    for (const std::string& member : {
             std::string("\"first_line\": 3"), std::string("\"type\": \"TD3\""),
             "\"lines\": [\"" + zone[0] + "\", \"" + zone[1] + "\"]", std::string("\"document_code\": \"P\""),
             std::string("\"issuing_state\": \"UTO\""), std::string("\"surname\": \"HALVORSEN\""),
             std::string("\"given_names\": \"MAJA KRISTIN\""), "\"document_number\": \"" + h.number + "\"",
             std::string("\"nationality\": \"UTO\""), std::string("\"birth_date\": \"860317\""),
             std::string("\"sex\": \"F\""), std::string("\"expiry_date\": \"310924\""),
             "\"optional_data\": \"" + h.optional + "\"", std::string("\"mistyped_fields\": [], \"valid\": true}")})
        EXPECT_NE(j.find(member), std::string::npos) << member << "\n" << j;
    // Every field's check and the composite, each with its digit as printed.
    const std::string& l2 = zone[1];
    const struct {
        const char* field;
        char digit;
    } checks[] = {{"document_number", l2[9]}, {"birth_date", l2[19]}, {"expiry_date", l2[27]},
                  {"optional_data", l2[42]}, {"composite", l2[43]}};
    for (const auto& c : checks)
        EXPECT_NE(j.find(std::string("{\"field\": \"") + c.field + "\", \"check_digit\": \"" + c.digit +
                         "\", \"valid\": true"),
                  std::string::npos)
            << c.field << "\n" << j;
    // The reading itself is in the JSON as without --mrz.
    EXPECT_NE(j.find("\"found\": \"accepted\""), std::string::npos);
}

TEST_F(OcrpageMrzCli, IdentityCard)
{
    Holder h = holder();
    h.code = "ID";
    h.number = "T7R4M2W96";
    h.optional = "";
    const std::vector<std::string> zone = td1(h);
    const CliOutcome r = read_mrz(set_page("card.pbm", "IDENTITY CARD\n" + joined(zone)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, joined(zone));
    const std::string j = json();
    EXPECT_EQ(occurrences(j, "\"first_line\": "), 1) << j;
    for (const std::string& member :
         {std::string("\"type\": \"TD1\""), std::string("\"document_code\": \"ID\""),
          "\"document_number\": \"" + h.number + "\"", std::string("\"surname\": \"HALVORSEN\""),
          std::string("\"optional_data_2\": \"\""), std::string("\"mistyped_fields\": [], \"valid\": true}")})
        EXPECT_NE(j.find(member), std::string::npos) << member << "\n" << j;
    EXPECT_EQ(j.find("\"valid\": false"), std::string::npos) << j;
}

TEST_F(OcrpageMrzCli, WrongCheckDigitFailsNamingTheZone)
{
    const Holder h = holder();
    std::vector<std::string> zone = td3(h);
    // The birth date's check off by one, the composite left as it was: a
    // digit where a digit belongs, which no twin explains.
    zone[1][19] = static_cast<char>('0' + (zone[1][19] - '0' + 1) % 10);
    const CliOutcome r = read_mrz(set_page("bad.pbm", kAbove + joined(zone)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ocrpage: " + path("bad.pbm") + ": the TD3 zone at line 4 fails its checks\n");
    // The zone is still written, as read: a person decides.
    EXPECT_EQ(r.out, joined(zone));
    const std::string j = json();
    EXPECT_NE(j.find("\"type\": \"TD3\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"valid\": false}"), std::string::npos) << j;
    EXPECT_NE(j.find(std::string("{\"field\": \"birth_date\", \"check_digit\": \"") + zone[1][19] +
                     "\", \"valid\": false"),
              std::string::npos)
        << j;
    EXPECT_NE(j.find("{\"field\": \"composite\", \"check_digit\": \""), std::string::npos);
}

TEST_F(OcrpageMrzCli, NoZoneIsAFailure)
{
    // Text of the zone's own alphabet but no zone's shape, and a page with
    // no ink at all: neither is a document.
    const std::string text = "INVOICE 2024 117 THREE WIDGETS\nSHIP TO DOCK 9 BEFORE 1730\n";
    write_pbm_file(path("blank.pbm"), Bitmap(400, 200));
    for (const std::string& page : {set_page("letter.pbm", text), path("blank.pbm")}) {
        const CliOutcome r = read_mrz(page);
        EXPECT_EQ(r.status, 1) << page;
        EXPECT_EQ(r.out, "") << page;
        EXPECT_EQ(r.err, "ocrpage: " + page + ": no machine-readable zone found\n");
        EXPECT_NE(json().find("\"documents\": []"), std::string::npos) << json();
    }
}

TEST_F(OcrpageMrzCli, GreyPhotographTakenAskew)
{
    const std::vector<std::string> zone = td3(holder());
    // Dark ink on grey paper with soft edges, turned 3 degrees, saved as a
    // phone or a scanner would.
    const Greymap grey = rotate_grey(grey_page(ocrb_page(wide(joined(zone)), 42), 40, 215, 1), 3.0);
    ASSERT_GT(grey.width, 0u);
    ASSERT_TRUE(write_grey_jpeg(path("zone.jpg"), grey, 85));
    ASSERT_TRUE(write_grey_png(path("zone.png"), grey));
    write_pgm_file(path("zone.pgm"), grey);
    for (const char* name : {"zone.jpg", "zone.png", "zone.pgm"}) {
        const CliOutcome r = read_mrz(path(name));
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out, joined(zone)) << name;
        const std::string j = json();
        EXPECT_NE(j.find("\"grey\": true"), std::string::npos) << name;
        EXPECT_NEAR(json_number_after(j, "\"skew\": {\"degrees\": "), 3.0, 0.1) << name;
        EXPECT_NE(j.find("\"mistyped_fields\": [], \"valid\": true}"), std::string::npos) << name << "\n" << j;
    }
}

// Fine wavy lines of a security print laid over the page, as dark as `line`.
void lay_pattern(Greymap* g, uint8_t line)
{
    for (uint32_t y = 0; y < g->height; ++y)
        for (uint32_t x = 0; x < g->width; ++x) {
            const double wave = std::cos(2 * M_PI * (y + 6 * std::sin(x / 23.0)) / 6.5);
            if (wave > 0.8) g->row(y)[x] = std::min(g->row(y)[x], line);
        }
}

// A camera's picture of a card: the zone's capitals 12-14 pixels tall,
// fine lines of the security print across them nearly as dark as the ink,
// turned. The page's cut and level are the picture's; its zone is read
// well only from its own part, level and enlarged.
TEST_F(OcrpageMrzCli, SmallZoneOverAPrintIsReadFromItsOwnPicture)
{
    const std::vector<std::string> zone = td3(holder());
    const std::string text = "PASSPORT  PASS  PASSEPORT  UTOPIA\n\n\n\n\n\n" + joined(zone);
    const struct { uint32_t size; uint8_t print; double turn; } photos[] = {{68, 175, 5}, {76, 175, 5}, {76, 185, 5}};
    for (const auto& p : photos) {
        Greymap grey = reduced(grey_page(ocrb_page(wide(text), p.size), 30, 235, 0), 4);
        lay_pattern(&grey, p.print);
        ASSERT_TRUE(write_grey_jpeg(path("small.jpg"), rotate_grey(grey, p.turn), 80));
        const CliOutcome r = read_mrz(path("small.jpg"));
        // Every check passes and the fields they cover are the holder's;
        // names and states have no check, and a letter or two of them may
        // be another.
        EXPECT_EQ(r.status, 0) << p.size << " " << int{p.print} << ": " << r.err;
        const std::string j = json();
        EXPECT_NE(j.find("\"mistyped_fields\": [], \"valid\": true}"), std::string::npos) << j;
        const Holder h = holder();
        for (const std::string& field : {"\"document_number\": \"" + h.number + "\"", "\"birth_date\": \"" + h.birth + "\"",
                                         "\"expiry_date\": \"" + h.expiry + "\""})
            EXPECT_NE(j.find(field), std::string::npos) << field << "\n" << j;
    }
}

TEST_F(OcrpageMrzCli, LearningIsNotReadingZones)
{
    const std::string page = set_page("passport.pbm", joined(td3(holder())));
    write("truth.txt", joined(td3(holder())));
    const CliOutcome r = run("--learn " + path("truth.txt") + " --mrz " + page + " -o " + path("learned.fnt"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--mrz"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try 'ocrpage --help'"), std::string::npos) << r.err;
    EXPECT_NE(access(path("learned.fnt").c_str(), F_OK), 0);
}

}  // namespace
