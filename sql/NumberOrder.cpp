/*
 * Orders two decimal texts without converting them to a number type. Each is split into a sign and
 * views of its significant digits; then the sign, the length of the whole part and the digits
 * decide, in that order.
 */
#include "sql/NumberOrder.h"

namespace halvora {

namespace {

struct DecimalParts {
    bool negative = false;
    QByteArrayView whole;     // without leading zeros
    QByteArrayView fraction;  // without trailing zeros
};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The parts are views into `v`, so its bytes must outlive them. Reading stops at the first
// character that does not fit: "12abc" gives 12.
DecimalParts splitDecimal(QByteArrayView v)
{
    DecimalParts p;
    qsizetype i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) {
        p.negative = v[i] == '-';
        ++i;
    }
    qsizetype start = i;
    while (i < v.size() && isDecimalDigit(v[i]))
        ++i;
    qsizetype end = i;
    while (start < end && v[start] == '0')
        ++start;
    p.whole = v.sliced(start, end - start);
    if (i < v.size() && v[i] == '.') {
        ++i;
        const qsizetype from = i;
        while (i < v.size() && isDecimalDigit(v[i]))
            ++i;
        qsizetype to = i;
        while (to > from && v[to - 1] == '0')
            --to;
        p.fraction = v.sliced(from, to - from);
    }
    if (p.whole.isEmpty() && p.fraction.isEmpty())
        p.negative = false;  // -0 is 0
    return p;
}

int compareDigitRuns(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int compareDecimalText(QByteArrayView a, QByteArrayView b)
{
    const DecimalParts x = splitDecimal(a), y = splitDecimal(b);
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    int magnitude = 0;
    // With leading zeros gone, more digits mean a larger number: 100 beats 99 by three digits to
    // two.
    if (x.whole.size() != y.whole.size())
        magnitude = x.whole.size() < y.whole.size() ? -1 : 1;
    else if (const int c = compareDigitRuns(x.whole, y.whole))
        magnitude = c;
    else
        magnitude = compareDigitRuns(x.fraction, y.fraction);  // no trailing zeros: a prefix is smaller
    // Below zero the larger magnitude is the smaller number: -5 against -3 gives magnitude 1,
    // returned as -1.
    return x.negative ? -magnitude : magnitude;
}

} // namespace halvora
