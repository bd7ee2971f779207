// The filter edits under a grid's titles (see FilaFiltros.h).
#include "widgets/FilaFiltros.h"

#include "widgets/DataGrid.h"
#include "widgets/EsperaAtendida.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

namespace {
constexpr int kAltoEdit = 20;
}

FilaFiltros::FilaFiltros(DataGrid *grid)
    : QWidget(grid->horizontalHeader()), grid_(grid), altoTitulo_(grid->horizontalHeader()->height()) {
    setObjectName(QStringLiteral("FilaFiltros"));
    QHeaderView *h = grid->horizontalHeader();
    h->setFixedHeight(altoTitulo_ + kAltoEdit);
    h->installEventFilter(this);
    connect(h, &QHeaderView::sectionResized, this, [this] { colocar(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { colocar(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { colocar(); });
    connect(h, &QHeaderView::sectionCountChanged, this, [this] { seguirColumnas(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { colocar(); });
    if (grid->model()) {
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { seguirColumnas(); });
        connect(grid->model(), &QAbstractItemModel::headerDataChanged, this, [this] { seguirColumnas(); });
    }
    seguirColumnas();
    show();
}

QLineEdit *FilaFiltros::edit(int columna) const {
    return columna >= 0 && columna < edits_.size() ? edits_[columna] : nullptr;
}

QString FilaFiltros::texto(int columna) const {
    const QLineEdit *e = edit(columna);
    return e ? e->text() : QString();
}

void FilaFiltros::ponerTexto(int columna, const QString &texto) {
    if (QLineEdit *e = edit(columna); e && e->text() != texto)
        e->setText(texto); // setText does not emit textEdited
}

void FilaFiltros::limpiar() {
    for (int i = 0; i < edits_.size(); ++i) {
        ponerTexto(i, QString());
        marcarError(i, QString());
    }
}

void FilaFiltros::marcarError(int columna, const QString &motivo) {
    QLineEdit *e = edit(columna);
    if (!e)
        return;
    e->setProperty("conError", !motivo.isEmpty());
    if (motivo.isEmpty()) {
        e->setStyleSheet(QString());
        e->setToolTip(QString());
    } else {
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }"));
        e->setToolTip(motivo);
    }
}

bool FilaFiltros::conError(int columna) const {
    const QLineEdit *e = edit(columna);
    return e && e->property("conError").toBool();
}

void FilaFiltros::seguirColumnas() {
    const QAbstractItemModel *m = grid_->model();
    QStringList nombres;
    const int n = m ? m->columnCount() : 0;
    for (int i = 0; i < n; ++i) {
        const QVariant campo = m->headerData(i, Qt::Horizontal, RolNombreCampo);
        nombres.append(campo.isValid() ? campo.toString() : m->headerData(i, Qt::Horizontal).toString());
    }
    // A table closed for a moment (read again, say) keeps its edits and what they hold.
    if (nombres == nombres_ || n == 0) {
        colocar();
        return;
    }
    // Another table (or its columns changed): new edits, empty.
    nombres_ = nombres;
    for (QLineEdit *e : edits_)
        e->deleteLater();
    edits_.clear();
    for (int i = 0; i < n; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Filtro%1").arg(i));
        e->setAccessibleName(QStringLiteral("Filter ") + nombres.at(i));
        e->setPlaceholderText(QStringLiteral("Filter"));
        e->setFrame(true);
        e->setContextMenuPolicy(Qt::DefaultContextMenu);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, i] { emit editado(i); });
        connect(e, &QLineEdit::returnPressed, this, [this, i] { emit confirmado(i); });
        e->show();
        edits_.append(e);
    }
    // Tab goes from the last filter into the grid.
    for (int i = 1; i < edits_.size(); ++i)
        QWidget::setTabOrder(edits_[i - 1], edits_[i]);
    if (!edits_.isEmpty())
        QWidget::setTabOrder(edits_.last(), grid_);
    colocar();
}

void FilaFiltros::colocar() {
    const QHeaderView *h = grid_->horizontalHeader();
    setGeometry(0, altoTitulo_, h->width(), kAltoEdit);
    const int n = h->count();
    // While the model resets (a read again) the titles are gone for a moment: the edits
    // stay as they are, since hiding one would take the cursor out of it.
    if (n == 0)
        return;
    for (int i = 0; i < edits_.size(); ++i) {
        QLineEdit *e = edits_[i];
        if (i >= n || h->isSectionHidden(i) || h->sectionSize(i) <= 0) {
            e->hide();
            continue;
        }
        e->setGeometry(h->sectionViewportPosition(i), 0, h->sectionSize(i), kAltoEdit);
        e->show();
    }
}

bool FilaFiltros::eventFilter(QObject *o, QEvent *ev) {
    // The type first: the grid's header still sends events while the grid is being torn
    // down, and asking the grid for its header then calls into a half-destroyed object.
    if (ev->type() == QEvent::Resize && o == grid_->horizontalHeader()) {
        colocar();
        return false;
    }
    auto *e = qobject_cast<QLineEdit *>(o);
    const int i = edits_.indexOf(e);
    if (i < 0)
        return false;
    // Esc belongs to the edit even where a window shortcut listens to it.
    if (ev->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Escape) {
        ev->accept();
        return true;
    }
    if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent *>(ev)->modifiers() == Qt::NoModifier) {
        if (e->text().isEmpty()) {
            emit escapeVacio(i);
        } else {
            e->clear();
            emit editado(i);
        }
        return true;
    }
    if (ev->type() == QEvent::ContextMenu) {
        // Not while a read keeps the window waiting: only the edits take input then.
        if (EsperaAtendida::atendiendo())
            return true;
        QMenu *menu = e->createStandardContextMenu();
        if (agregarAlMenu) {
            menu->addSeparator();
            agregarAlMenu(menu, i);
        }
        menu->exec(static_cast<QContextMenuEvent *>(ev)->globalPos());
        delete menu;
        return true;
    }
    return false;
}
