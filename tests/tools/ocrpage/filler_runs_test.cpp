// A run of a zone's fillers in which a flat, light cut's "<" measured as
// a hyphen or an equals sign: those in it are fillers; elsewhere they stay.
// A line shaped as a zone's whose fillers all read as one mark: that mark
// is its filler.
#include <gtest/gtest.h>

#include <string>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"

namespace {

// One line of the characters of `text`, a blank where it has a space, each
// character read as the font's reference of its code.
std::string after_filler_runs(const std::string& text)
{
    static PageReading reading;
    reading = PageReading{};
    PageLine line;
    int32_t blanks = 0, x = 0;
    for (char ch : text) {
        x += 10;
        if (ch == ' ') {
            ++blanks;
            continue;
        }
        PageChar c;
        c.box = Box{x, 0, x + 8, 12};
        c.spaces_before = blanks;
        blanks = 0;
        reading.layout.chars.push_back(c);
        CharReading r;
        r.how = HowFound::accepted;
        r.record = ocr_find_reference(static_cast<uint8_t>(ch));
        r.code = static_cast<uint8_t>(ch);
        r.character = static_cast<char32_t>(ch);
        reading.chars.push_back(r);
    }
    line.char_count = static_cast<uint32_t>(reading.chars.size());
    reading.layout.lines.push_back(line);
    reading.lines.assign(1, LineReading{});
    decide_filler_runs(&reading);
    std::string out;
    for (size_t i = 0; i < reading.chars.size(); ++i)
        out += std::string(static_cast<size_t>(reading.layout.chars[i].spaces_before), ' ') +
               static_cast<char>(reading.chars[i].character);
    return out;
}

TEST(FillerRuns, HyphensAmongFillersAreFillers)
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    const struct {
        const char* read;
        const char* taken;
    } cases[] = {
        {"NLD-<-<-<-4", "NLD<<<<<<<4"},  // a zone's filler run
        {"OB3-<-<-", "OB3<<<<<"},
        {"<--<", "<<<<"},
        {"<-<", "<-<"},                  // too short to tell
        {"A-B-C--D", "A-B-C--D"},        // hyphens among letters
        {"----<", "----<"},              // one filler
        {"<- <- <-", "<- <- <-"},        // blanks apart
        // A zone's line (30 characters, no blank): its lone hyphens too.
        {"P<LSOOSB-OBI-<LUIS-JOHN<<<<<<<", "P<LSOOSB<OBI<<LUIS<JOHN<<<<<<<"},
        {"REF-9370C-01BO-CB5WT-27OCT28-X", "REF-9370C-01BO-CB5WT-27OCT28-X"},  // no filler run
        // Its run mended first, a line shows itself a zone's.
        {"P<LSOOSBORNE-OBI-<LUIS-JOHN<-<-<-<-<-<-<-<-<", "P<LSOOSBORNE<OBI<<LUIS<JOHN<<<<<<<<<<<<<<<<<"},
        // Equals signs among fillers, as hyphens are.
        {"NLD=<=<=<=4", "NLD<<<<<<<4"},
        {"A=B", "A=B"},
        // A filler cut flat enough to read as one mark throughout.
        {"P=UTOERIKSSON==ANNA=MARIA===================", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"},
        {"I-BOLOSBORNE--JOHN------------------", "I<BOLOSBORNE<<JOHN<<<<<<<<<<<<<<<<<<"},
        {"IDUTOB65B07V0*1***************", "IDUTOB65B07V0<1<<<<<<<<<<<<<<<"},
        {"IDUTOB65B07V0=1==<=<=<<======<", "IDUTOB65B07V0<1<<<<<<<<<<<<<<<"},
        {"IDUTOB65B07Va=1==============<", "IDUTOB65B07Va=1==============<"},  // a small letter
        {"IDUTOB65B07V0=1=====-----=====", "IDUTOB65B07V0=1=====-----====="},  // two marks
        {"IDUTOB65B07V0=1=2=3=4=5=6=7=8=", "IDUTOB65B07V0=1=2=3=4=5=6=7=8="},  // no run
        {"==============================", "=============================="},  // a rule
        {"--------------------------------------------", "--------------------------------------------"},
        {"IDUTOB65B07V0=1===== =========", "IDUTOB65B07V0=1===== ========="},  // a blank
    };
    for (const auto& c : cases) EXPECT_EQ(after_filler_runs(c.read), c.taken) << c.read;
}

}  // namespace
