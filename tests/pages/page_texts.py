"""Texts for the test pages: travel-document lines, prose, listings, invoices and identities.

Everything is drawn from the random generator given, so a seed gives the
same texts. The confusable pairs of machine-read faces (0 and O, 1 and I,
5 and S, 8 and B) are put where real documents have them: letters in
names and country codes, digits in dates, both in document numbers.
"""
import datetime

import mrz_lines

UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGITS = "0123456789"
CONFUSABLE = "0O1I5S8B"

SURNAMES = ["OSBORNE", "BOIS", "SILVA", "OLIVEIRA", "IBSEN", "BOOS", "SOBOLEV", "OBI", "SIMONSSON",
            "BISHOP", "ODONNELL", "IBRAHIM", "SORENSEN", "BOOTH", "OSEI", "BIONDI", "LOPES", "SCHMIDT",
            "NGUYEN", "KOWALSKI", "MUELLER", "HERNANDEZ", "TANAKA", "OKONKWO", "DUBOIS", "BIRO"]
GIVEN = ["OSKAR", "ISOBEL", "BORIS", "SIOBHAN", "OLIVIA", "IBRAHIM", "SOFIA", "BODIL", "OTIS",
         "INES", "SEBASTIAN", "BOGDAN", "ODILE", "SIMON", "BIANCA", "IGOR", "ANNA", "MARIA", "LUIS",
         "JOHN", "MEI", "KWAME", "ELENA", "YUSUF"]
STATES = ["BOL", "SOM", "OMN", "ISL", "BIH", "SWE", "BEL", "IRL", "ISR", "BGR", "SLB", "LSO", "D<<",
          "GBR", "NLD", "FRA", "ESP", "CAN", "BRA", "IND", "UTO"]
STATE_NAMES = {"BOL": "BOLIVIA", "SOM": "SOMALIA", "OMN": "OMAN", "ISL": "ICELAND", "BIH": "BOSNIA",
               "SWE": "SWEDEN", "BEL": "BELGIUM", "IRL": "IRELAND", "ISR": "ISRAEL", "BGR": "BULGARIA",
               "SLB": "SOLOMON ISLANDS", "LSO": "LESOTHO", "D<<": "GERMANY", "GBR": "UNITED KINGDOM",
               "NLD": "NETHERLANDS", "FRA": "FRANCE", "ESP": "SPAIN", "CAN": "CANADA", "BRA": "BRAZIL",
               "IND": "INDIA", "UTO": "UTOPIA"}
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]

WORDS = ("the of and to in for on with by at from order invoice payment account balance due date "
         "shipment delivery customer supplier reference number total amount please note our your "
         "received within days after terms conditions account statement office branch request "
         "confirm enclosed copy record quarter report figures meeting schedule review draft final "
         "approved pending returned credit debit transfer bank charges discount rate tax net gross "
         "item quantity unit price per cent March April June September Monday Friday London Zurich "
         "Lisbon Oslo Boston Ottawa").split()


def choice(rng, seq):
    return seq[rng.randrange(len(seq))]


def alnum(rng, n, letters=0.5):
    """A code of n characters, letters and digits mixed, rich in the confusable ones."""
    out = []
    for _ in range(n):
        if rng.random() < 0.35:
            out.append(choice(rng, CONFUSABLE))
        elif rng.random() < letters:
            out.append(choice(rng, UPPER))
        else:
            out.append(choice(rng, DIGITS))
    return "".join(out)


def date_between(rng, first_year, last_year):
    start = datetime.date(first_year, 1, 1).toordinal()
    end = datetime.date(last_year, 12, 31).toordinal()
    return datetime.date.fromordinal(rng.randint(start, end))


def yymmdd(d):
    return d.strftime("%y%m%d")


def person(rng):
    """An identity with the fields every zone layout needs."""
    birth = date_between(rng, 1941, 2006)
    issue = date_between(rng, 2016, 2024)
    return {
        "surname": choice(rng, SURNAMES) + (" " + choice(rng, SURNAMES) if rng.random() < 0.25 else ""),
        "given": [choice(rng, GIVEN) for _ in range(rng.randint(1, 3))],
        "state": choice(rng, STATES),
        "nationality": choice(rng, STATES),
        "number": alnum(rng, rng.choice([8, 9]), 0.3),
        "birth": birth,
        "expiry": issue.replace(year=issue.year + 10) if not (issue.month == 2 and issue.day == 29)
        else issue.replace(year=issue.year + 10, day=28),
        "issue": issue,
        "sex": choice(rng, "MF<"),
        "optional": alnum(rng, rng.randint(0, 11), 0.4),
    }


def zone(p, layout):
    """The zone lines of a person's document of the given layout."""
    fields = dict(state=p["state"], surname=p["surname"], given=p["given"], number=p["number"],
                  nationality=p["nationality"], birth=yymmdd(p["birth"]), sex=p["sex"],
                  expiry=yymmdd(p["expiry"]))
    if layout == "TD3":
        return mrz_lines.td3("P", personal=p["optional"][:14], **fields)
    if layout == "TD2":
        return mrz_lines.td2("I", optional=p["optional"][:7], **fields)
    return mrz_lines.td1("ID", optional1=p["optional"][:15], optional2="", **fields)


def human_date(d):
    return f"{d.day:02d} {MONTHS[d.month - 1]} {d.year}"


def visual_zone(p, layout, width):
    """The printed fields above the zone, each line at most width characters."""
    kind = {"TD3": "PASSPORT", "TD2": "IDENTITY CARD", "TD1": "IDENTITY CARD"}[layout]
    state = STATE_NAMES[p["state"]]
    lines = [f"{state} {kind}"[:width],
             f"Type {'P' if layout == 'TD3' else 'ID'}  Code {p['state'].replace('<', '')}  No. {p['number']}",
             f"Surname: {p['surname']}",
             f"Given names: {' '.join(p['given'])}",
             f"Nationality: {STATE_NAMES[p['nationality']]}",
             f"Born: {human_date(p['birth'])}  Sex: {p['sex'].replace('<', 'X')}",
             f"Issued: {human_date(p['issue'])}",
             f"Expires: {human_date(p['expiry'])}"]
    return [line[:width].rstrip() for line in lines]


def travel_lines(rng, count):
    """Lines like those of travel documents and tickets: zone lines, codes, flights, mixed capitals and digits."""
    lines = []
    while len(lines) < count:
        pick = rng.random()
        if pick < 0.3:
            lines.extend(zone(person(rng), rng.choice(["TD3", "TD2", "TD1"])))
        elif pick < 0.5:
            lines.append(f"FLIGHT {choice(rng, UPPER)}{choice(rng, UPPER)}{rng.randint(10, 9999):04d} "
                         f"SEAT {rng.randint(1, 45)}{choice(rng, 'ABCDEF')} GATE {choice(rng, 'ABCDS')}{rng.randint(1, 58):02d}")
        elif pick < 0.7:
            lines.append(f"REF {alnum(rng, 6)} {alnum(rng, 4, 0.2)}-{alnum(rng, 5, 0.7)} "
                         f"{rng.randint(1, 28):02d}{choice(rng, MONTHS)}{rng.randint(20, 29)}")
        else:
            lines.append("<".join(alnum(rng, rng.randint(3, 10)) for _ in range(rng.randint(2, 5)))[:44])
    return lines[:count]


def prose(rng, count, width):
    """Business text: sentences of common words, numbers and punctuation, filled to width."""
    lines, line = [], ""
    while len(lines) < count:
        word = choice(rng, WORDS)
        r = rng.random()
        if r < 0.08:
            word = f"{rng.randint(1, 9999)}"
        elif r < 0.11:
            word = f"{rng.randint(1, 999)}.{rng.randint(0, 99):02d}"
        elif r < 0.13:
            word = f"({choice(rng, WORDS)})"
        if rng.random() < 0.12:
            word += choice(rng, ",.;:")
        if rng.random() < 0.1:
            word = word.capitalize()
        if len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return lines


def listing(rng, count):
    """A ledger listing of exactly 80 columns: fixed fields, amounts right-aligned."""
    head = f"{'ACCOUNT':<10}{'NAME':<22}{'BRANCH':<8}{'OPENED':<12}{'BALANCE':>14}{'RATE':>7}  {'ST':<5}"
    lines = [head.ljust(80)[:80], "-" * 80]
    while len(lines) < count:
        name = f"{choice(rng, SURNAMES).capitalize()}, {choice(rng, GIVEN).capitalize()}"[:21]
        opened = date_between(rng, 1998, 2024).isoformat()
        balance = f"{rng.uniform(-25000, 250000):,.2f}"
        rate = f"{rng.uniform(0, 9.5):.2f}"
        row = (f"{rng.randint(10000000, 99999999):<10}{name:<22}{choice(rng, ['ZRH', 'OSL', 'LIS', 'BOS', 'SOF']):<8}"
               f"{opened:<12}{balance:>14}{rate:>7}  {choice(rng, ['OPEN', 'HOLD', 'CLSD', 'OVR']):<5}")
        lines.append(row.ljust(80)[:80])
    return [line.rstrip() for line in lines]


def invoice(rng):
    """An invoice: letterhead, addresses, dates and references, an item table with columns, totals."""
    d = date_between(rng, 2023, 2025)
    number = f"{d.year}-{rng.randint(100, 9999):04d}"
    due = datetime.date.fromordinal(d.toordinal() + 30)
    lines = [f"{'NORDIC FASTENERS AB':<40}{'INVOICE':>24}",
             f"{'Industrigatan 18, 211 58 Malmo':<40}{'No. ' + number:>24}",
             f"{'VAT SE556677889901':<40}{'Date ' + d.isoformat():>24}",
             "",
             f"Bill to: {choice(rng, SURNAMES).capitalize()} Tooling Ltd",
             f"         {rng.randint(1, 250)} {choice(rng, ['Mill Lane', 'Quay Street', 'Station Road'])}",
             f"         {choice(rng, ['Leeds LS1 5BQ', 'Bristol BS8 1TH', 'Oslo 0150', 'Boston MA 02110'])}",
             f"Your ref: PO-{alnum(rng, 7, 0.3)}    Customer: C{rng.randint(10000, 99999)}",
             "",
             f"{'Pos':<4}{'Item':<10}{'Description':<24}{'Qty':>5}{'Price':>10}{'Amount':>11}",
             "-" * 64]
    total = 0.0
    for pos in range(1, rng.randint(6, 10) + 1):
        qty = rng.randint(1, 500)
        price = round(rng.uniform(0.05, 45.0), 2)
        amount = qty * price
        total += amount
        desc = f"{choice(rng, ['Hex bolt', 'Washer', 'Nut', 'Rivet', 'Anchor', 'Bracket'])} M{rng.choice([4, 5, 6, 8, 10, 12])}x{rng.randint(10, 90)}"
        lines.append(f"{pos:<4}{alnum(rng, 8, 0.4):<10}{desc:<24}{qty:>5}{price:>10.2f}{amount:>11,.2f}")
    vat = total * 0.25
    lines += ["-" * 64,
              f"{'Net':<53}{total:>11,.2f}",
              f"{'VAT 25 %':<53}{vat:>11,.2f}",
              f"{'Total due ' + due.isoformat():<53}{total + vat:>11,.2f}",
              "",
              f"Payment within 30 days to IBAN SE45 5000 0000 0583 9825 {rng.randint(1000, 9999)}",
              f"Please quote invoice {number} with your payment."]
    return [line.rstrip() for line in lines], total + vat


def remittance(rng):
    """A remittance slip: the payer's fields in one face, a code line in OCR-B below.
    Returns (text lines, code lines)."""
    amount = rng.uniform(10, 9999)
    account = f"{rng.randint(10, 99)}-{rng.randint(100000, 999999)}-{rng.randint(1, 9)}"
    reference = "".join(choice(rng, DIGITS) for _ in range(26))
    lines = [f"{'REMITTANCE SLIP':<30}{'Payment to account ' + account:>34}",
             f"{'Amount':<12}{f'{amount:,.2f}':>14}   {'Currency':<10}{'CHF':<6}",
             f"{'Reference':<12}{' '.join(reference[i:i + 5] for i in range(0, 26, 5))}",
             f"{'Payable by':<12}{choice(rng, GIVEN).capitalize()} {choice(rng, SURNAMES).capitalize()}",
             f"{'':<12}{rng.randint(1, 99)} {choice(rng, ['Rue du Lac', 'Bahnhofstrasse', 'Via Nassa'])}",
             f"{'Date':<12}{date_between(rng, 2023, 2025).isoformat()}    Signature ____________"]
    cents = int(round(amount * 100))
    code = [f"01{cents:010d}{mrz_lines.check_digit(str(cents))}>{reference}{mrz_lines.check_digit(reference)}+ {account.replace('-', '')}>"]
    return [line.rstrip() for line in lines], code
