// The product's own facts that more than one place shows: its web address (the About
// box, printed page footers, the new-version message and the base of its download) and
// its support e-mail. Written here once.
#pragma once

#include <QString>

// The product's web site, ending in "/".
inline QString DireccionWebProducto() { return QStringLiteral("https://tarnwick.org/"); }

inline QString CorreoSoporte() { return QStringLiteral("support@tarnwick.org"); }
