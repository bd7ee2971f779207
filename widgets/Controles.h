// Building a control the way every window of the program does: its objectName (tests and
// assistive tools find it by that), the name assistive tools read out, and the few looks
// the main window repeats (captioned buttons, glyph buttons, bold value labels, a panel's
// title line with its close button, a one-column list, the window's font).
#pragma once

#include <QString>
#include <QStyle>

class CloseButton;
class QFont;
class QIcon;
class QPalette;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Gives `w` its objectName.
template <class T> T *nombrar(T *w, const char *name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Gives `w` its objectName and the name assistive tools read out.
template <class T> T *NombrarControl(T *w, const char *objectName, const QString &nombreAccesible) {
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(nombreAccesible);
    return w;
}

// A push button with its caption (also its accessible name) and, when given, a hint.
QPushButton *boton(const QString &caption, const char *name, QWidget *parent, const QString &hint = QString());

// A square button showing one of the style's standard icons; the hint names it.
QToolButton *glifo(QStyle::StandardPixmap icon, const QString &hint, const char *name, QWidget *parent, int size = 26);

// A bold label for a value the user may select and copy.
QLabel *negrita(const char *name, QWidget *parent);

// A panel's title line, added to `v`: the title at the left, a close button at the right.
CloseButton *cabeceraConCierre(QVBoxLayout *v, QWidget *parent, const QString &titulo, const QString &hint,
                               const char *name);

// A list of single items, one selected at a time.
QListWidget *listaSimple(QWidget *parent, const char *name, const QString &accessibleName);

// The main window's font (the program's font as well).
QFont fuenteVentana();

// A small padlock in the palette's text colour: what opens read-only.
QIcon iconoCandado(const QPalette &pal);
