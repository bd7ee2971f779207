// Alt+letter for every button of a dialog (see Mnemonicos.h).
#include "widgets/Mnemonicos.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QWidget>

namespace {

// The letter a caption marks with "&" (a doubled "&&" is a plain ampersand), or none.
QChar marcada(const QString &texto) {
    for (int i = 0; i + 1 < texto.size(); ++i) {
        if (texto.at(i) != QLatin1Char('&'))
            continue;
        if (texto.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return texto.at(i + 1).toLower();
    }
    return QChar();
}

// The caption with the letter at `i` marked (a caption with no mark holds "&" only as
// "&&", which stays as it is).
QString conMarca(const QString &texto, int i) { return texto.left(i) + QLatin1Char('&') + texto.mid(i); }

} // namespace

void AsignarMnemonicos(QWidget *raiz) {
    QSet<QChar> usadas;
    for (const QLabel *l : raiz->findChildren<QLabel *>())
        if (l->textFormat() != Qt::RichText && !marcada(l->text()).isNull())
            usadas.insert(marcada(l->text()));
    for (const QGroupBox *g : raiz->findChildren<QGroupBox *>())
        if (!marcada(g->title()).isNull())
            usadas.insert(marcada(g->title()));
    const QList<QAbstractButton *> botones = raiz->findChildren<QAbstractButton *>();
    QList<QAbstractButton *> sinLetra;
    for (QAbstractButton *b : botones) {
        const QChar m = marcada(b->text());
        if (!m.isNull())
            usadas.insert(m);
        else if (!b->text().trimmed().isEmpty())
            sinLetra << b;
    }
    for (QAbstractButton *b : sinLetra) {
        const QString t = b->text();
        int elegida = -1;
        // A word's first letter reads best; any other letter or digit will do.
        for (int pasada = 0; pasada < 2 && elegida < 0; ++pasada) {
            for (int i = 0; i < t.size(); ++i) {
                const QChar c = t.at(i);
                if (!c.isLetterOrNumber() || usadas.contains(c.toLower()))
                    continue;
                const bool inicio = i == 0 || !t.at(i - 1).isLetterOrNumber();
                if (pasada == 0 && !inicio)
                    continue;
                elegida = i;
                break;
            }
        }
        if (elegida < 0)
            continue;
        usadas.insert(t.at(elegida).toLower());
        b->setText(conMarca(t, elegida));
    }
}
