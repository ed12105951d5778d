// Travel documents' zones made in the tests, their check digits worked out
// apart from the code under test (ICAO Doc 9303: weights 7, 3, 1, digits
// their value, A-Z 10-35, "<" 0), so that a test never takes the reader's
// word for what is valid.
#pragma once

#include <string>
#include <vector>

// A check digit.
inline int check_of(const std::string& s)
{
    static const int weights[] = {7, 3, 1};
    int sum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        sum += v * weights[i % 3];
    }
    return sum % 10;
}

inline std::string digit(const std::string& s)
{
    return std::to_string(check_of(s));
}

inline std::string pad(std::string s, size_t n)
{
    s.resize(n, '<');
    return s;
}

struct Holder {
    std::string code = "P", state = "UTO", name = "ERIKSSON<<ANNA<MARIA", number = "L898902C3", nationality = "UTO",
                birth = "740812", sex = "F", expiry = "120415", optional, optional_2;
};

// A number longer than nine: the check position "<", the rest of the
// number, its check digit and a filler opening the optional data.
inline std::string number_and_option(const Holder& h, size_t option_width)
{
    if (h.number.size() <= 9) {
        const std::string number = pad(h.number, 9);
        return number + digit(number) + pad(h.optional, option_width);
    }
    return h.number.substr(0, 9) + "<" +
           pad(h.number.substr(9) + digit(h.number) + "<" + h.optional, option_width);
}

inline std::vector<std::string> td1(const Holder& h)
{
    const std::string l1 = pad(h.code, 2) + pad(h.state, 3) + number_and_option(h, 15);
    std::string l2 = h.birth + digit(h.birth) + h.sex + h.expiry + digit(h.expiry) + pad(h.nationality, 3) +
                     pad(h.optional_2, 11);
    l2 += digit(l1.substr(5, 25) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11));
    return {l1, l2, pad(h.name, 30)};
}

// TD2, TD3 and the visas share a second line up to the expiry's check.
inline std::string second_line_start(const Holder& h)
{
    const std::string number = pad(h.number, 9);
    return number + digit(number) + pad(h.nationality, 3) + h.birth + digit(h.birth) + h.sex + h.expiry +
           digit(h.expiry);
}

inline std::vector<std::string> td2(const Holder& h)
{
    const std::string l1 = pad(pad(h.code, 2) + pad(h.state, 3) + h.name, 36);
    std::string l2 = second_line_start(h);
    if (h.number.size() > 9) {
        const std::string rest = number_and_option(h, 7);
        l2 = rest.substr(0, 10) + l2.substr(10) + rest.substr(10);
    } else {
        l2 += pad(h.optional, 7);
    }
    l2 += digit(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, 14));
    return {l1, l2};
}

// An empty personal number takes "<" for its check digit.
inline std::vector<std::string> td3(const Holder& h)
{
    const std::string l1 = pad(pad(h.code, 2) + pad(h.state, 3) + h.name, 44);
    const std::string personal = pad(h.optional, 14);
    std::string l2 = second_line_start(h) + personal + (h.optional.empty() ? "<" : digit(personal));
    l2 += digit(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, 22));
    return {l1, l2};
}

inline std::vector<std::string> visa(const Holder& h, size_t width)
{
    return {pad(pad(h.code, 2) + pad(h.state, 3) + h.name, width), second_line_start(h) + pad(h.optional, width - 28)};
}
