/*
 * Builds the Statement Log tab as a read-only, row-selecting table over a ModeloRegistro made from
 * the connection's statement log. The part owns the model through a unique_ptr and hands it to the
 * view. A single Copy action is reachable both by the copy shortcut on the view and from its
 * context menu. When rows arrive, the view follows them only if it was already at the bottom.
 * CopiarLineas asks the model to turn the selected rows into text.
 */
#include "app/ParteRegistro.h"

#include "data/SqliteConnection.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/ModeloRegistro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// The model is built in the member initializer, before any widget exists, so it is ready when
// setModel is called on the view below.
ParteRegistro::ParteRegistro(MarcoVentana &, const ComponentesVentana &c)
    : Modelo(std::make_unique<ModeloRegistro>(c.LConn.registro())) {
    TabSheetLog = nombrar(new QWidget, "TabSheetLog");
    auto *v = new QVBoxLayout(TabSheetLog);
    v->setContentsMargins(0, 0, 0, 0);
    ListaRegistro = nombrar(new QTableView(TabSheetLog), "ListaRegistro");
    ListaRegistro->setAccessibleName(QStringLiteral("Statement Log"));
    ListaRegistro->setModel(Modelo.get());
    ListaRegistro->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaRegistro->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListaRegistro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaRegistro->setWordWrap(false);
    ListaRegistro->setTextElideMode(Qt::ElideRight);
    ListaRegistro->verticalHeader()->setVisible(false);
    ListaRegistro->verticalHeader()->setDefaultSectionSize(17);
    ListaRegistro->horizontalHeader()->setSectionResizeMode(ModeloRegistro::Sentencia, QHeaderView::Stretch);
    ListaRegistro->setColumnWidth(ModeloRegistro::Hora, 70);
    ListaRegistro->setColumnWidth(ModeloRegistro::Resultado, 220);
    ListaRegistro->setColumnWidth(ModeloRegistro::Ms, 50);
    v->addWidget(ListaRegistro);

    copiar_ = new QAction(QStringLiteral("&Copy"), ListaRegistro);
    copiar_->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits the copy key to when the log view has focus, so it does not take
    // Ctrl+C away from other widgets in the window.
    copiar_->setShortcutContext(Qt::WidgetShortcut);
    ListaRegistro->addAction(copiar_);
    connect(copiar_, &QAction::triggered, this, comando([this] { CopiarLineas(); }));
    ListaRegistro->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(ListaRegistro);
    menu->addAction(copiar_);
    connect(ListaRegistro, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(ListaRegistro->viewport()->mapToGlobal(p)); });
    // The newest line stays in sight while the view is at the bottom.
    connect(Modelo.get(), &QAbstractItemModel::rowsInserted, this, [this] {
        QScrollBar *sb = ListaRegistro->verticalScrollBar();
        // Anything within one step of the maximum counts as being at the bottom. The scroll is
        // queued with a zero-delay timer so it runs after the view has taken in the inserted rows
        // and grown its range. If the user has scrolled up, the position is left alone.
        if (sb->value() >= sb->maximum() - 1)
            QTimer::singleShot(0, ListaRegistro, [this] { ListaRegistro->scrollToBottom(); });
    });
}

ParteRegistro::~ParteRegistro() = default;

QVector<PaginaParte> ParteRegistro::paginas() const { return {{TabSheetLog, QStringLiteral("Statement Log")}}; }

void ParteRegistro::CopiarLineas() {
    QList<int> filas;
    // selectedRows() returns only rows whose cells are all selected, and in selection order; the
    // model's textoFilas decides how they are joined.
    for (const QModelIndex &i : ListaRegistro->selectionModel()->selectedRows())
        filas.push_back(i.row());
    const QString texto = Modelo->textoFilas(filas);
    // Nothing selected gives empty text, and then the clipboard keeps what it had.
    if (!texto.isEmpty())
        QApplication::clipboard()->setText(texto);
}
