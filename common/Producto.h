// The product's own facts that more than one window shows: its web address.
#pragma once

#include <QString>

// The product's web site, ending in "/".
inline QString DireccionWebProducto() { return QStringLiteral("https://tarnwick.org/"); }
