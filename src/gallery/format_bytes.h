#pragma once

#include <QString>

namespace orvane::gallery {

// A byte count with binary units and one decimal: 0.0 B, 1023.0 B, 1.5 KiB, 1.0 MiB; values of
// 1024 TiB and more stay in TiB. Point as decimal separator, no grouping.
QString format_bytes(double value);

// An integer with its thousands grouped by commas: 12345 gives 12,345.
QString group_thousands(qint64 value);

}  // namespace orvane::gallery
