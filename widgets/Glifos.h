// Glyphs the platform's style has no standard picture for. The desktop's icon theme is
// asked first; where it has none (no theme installed, say) a small drawing stands in, so
// a button never shows an empty space where its glyph belongs.
#pragma once

#include <QIcon>

// A printer, for the print buttons.
QIcon GlifoImprimir();
