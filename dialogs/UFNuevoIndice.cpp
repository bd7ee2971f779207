// The New Index dialog (see UFNuevoIndice.h).
#include "dialogs/UFNuevoIndice.h"

#include "common/ObjetosSQL.h"
#include "common/UComun.h"
#include "data/SqliteConnection.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

// conn_ supplies the columns of Tabla, and consulta_ runs the CREATE INDEX; Tabla must be set
// before Ejecutar.
TFNuevoIndice::TFNuevoIndice(SqliteConnection &conn, SqliteQuery &consulta, QWidget *owner)
    : QDialog(owner), conn_(conn), consulta_(consulta) {
    PrepararDialogo(this, "FNuevoIndice", QStringLiteral("New Index"));
    EditNombreIndice =
        ConEtiqueta(Label1, "Label1", QStringLiteral("Index Name"), new QLineEdit(this), "EditNombreIndice");
    CBUnique = NombrarControl(new QCheckBox(QStringLiteral("Unique"), this), "CBUnique", QStringLiteral("Unique"));
    CBConflict = ConEtiqueta(Label2, "Label2", QStringLiteral("On Conflict:"), new QComboBox(this), "CBConflict");
    // The first item is blank, and index -1 shows nothing; BCrearClick treats both as "no conflict
    // clause".
    CBConflict->addItems({QString(), QStringLiteral("ROLLBACK"), QStringLiteral("ABORT"), QStringLiteral("FAIL"),
                          QStringLiteral("IGNORE"), QStringLiteral("REPLACE")});
    CBConflict->setCurrentIndex(-1);
    CBConflict->setMinimumWidth(120);
    LBColumns = ConEtiqueta(Label3, "Label3", QStringLiteral("Columns"), new QListWidget(this), "LBColumns");
    LBIndexColumns = NombrarControl(new QListWidget(this), "LBIndexColumns", QStringLiteral("Index Columns"));
    for (QListWidget *l : {LBColumns, LBIndexColumns})
        l->setSelectionMode(QAbstractItemView::SingleSelection);

    BAgregar = NombrarControl(new QPushButton(QStringLiteral(">"), this), "BAgregar", QStringLiteral("Add Column to Index"));
    BAgregar->setToolTip(QStringLiteral("Add Column to Index"));
    // Its hint is not shown on hover; assistive tools still read it.
    BQuitar = NombrarControl(new QPushButton(QStringLiteral("<"), this), "BQuitar",
                      QStringLiteral("Extract Column from Index"));
    for (QPushButton *b : {BAgregar, BQuitar})
        b->setFixedSize(32, 25);
    BSube = NombrarControl(new QPushButton(QStringLiteral("Move Up"), this), "BSube", QStringLiteral("Move Up"));
    BBaja = NombrarControl(new QPushButton(QStringLiteral("Move Down"), this), "BBaja", QStringLiteral("Move Down"));

    for (QPushButton *b : {BAgregar, BQuitar, BSube, BBaja}) {
        b->setAutoDefault(false);
        if (b == BSube || b == BBaja)
            b->setMinimumWidth(80);
    }
    BCrear = NombrarControl(new QPushButton(QStringLiteral("Create")), "BCrear", QStringLiteral("Create"));
    BCerrar = NombrarControl(new QPushButton(QStringLiteral("Close")), "BCerrar", QStringLiteral("Close"));
    QWidget *panel = CrearPanelBotones(this, "Panel1", {BCrear, BCerrar});
    // Tab goes as the eye does: each arrow right after the list it takes from.
    QWidget *tabulacion[] = {EditNombreIndice, CBUnique, CBConflict, LBColumns, BAgregar, BQuitar,
                             LBIndexColumns, BSube, BBaja, BCrear, BCerrar};
    // The calls chain neighbouring pairs, so these 11 widgets take 10 setTabOrder calls.
    for (size_t i = 1; i < std::size(tabulacion); ++i)
        setTabOrder(tabulacion[i - 1], tabulacion[i]);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->addWidget(Label1, 0, 0);
    auto *nombre = new QHBoxLayout;
    nombre->addWidget(EditNombreIndice, 1);
    nombre->addSpacing(8);
    nombre->addWidget(CBUnique);
    g->addLayout(nombre, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(CBConflict, 1, 1, Qt::AlignLeft);

    // The table's columns, the arrows, the index's columns and their order buttons.
    auto *listas = new QGridLayout;
    listas->setHorizontalSpacing(8);
    listas->addWidget(Label3, 0, 0);
    listas->addWidget(LBColumns, 1, 0);
    auto *flechas = new QVBoxLayout;
    flechas->addStretch(1);
    flechas->addWidget(BAgregar);
    flechas->addWidget(BQuitar);
    flechas->addStretch(1);
    listas->addLayout(flechas, 1, 1);
    listas->addWidget(LBIndexColumns, 1, 2);
    auto *orden = new QVBoxLayout;
    orden->addWidget(BSube);
    orden->addWidget(BBaja);
    orden->addStretch(1);
    listas->addLayout(orden, 1, 3);
    listas->setColumnStretch(0, 1);
    listas->setColumnStretch(2, 1);

    auto *arriba = new QVBoxLayout;
    arriba->addLayout(g);
    arriba->addSpacing(4);
    arriba->addLayout(listas, 1);

    MontarDialogo(this, arriba, panel);
    setFixedSize(480, 330);

    connect(BAgregar, &QPushButton::clicked, this, comando([this] { BAgregarClick(); }));
    connect(BQuitar, &QPushButton::clicked, this, comando([this] { BQuitarClick(); }));
    connect(BSube, &QPushButton::clicked, this, comando([this] { BSubeClick(); }));
    connect(BBaja, &QPushButton::clicked, this, comando([this] { BBajaClick(); }));
    connect(BCrear, &QPushButton::clicked, this, comando([this] { BCrearClick(); }));
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// The columns are reloaded on every run, just before the dialog is shown.
int TFNuevoIndice::Ejecutar() {
    FormShow();
    return prompts().ejecutar(*this);
}

void TFNuevoIndice::FormShow() {
    CargarColumnas();
    HabilitarFlechas();
}

void TFNuevoIndice::CargarColumnas() {
    // The list is cleared first, so running the dialog again does not duplicate the columns.
    LBColumns->clear();
    for (const ColumnInfo &c : conn_.tableInfo(Tabla))
        LBColumns->addItem(c.name);
}

void TFNuevoIndice::HabilitarFlechas() {
    // The arrows depend only on whether the source list has items; pressing one with nothing
    // selected moves nothing.
    BAgregar->setEnabled(LBColumns->count() > 0);
    BQuitar->setEnabled(LBIndexColumns->count() > 0);
}

void TFNuevoIndice::MoverSeleccion(QListWidget *origen, QListWidget *destino) {
    // The loop walks backwards, so takeItem does not shift rows it has not yet visited. A moved
    // column goes to the end of the other list, not back to its old place.
    for (int i = origen->count() - 1; i >= 0; --i) {
        if (!origen->item(i)->isSelected())
            continue;
        destino->addItem(origen->takeItem(i));
    }
}

void TFNuevoIndice::BAgregarClick() {
    MoverSeleccion(LBColumns, LBIndexColumns);
    HabilitarFlechas();
}

void TFNuevoIndice::BQuitarClick() {
    MoverSeleccion(LBIndexColumns, LBColumns);
    HabilitarFlechas();
}

void TFNuevoIndice::moverIndice(int paso) {
    const QList<QListWidgetItem *> sel = LBIndexColumns->selectedItems();
    if (sel.isEmpty())
        return;
    // With single selection, the first selected item is the only one.
    const int desde = LBIndexColumns->row(sel.first());
    const int hasta = desde + paso;
    // Moving the top row up or the bottom row down does nothing.
    if (hasta < 0 || hasta >= LBIndexColumns->count())
        return;
    // The moved column stays selected, so repeated presses keep moving it.
    QListWidgetItem *item = LBIndexColumns->takeItem(desde);
    LBIndexColumns->insertItem(hasta, item);
    LBIndexColumns->setCurrentItem(item);
}

void TFNuevoIndice::BSubeClick() { moverIndice(-1); }
void TFNuevoIndice::BBajaClick() { moverIndice(1); }

void TFNuevoIndice::BCrearClick() {
    const QString nombre = Recortar(EditNombreIndice->text());
    if (nombre.isEmpty()) {
        prompts().mensaje(QStringLiteral("Please insert an index name"));
        return;
    }
    if (LBIndexColumns->count() == 0) {
        prompts().mensaje(QStringLiteral("No columns selected"));
        return;
    }
    QStringList columnas;
    for (int i = 0; i < LBIndexColumns->count(); ++i)
        columnas << LBIndexColumns->item(i)->text();
    // Only a real choice, index 1 or above, adds an ON CONFLICT value; the blank item and no
    // selection give an empty string.
    const QString conflicto = CBConflict->currentIndex() >= 1 ? CBConflict->currentText() : QString();
    const QString sql = ArmarCreateIndex(Tabla, nombre, CBUnique->isChecked(), columnas, conflicto);
    // The statement is shown to the user before it runs.
    prompts().mensaje(sql);
    // The dialog closes only when EjecutarMostrandoError reports success; otherwise it stays open
    // with its input kept.
    if (EjecutarMostrandoError(consulta_, sql))
        accept();
}
