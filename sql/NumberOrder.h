#pragma once
// The order of numbers written as the server writes integers and DECIMAL values (an optional
// sign, digits, an optional fraction), compared exactly: digit by digit, never through a
// double, so that 9007199254740993 sorts after 9007199254740992 and 0.1 before
// 0.10000000000000000001. -0 equals 0; leading zeros and trailing zeros of the fraction do not
// count. Text that is not such a number compares as 0.

#include <QByteArrayView>

namespace halvora {

// <0, 0 or >0 as a is less than, equal to or greater than b.
int compareDecimalText(QByteArrayView a, QByteArrayView b);

} // namespace halvora
