"""Machine-readable zones of travel documents, with ICAO Doc 9303 check digits.

A zone is built from its fields; every check digit is computed, never
copied, so a page's truth is a valid document by construction and a reader
that corrects its reading through the check digits can be scored on it.
TD3 is the passport's 2 x 44, TD2 the 2 x 36 card or visa, TD1 the
3 x 30 identity card.
"""

WEIGHTS = (7, 3, 1)


def char_value(c):
    if c.isdigit():
        return ord(c) - ord("0")
    if "A" <= c <= "Z":
        return ord(c) - ord("A") + 10
    if c == "<":
        return 0
    raise ValueError(f"not a zone character: {c!r}")


def check_digit(field):
    return str(sum(char_value(c) * WEIGHTS[i % 3] for i, c in enumerate(field)) % 10)


def with_check(field):
    return field + check_digit(field)


def pad(text, width):
    """Text cut or filled with fillers to the width of its field."""
    return (text + "<" * width)[:width]


def name_field(surname, given_names, width):
    """Surname, two fillers, given names joined by one filler; cut to fit."""
    field = surname.replace(" ", "<") + "<<" + "<".join(given_names)
    return pad(field, width)


def td3(doc_type, state, surname, given, number, nationality, birth, sex, expiry, personal):
    line1 = pad(doc_type, 2) + state + name_field(surname, given, 39)
    number_part = with_check(pad(number, 9))
    birth_part = with_check(birth)
    expiry_part = with_check(expiry)
    personal_part = with_check(pad(personal, 14))
    composite = check_digit(number_part + birth_part + expiry_part + personal_part)
    line2 = number_part + nationality + birth_part + sex + expiry_part + personal_part + composite
    return [line1, line2]


def td2(doc_type, state, surname, given, number, nationality, birth, sex, expiry, optional):
    line1 = pad(doc_type, 2) + state + name_field(surname, given, 31)
    number_part = with_check(pad(number, 9))
    birth_part = with_check(birth)
    expiry_part = with_check(expiry)
    optional_part = pad(optional, 7)
    composite = check_digit(number_part + birth_part + expiry_part + optional_part)
    line2 = number_part + nationality + birth_part + sex + expiry_part + optional_part + composite
    return [line1, line2]


def td1(doc_type, state, surname, given, number, nationality, birth, sex, expiry, optional1, optional2):
    upper = with_check(pad(number, 9)) + pad(optional1, 15)
    line1 = pad(doc_type, 2) + state + upper
    middle = with_check(birth) + sex + with_check(expiry) + nationality + pad(optional2, 11)
    composite = check_digit(upper + middle[0:7] + middle[8:15] + middle[18:29])
    line2 = middle + composite
    line3 = name_field(surname, given, 30)
    return [line1, line2, line3]


LAYOUTS = {"TD1": (3, 30), "TD2": (2, 36), "TD3": (2, 44)}
