#pragma once
// What a year file must hold after any fault of the recording: every polled cycle's stamp
// with one history row per inverter, no inverter twice under a stamp, one plant row per stamp
// whose energy is the sum of that stamp's rows, and the per-day tables equal to the history.
// A failure of the current test names what is wrong.

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace qzm::test {

// Rows of a query on the year file, through whatever connection the test has to it.
using YearFileRows = std::function<std::vector<QVariantList>(const QString& sql)>;

void ExpectWholeHistory(const YearFileRows& rows, const std::vector<QDateTime>& stamps,
                        int inverters);

}  // namespace qzm::test
