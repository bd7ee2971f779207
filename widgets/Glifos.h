// Glyphs the platform's style has no standard picture for. The desktop's icon theme is
// asked first; where it has none (no theme installed, say) a small drawing stands in, so
// a button never shows an empty space where its glyph belongs.
//
// Icons are made when first painted (IconoAlPintar): a window builds many buttons it
// does not show at first, and the theme's and the style's pictures are read from the
// disk and drawn only for those on screen.
#pragma once

#include <QIcon>
#include <QImage>
#include <QStyle>

#include <functional>

class QWidget;

// A printer, for the print buttons; made when first painted.
QIcon GlifoImprimir();

// An icon that runs `hacer` the first time it is painted or a picture of it is asked
// for, and is that icon from then on. It is never null (a button sizes itself for it
// from the start, so nothing moves when it is made), and its copies share what it made.
QIcon IconoAlPintar(std::function<QIcon()> hacer);

// The style's standard icon `sp` for `w` (the application's style once `w` is gone),
// made when first painted.
QIcon IconoEstandar(const QWidget *w, QStyle::StandardPixmap sp);

// A PNG read as one: letting Qt guess an image's format loads every image plugin
// installed to ask each whether it is its own. A null image when it cannot be read.
QImage ImagenPng(const QString &ruta);

// `base` (taken over) with the arrows of a menu bar's or tool bar's overflow button made
// when first painted: every menu bar asks for them when it is made, and making them
// loads Qt's image readers, though the button shows only on a window too narrow for its
// menus. Everything else is `base`'s own.
QStyle *EstiloConIconosAlPintar(QStyle *base);
