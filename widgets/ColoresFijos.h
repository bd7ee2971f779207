// The layout's fixed colours under any palette.
//
// The layout gives some colours outright: white grids with every second row RGB 235, the
// navigator's panel RGB 239,238,240, the start box's white and its texts, the grid's
// grey title cells and black row marks, the "No Data" navy. They were chosen for a light
// desktop; under a dark one they would put light boxes among dark ones, or light text on
// them. ColorFijo keeps each as it is under a light palette and, under a dark one,
// derives the colour that keeps the same contrast with the palette around it:
//   - a grey (white, 235, black…) is as far from the palette's background toward its
//     text as the grey is from white toward black: an alternate row is the base colour
//     moved a little toward the text colour, black becomes the text colour itself;
//   - a colour (navy, the logo's blue) is ink: it keeps its hue and saturation and takes
//     the mirrored lightness, or a lighter one where that is needed for it to stand out
//     from the dark ground as much as it stood out from white, so dark blue text becomes
//     light blue text.
#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

class QWidget;

// True when the palette's window is darker than its text.
bool PaletaOscura(const QPalette &p);

// `fijo` as it shows on `p`; `fondo` and `tinta` are the roles a grey is measured between.
QColor ColorFijo(const QColor &fijo, const QPalette &p, QPalette::ColorRole fondo = QPalette::Base,
                 QPalette::ColorRole tinta = QPalette::Text);

// Runs `aplicar` now and again whenever the application's palette changes (a desktop
// switching between light and dark), for as long as `w` lives.
void SeguirPaleta(QWidget *w, std::function<void()> aplicar);
