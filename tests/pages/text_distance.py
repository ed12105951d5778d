"""Character error rate of a reading against its truth.

Lines are compared in order as one text; blank lines are dropped on both
sides and, unless blanks count, blanks inside lines too, so a reader is not
charged for a different count of blanks between words on pages where the
columns do not matter.
"""


def normalise(text, keep_spaces):
    lines = []
    for line in text.splitlines():
        kept = line.rstrip() if keep_spaces else "".join(line.split())
        if kept:
            lines.append(kept)
    return "\n".join(lines)


def levenshtein(a, b):
    """Edit distance of a and b, bit-parallel over the characters of a.

    Hyyro's form of Myers' algorithm: one column of the distance table is
    held as two bit vectors of vertical steps (+1 and -1), so a page of
    some thousand characters is scored in a moment with Python's integers
    where the cell-by-cell table would take seconds.
    """
    if not a:
        return len(b)
    if not b:
        return len(a)
    m = len(a)
    full = (1 << m) - 1
    last = 1 << (m - 1)
    peq = {}
    for i, c in enumerate(a):
        peq[c] = peq.get(c, 0) | (1 << i)
    pv, mv, score = full, 0, m
    for c in b:
        eq = peq.get(c, 0)
        xv = eq | mv
        xh = (((eq & pv) + pv) ^ pv) | eq
        ph = (mv | ~(xh | pv)) & full
        mh = pv & xh
        if ph & last:
            score += 1
        elif mh & last:
            score -= 1
        # The top row of the table grows by one a column, so a +1 enters.
        ph = ((ph << 1) | 1) & full
        mh = (mh << 1) & full
        pv = (mh | ~(xv | ph)) & full
        mv = ph & xv
    return score


def levenshtein_table(a, b):
    """The cell-by-cell table; slow, kept to check the bit-parallel one."""
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


def cer(truth, reading, keep_spaces):
    """(rate in per cent, edit distance, truth length) after normalising both."""
    t = normalise(truth, keep_spaces)
    r = normalise(reading, keep_spaces)
    dist = levenshtein(t, r)
    return 100.0 * dist / max(len(t), 1), dist, len(t)
