// Machine-readable zones: the published examples and documents made by a
// generator of the test's own, read clean, read with a reading's slips,
// among other text and not at all where there is none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ocrpage/mrz_zones.h"
#include "text/utf8.h"
#include "tools/ocrpage/mrz.h"
#include "tools/ocrpage/mrz_json.h"
#include "tools/ocrpage/mrz_reading.h"

namespace {

// The lines with `replaced` characters of line `line` from `column` on
// (both 1-based, the lines ASCII there) replaced by `text`.
std::vector<std::string> with(std::vector<std::string> lines, int line, int column, const std::string& text,
                              size_t replaced = 1)
{
    lines[line - 1].replace(column - 1, replaced, text);
    return lines;
}

std::vector<std::string> with_inserted(std::vector<std::string> lines, int line, int column, const std::string& text)
{
    lines[line - 1].insert(column - 1, text);
    return lines;
}

std::vector<std::string> with_erased(std::vector<std::string> lines, int line, int column, size_t count)
{
    lines[line - 1].erase(column - 1, count);
    return lines;
}

const std::vector<std::string> kTd3 = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                       "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
const std::vector<std::string> kTd1 = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                                       "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
const std::vector<std::string> kTd2 = {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D231458907UTO7408122F1204159<<<<<<<6"};
const std::vector<std::string> kMrvA = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                        "L8988901C4XXX4009078F96121096ZE184226B<<<<<<"};
const std::vector<std::string> kMrvB = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "L8988901C4XXX4009078F9612109<<<<<<<<"};

std::string checks_of(const MrzDocument& d)
{
    std::string out;
    for (const MrzCheck& c : d.checks)
        out += c.field + "=" + c.digit + (c.valid ? "" : c.ambiguous ? "?" : "!") + " ";
    return out;
}

std::string corrections_of(const std::vector<MrzCorrection>& corrections)
{
    std::string out;
    for (const MrzCorrection& c : corrections)
        out += std::to_string(c.line) + ":" + std::to_string(c.column) + " " + c.from + ">" + c.to + " " +
               mrz_fix_name(c.why) + "; ";
    return out;
}

TEST(OcrpageMrz, CheckDigitsOfTheExamples)
{
    const struct {
        std::u32string text;
        int digit;
    } cases[] = {
        {U"L898902C3", 6},      {U"740812", 2},     {U"120415", 9},        {U"ZE184226B<<<<<", 1},
        {U"D23145890", 7},      {U"D23145890734", 9}, {U"L8988901C", 4},   {U"<<<<<", 0},
        {U"L898902C3674081221204159ZE184226B<<<<<1", 0}, {U"", 0},
        {U"74O812", check_of("74O812")}, {U"74\uFFFD812", -1}, {U"abc", -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(mrz_check_digit(cases[i].text), cases[i].digit) << i;
}

TEST(OcrpageMrz, GeneratorMakesTheExamples)
{
    Holder h;
    h.optional = "ZE184226B";
    EXPECT_EQ(td3(h), kTd3);
    Holder i;
    i.code = "I";
    i.number = "D23145890";
    EXPECT_EQ(td1(i), kTd1);
    EXPECT_EQ(td2(i), kTd2);
    Holder v;
    v.code = "V";
    v.number = "L8988901C";
    v.nationality = "XXX";
    v.birth = "400907";
    v.expiry = "961210";
    EXPECT_EQ(visa(v, 36), kMrvB);
    v.optional = "6ZE184226B";
    EXPECT_EQ(visa(v, 44), kMrvA);
}

struct ValidCase {
    const char* name;
    std::vector<std::string> lines;
    const char* type;
    // code, state, surname, given names, number, nationality, birth, sex, expiry, optional, optional 2
    std::vector<std::string> fields;
    const char* checks;
};

std::vector<std::string> fields_of(const MrzDocument& d)
{
    return {d.document_code, d.issuing_state, d.surname,     d.given_names,   d.document_number, d.nationality,
            d.birth_date,    d.sex,           d.expiry_date, d.optional_data, d.optional_data_2};
}

std::vector<ValidCase> valid_cases()
{
    std::vector<ValidCase> cases = {
        {"TD3 example", kTd3, "TD3",
         {"P", "UTO", "ERIKSSON", "ANNA MARIA", "L898902C3", "UTO", "740812", "F", "120415", "ZE184226B", ""},
         "document_number=6 birth_date=2 expiry_date=9 optional_data=1 composite=0 "},
        {"TD1 example", kTd1, "TD1",
         {"I", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890", "UTO", "740812", "F", "120415", "", ""},
         "document_number=7 birth_date=2 expiry_date=9 composite=6 "},
        {"TD2 example", kTd2, "TD2",
         {"I", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890", "UTO", "740812", "F", "120415", "", ""},
         "document_number=7 birth_date=2 expiry_date=9 composite=6 "},
        {"MRV-A example", kMrvA, "MRV-A",
         {"V", "UTO", "ERIKSSON", "ANNA MARIA", "L8988901C", "XXX", "400907", "F", "961210", "6ZE184226B", ""},
         "document_number=4 birth_date=8 expiry_date=9 "},
        {"MRV-B example", kMrvB, "MRV-B",
         {"V", "UTO", "ERIKSSON", "ANNA MARIA", "L8988901C", "XXX", "400907", "F", "961210", "", ""},
         "document_number=4 birth_date=8 expiry_date=9 "},
        {"TD1 example with a long number",
         {"I<UTOD23145890<7349<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"},
         "TD1",
         {"I", "UTO", "ERIKSSON", "ANNA MARIA", "D23145890734", "UTO", "740812", "F", "120415", "", ""},
         "document_number=9 birth_date=2 expiry_date=9 composite=6 "},
    };
    Holder h;
    h.state = "D";
    h.nationality = "D";
    h.name = "VAN<DER<BERG<<JAN<PIETER<<OTTO";
    h.number = "C01X00T47";
    h.sex = "X";
    h.birth = "640812";
    h.expiry = "310630";
    cases.push_back({"TD3 with sex X, filler check of an empty personal number", td3(h), "TD3",
                     {"P", "D", "VAN DER BERG", "JAN PIETER OTTO", "C01X00T47", "D", "640812", "X", "310630", "", ""},
                     nullptr});
    Holder l;
    l.code = "ID";
    l.number = "AB123456789";
    l.optional = "X1";
    l.sex = "<";
    cases.push_back({"TD2 with a long number", td2(l), "TD2",
                     {"ID", "UTO", "ERIKSSON", "ANNA MARIA", "AB123456789", "UTO", "740812", "", "120415", "X1", ""},
                     nullptr});
    Holder t;
    t.code = "AC";
    t.number = "123456";
    t.optional = "0045<A";
    t.optional_2 = "99";
    t.name = "O<BRIEN<<SEAN";
    cases.push_back({"TD1 with optional data on both lines", td1(t), "TD1",
                     {"AC", "UTO", "O BRIEN", "SEAN", "123456", "UTO", "740812", "F", "120415", "0045<A", "99"},
                     nullptr});
    Holder s;
    s.code = "VC";
    s.name = "ERIKSSON";
    cases.push_back({"MRV-B with a surname alone", visa(s, 36), "MRV-B",
                     {"VC", "UTO", "ERIKSSON", "", "L898902C3", "UTO", "740812", "F", "120415", "", ""}, nullptr});
    Holder n = t;
    n.number = "D23145890734";
    n.optional = "77";
    cases.push_back({"TD1 long number with optional data after it", td1(n), "TD1",
                     {"AC", "UTO", "O BRIEN", "SEAN", "D23145890734", "UTO", "740812", "F", "120415", "77", "99"},
                     nullptr});
    return cases;
}

TEST(OcrpageMrz, ValidDocumentsOfEveryFormat)
{
    for (const ValidCase& c : valid_cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<MrzDocument> docs = find_mrz(c.lines);
        ASSERT_EQ(docs.size(), 1u);
        const MrzDocument& d = docs[0];
        EXPECT_STREQ(mrz_format_name(d.format), c.type);
        EXPECT_EQ(d.first_line, 0u);
        EXPECT_EQ(d.lines, c.lines);
        EXPECT_EQ(fields_of(d), c.fields);
        if (c.checks) {
            EXPECT_EQ(checks_of(d), c.checks);
        }
        for (const MrzCheck& check : d.checks) EXPECT_TRUE(check.valid) << check.field;
        EXPECT_EQ(corrections_of(d.corrections), "");
        EXPECT_TRUE(d.mistyped_fields.empty());
        EXPECT_TRUE(d.valid);
    }
}

struct FixCase {
    const char* name;
    std::vector<std::string> read;
    std::vector<std::string> corrected;
    const char* corrections;
    const char* checks;  // "!" failed, "?" ambiguous
    bool valid;
    std::vector<MrzPair> font_pairs = {};
};

std::vector<FixCase> fix_cases()
{
    Holder h;
    h.optional = "ZE184226B";
    const std::vector<std::string> td3_ok = td3(h);
    const char* const td3_checks = "document_number=6 birth_date=2 expiry_date=9 optional_data=1 composite=0 ";

    // "0" and "O" where the number's weights repeat: either "O" may be the
    // misread one, and no check can say which.
    Holder twin = h;
    twin.number = "0ABOCD123";
    const std::vector<std::string> twin_ok = td3(twin);

    // The long number's overflow sits one place further along the
    // composite than along its own check, so the composite tells its
    // candidates apart.
    Holder longer;
    longer.code = "I";
    longer.number = "BSX5BXSXI502";
    const std::vector<std::string> long_ok = td1(longer);

    Holder option;
    option.code = "I";
    option.number = "D23145890";
    option.optional = "X0X";
    const std::vector<std::string> option_ok = td1(option);

    Holder date = h;
    date.birth = "740312";
    const std::vector<std::string> date_ok = td3(date);

    std::vector<FixCase> cases = {
        {"O for 0 in a date, by the type rule", with(kTd3, 2, 16, "O"), kTd3, "2:16 O>0 field_type; ", td3_checks,
         true},
        {"O for 0 in the number, by its check digit", with(kTd3, 2, 6, "O"), kTd3, "2:6 O>0 check_digit; ",
         td3_checks, true},
        {"0 for O in the name, by the type rule", with(kTd3, 1, 12, "0"), kTd3, "1:12 0>O field_type; ", td3_checks,
         true},
        {"Z for 2 in a check digit", with(kTd3, 2, 20, "Z"), kTd3, "2:20 Z>2 field_type; ", td3_checks, true},
        {"Q for 0 in a date, by the type rule", with(kTd3, 2, 16, "Q"), kTd3, "2:16 Q>0 field_type; ", td3_checks,
         true},
        {"a wrong check digit no pair explains", with(kTd3, 2, 20, "3"), with(kTd3, 2, 20, "3"), "",
         "document_number=6 birth_date=3! expiry_date=9 optional_data=1 composite=0! ", false},
        {"the reject mark in a date", with(kTd3, 2, 24, "\uFFFD"), kTd3, "2:24 \uFFFD>0 check_digit; ", td3_checks,
         true},
        {"the reject mark in a filler run", with(kTd3, 1, 40, "\uFFFD"), kTd3, "1:40 \uFFFD>< filler; ", td3_checks,
         true},
        // A shaded end of a zone loses its chevrons first: more rejects than
        // a line may hold elsewhere, all on its filler run.
        {"the end of a filler run rejected", with(kTd3, 1, 38, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 7), kTd3,
         "1:38 \uFFFD>< filler; 1:39 \uFFFD>< filler; 1:40 \uFFFD>< filler; 1:41 \uFFFD>< filler; "
         "1:42 \uFFFD>< filler; 1:43 \uFFFD>< filler; 1:44 \uFFFD>< filler; ",
         td3_checks, true},
        {"a guillemet for two fillers", with(kTd3, 1, 30, "\u00AB", 2), kTd3,
         "1:44 >< length; 1:30 \u00AB>< filler; ", td3_checks, true},
        {"lower case, in the name and in a date", with(with(kTd3, 1, 8, "i"), 2, 16, "o"), kTd3,
         "1:8 i>I letter_case; 2:16 o>0 field_type; ", td3_checks, true},
        // K weighs 20, as much as 0 to every check: only the field's kind
        // tells that it cannot stand.
        {"a letter without a twin in a date", with(kTd3, 2, 16, "K"), with(kTd3, 2, 16, "K"), "", td3_checks,
         false},
        {"blanks inside the lines", {"P<UTO ERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C3 6 UTO 740812 2 F"
                                     " 120415 9 ZE184226B<<<<< 1 0"},
         kTd3, "", td3_checks, true},
        {"TD1's first line one filler short", with_erased(kTd1, 1, 30, 1), kTd1, "1:30 >< length; ",
         "document_number=7 birth_date=2 expiry_date=9 composite=6 ", true},
        {"TD1's second line one filler long, before the composite", with_inserted(kTd1, 2, 20, "<"), kTd1,
         "2:30 <> length; ", "document_number=7 birth_date=2 expiry_date=9 composite=6 ", true},
        {"TD3's personal number run two short", with_erased(kTd3, 2, 40, 2), kTd3,
         "2:41 >< length; 2:42 >< length; ", td3_checks, true},
        {"two O where the weights repeat: left ambiguous", with(twin_ok, 2, 1, "O"), with(twin_ok, 2, 1, "O"), "",
         "document_number=4? birth_date=2 expiry_date=9 optional_data=1 composite=4! ", false},
        {"the composite decides the long number", with(long_ok, 1, 16, "S"), long_ok, "1:16 S>5 composite; ",
         "document_number=5 birth_date=2 expiry_date=9 composite=2 ", true},
        {"the composite corrects data only it covers", with(option_ok, 1, 17, "O"), option_ok,
         "1:17 O>0 composite; ", nullptr, true},
        {"the font's own pair in a date", with(date_ok, 2, 17, "8"), date_ok, "2:17 8>3 check_digit; ", nullptr, true,
         {{U'3', U'8'}}},
        {"without the font's pair the date stays wrong", with(date_ok, 2, 17, "8"), with(date_ok, 2, 17, "8"), "",
         nullptr, false},
    };
    return cases;
}

TEST(OcrpageMrz, CorrectionsOfAReading)
{
    for (const FixCase& c : fix_cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<MrzDocument> docs = find_mrz(c.read, c.font_pairs);
        ASSERT_EQ(docs.size(), 1u);
        const MrzDocument& d = docs[0];
        EXPECT_EQ(d.lines, c.corrected);
        EXPECT_EQ(corrections_of(d.corrections), c.corrections);
        if (c.checks) {
            EXPECT_EQ(checks_of(d), c.checks);
        }
        EXPECT_EQ(d.valid, c.valid);
    }
}

TEST(OcrpageMrz, AmbiguityIsReportedWithItsCandidates)
{
    Holder twin;
    twin.optional = "ZE184226B";
    twin.number = "0ABOCD123";
    const std::vector<MrzDocument> docs = find_mrz(with(td3(twin), 2, 1, "O"));
    ASSERT_EQ(docs.size(), 1u);
    const MrzCheck& number = docs[0].checks[0];
    EXPECT_EQ(number.field, "document_number");
    EXPECT_TRUE(number.ambiguous);
    EXPECT_EQ(corrections_of(number.candidates), "2:1 O>0 check_digit; 2:4 O>0 check_digit; ");
    EXPECT_EQ(docs[0].document_number, "OABOCD123");
}

TEST(OcrpageMrz, MistypedFieldsMakeADocumentInvalid)
{
    // A check digit "<" where the personal number is not all filler, and
    // a mark left in the name no rule can settle.
    const std::vector<MrzDocument> docs = find_mrz(with(with(kTd3, 2, 43, "<"), 1, 8, "\uFFFD"));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(checks_of(docs[0]), "document_number=6 birth_date=2 expiry_date=9 optional_data=<! composite=0! ");
    EXPECT_EQ(docs[0].mistyped_fields, std::vector<std::string>{"name"});
    EXPECT_EQ(docs[0].surname, "ER\uFFFDKSSON");
    EXPECT_FALSE(docs[0].valid);
}

TEST(OcrpageMrz, FoundAmongOtherText)
{
    const std::vector<std::string> page = {
        "UTOPIA",
        "PASSPORT PASSEPORT",
        "Surname / Nom",
        "ERIKSSON",
        "Given names / Prenoms",
        "ANNA MARIA",
        "Date of birth 12 AUG 1974  Sex F",
        kTd3[0],
        kTd3[1],
        "Holder's signature",
    };
    const std::vector<MrzDocument> docs = find_mrz(page);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].first_line, 7u);
    EXPECT_TRUE(docs[0].valid);
    EXPECT_EQ(mrz_text(docs[0]), kTd3[0] + "\n" + kTd3[1] + "\n");
}

TEST(OcrpageMrz, EveryDocumentOfAPageOfExamples)
{
    // Two passports with no line between them, after a stray line of the
    // same width that looks like a first line: the zones must still be
    // paired from the right line.
    const std::vector<std::string> page = {
        "EXAMPLES", "EXAMPLE<<EXAMPLE<<EXAMPLE<<EXAMPLE<<EXAMPLE<", kTd3[0], kTd3[1], kMrvA[0], kMrvA[1],
        "Identity card",  kTd1[0], kTd1[1], kTd1[2], kTd2[0], kTd2[1],
    };
    const std::vector<MrzDocument> docs = find_mrz(page);
    ASSERT_EQ(docs.size(), 4u);
    const char* types[] = {"TD3", "MRV-A", "TD1", "TD2"};
    const size_t first[] = {2, 4, 7, 10};
    for (size_t i = 0; i < docs.size(); ++i) {
        EXPECT_STREQ(mrz_format_name(docs[i].format), types[i]);
        EXPECT_EQ(docs[i].first_line, first[i]);
        EXPECT_TRUE(docs[i].valid);
    }
}

TEST(OcrpageMrz, GarbageIsNoZone)
{
    const std::vector<std::vector<std::string>> pages = {
        // Filler alone.
        {std::string(30, '<'), std::string(30, '<'), std::string(30, '<')},
        {std::string(44, '<'), std::string(44, '<')},
        // Capitals of the right width.
        {"INVOICENUMBER<<2024<<0012<<TOTALDUE<<EUR<<12", "PAYABLEWITHINTHIRTYDAYSOFRECEIPT<<THANKYOU<<"},
        // Digits, with fillers, where letters belong.
        {"012345678901234567890123456789<<<<<5", "012345678901234567890123456789<<<<<5"},
        // A zone's lines but one too few.
        {kTd1[0], kTd1[1]},
        // A zone read so badly that most of a line is outside the alphabet.
        {kTd3[0], "L898902C36UTO\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD22F1204159ZE184226B<<<<<10"},
        // Lines two characters too far from any width.
        {with_erased(kTd2, 1, 33, 4)[0], kTd2[1]},
        // Lines of two widths.
        {kTd3[0], kTd2[1]},
        {"Dear customer, your order of 12 AUG has shipped", "Tracking: 1Z999AA10123456784 (UPS)"},
    };
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(find_mrz(pages[i]).empty()) << "page " << i;
}

TEST(OcrpageMrz, Utf8LinesWithBrokenBytes)
{
    // A stray byte reads as the reject mark and is settled like one.
    std::vector<std::string> read = kTd3;
    read[1][23] = '\xFF';
    const std::vector<MrzDocument> docs = find_mrz(read);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].lines, kTd3);
    EXPECT_EQ(corrections_of(docs[0].corrections), "2:24 \uFFFD>0 check_digit; ");
    const std::vector<std::u32string> wide = {U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                              U"L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    EXPECT_EQ(find_mrz(wide).size(), 1u);
}

TEST(OcrpageMrz, Json)
{
    MrzDocument d;
    d.format = MrzFormat::td1;
    d.first_line = 4;
    d.lines = {"A\"B", "C"};
    d.document_code = "I";
    d.surname = "O BRIEN";
    d.given_names = "SEAN";
    d.optional_data_2 = "99";
    MrzCheck check;
    check.field = "document_number";
    check.digit = "\\";
    check.ambiguous = true;
    check.candidates = {{1, 6, "O", "0", MrzFix::check_digit}};
    d.checks = {check};
    d.corrections = {{2, 30, "<", "", MrzFix::length}};
    d.mistyped_fields = {"name"};
    EXPECT_EQ(mrz_document_json(d),
              "{\"first_line\": 4, \"type\": \"TD1\", \"lines\": [\"A\\\"B\", \"C\"], \"document_code\": \"I\", "
              "\"issuing_state\": \"\", \"surname\": \"O BRIEN\", \"given_names\": \"SEAN\", "
              "\"document_number\": \"\", \"nationality\": \"\", \"birth_date\": \"\", \"sex\": \"\", "
              "\"expiry_date\": \"\", \"optional_data\": \"\", \"optional_data_2\": \"99\", \"checks\": "
              "[{\"field\": \"document_number\", \"check_digit\": \"\\\\\", \"valid\": false, \"ambiguous\": true, "
              "\"candidates\": [{\"line\": 1, \"column\": 6, \"from\": \"O\", \"to\": \"0\", \"why\": "
              "\"check_digit\"}]}], \"corrections\": [{\"line\": 2, \"column\": 30, \"from\": \"<\", \"to\": \"\", "
              "\"why\": \"length\"}], \"mistyped_fields\": [\"name\"], \"valid\": false}");
    EXPECT_EQ(mrz_documents_member({}), "\"documents\": []");
    const std::vector<MrzDocument> docs = find_mrz(kMrvB);
    const std::string member = mrz_documents_member(docs);
    EXPECT_EQ(member.rfind("\"documents\": [\n  {\"first_line\": 0, \"type\": \"MRV-B\"", 0), 0u) << member;
    EXPECT_EQ(member.find("optional_data_2"), std::string::npos);
    EXPECT_EQ(member.substr(member.size() - 17), "\"valid\": true}\n ]");
}

}  // namespace

namespace {

TEST(OcrpageMrz, ALostCharacterOutsideTheFillerLeavesTheZoneInvalid)
{
    // The filler run is padded, as if it had lost the character; the
    // fields behind the real gap then stand one place early, letters on
    // check digits and digits in the nationality: the zone is there, and
    // nothing in it is vouched for.
    const std::vector<MrzDocument> docs = find_mrz({kTd3[0], with(kTd3, 2, 5, "")[1]});
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_FALSE(docs[0].valid);
    EXPECT_EQ(docs[0].mistyped_fields, (std::vector<std::string>{"nationality", "sex"}));
    EXPECT_FALSE(docs[0].checks.back().valid);
}

TEST(OcrpageMrz, HostileLinesStayWithinBounds)
{
    // Example lines cut, lengthened and overwritten with marks inside and
    // outside the alphabet: whatever is found has lines of its format's
    // width, and its corrections name places within them.
    const std::string marks[] = {"<", "0", "O", "K", "\xC2\xAB", "\xEF\xBF\xBD", "\xFF", " ", "a", "<<"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const std::vector<std::string>* zones[] = {&kTd1, &kTd2, &kTd3, &kMrvA, &kMrvB};
    size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> page = *zones[next(5)];
        for (int edits = 1 + next(4); edits > 0; --edits) {
            std::string& line = page[next(static_cast<uint32_t>(page.size()))];
            const size_t at = next(static_cast<uint32_t>(line.size() + 1));
            switch (next(3)) {
            case 0: line.insert(at, marks[next(10)]); break;
            case 1: line.erase(at, 1); break;
            default: line.replace(at, 1, marks[next(10)]); break;
            }
        }
        for (const MrzDocument& d : find_mrz(page)) {
            ++found;
            const size_t width = d.format == MrzFormat::td1                                   ? 30
                                 : d.format == MrzFormat::td2 || d.format == MrzFormat::mrv_b ? 36
                                                                                              : 44;
            ASSERT_EQ(d.lines.size(), d.format == MrzFormat::td1 ? 3u : 2u);
            for (const std::string& line : d.lines) {
                std::u32string wide;
                std::string error;
                ASSERT_TRUE(from_utf8(line, &wide, &error)) << error;
                EXPECT_EQ(wide.size(), width) << line;
            }
            for (const MrzCorrection& c : d.corrections) {
                ASSERT_GE(c.line, 1);
                ASSERT_LE(c.line, static_cast<int>(d.lines.size()));
                ASSERT_GE(c.column, 1);
                // A character cut from a line too long stood past its end.
                ASSERT_LE(c.column, static_cast<int>(width) + (c.to.empty() ? 2 : 0));
            }
        }
    }
    // Most pages keep a zone: the bounds above were put to the test.
    EXPECT_GT(found, 2000u);
}

}  // namespace

// Where the reading says which characters it was unsure of, a position
// that only the composite checks is changed only there: a character read
// well is never changed to make two slips pass.
TEST(OcrpageMrz, TheCompositeChangesOnlyWhatTheReadingDoubted)
{
    Holder option;
    option.code = "I";
    option.number = "D23145890";
    option.optional = "X0X";
    const std::vector<std::string> ok = td1(option);
    const std::vector<std::string> slip = with(ok, 1, 17, "O");
    std::vector<std::vector<bool>> doubt(3, std::vector<bool>(30, false));
    doubt[0][16] = true;  // column 17, 0-based
    std::vector<MrzDocument> docs = find_mrz(slip, {}, &doubt);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].valid);
    EXPECT_EQ(docs[0].lines, ok);
    // Read with confidence, the same character is not the composite's to
    // change: the zone goes to a person.
    doubt[0][16] = false;
    docs = find_mrz(slip, {}, &doubt);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_FALSE(docs[0].valid);
    EXPECT_EQ(docs[0].lines, slip);
}

// A field's check that two substitutions would each make pass is settled
// where the reading says which character it doubted.
TEST(OcrpageMrz, AFieldCheckCorrectsWhatTheReadingDoubted)
{
    Holder h;
    h.optional = "ZE184226B";
    h.number = "0ABOCD123";
    const std::vector<std::string> ok = td3(h);
    const std::vector<std::string> slip = with(ok, 2, 1, "O");
    std::vector<MrzDocument> docs = find_mrz(slip);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_FALSE(docs[0].valid);  // O at 1 or 0 at 4: no check can say which
    std::vector<std::vector<bool>> doubt(2, std::vector<bool>(44, false));
    doubt[1][0] = true;
    docs = find_mrz(slip, {}, &doubt);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].valid);
    EXPECT_EQ(docs[0].lines, ok);
}

// In the page's text, what a valid zone's structure mends (a "0" in a
// name) is written mended, in place and indented as read; a substitution
// that a check digit found is left as read, and so is a zone that fails.
TEST(OcrpageMrz, ThePagesTextTakesTheZonesItsStructureMends)
{
    const auto page = [](const std::vector<std::string>& zone) {
        return "Passport of Utopia\n  " + zone[0] + "\n  " + zone[1] + "\nend\n";
    };
    const std::string plain = page(kTd3);
    EXPECT_EQ(with_valid_zones_corrected(plain, {}), plain);
    EXPECT_EQ(with_valid_zones_corrected(page(with(kTd3, 1, 12, "0")), {}), plain);  // ERIKSSON's O
    EXPECT_EQ(with_valid_zones_corrected(page(with(kTd3, 1, 10, "5")), {}), plain);  // and its S
    // The document number's "0" read "O", a letter it may hold: only its
    // check digit finds the slip.
    const std::string slipped = page(with(kTd3, 2, 6, "O"));
    EXPECT_EQ(with_valid_zones_corrected(slipped, {}), slipped);
    // Both slips in one zone: the name's is mended, the number's left.
    EXPECT_EQ(with_valid_zones_corrected(page(with(with(kTd3, 2, 6, "O"), 1, 12, "0")), {}), slipped);
    EXPECT_EQ(with_valid_zones_corrected("no zone here\n", {}), "no zone here\n");
}
