// The New Table dialog (see UFNuevaTabla.h).
#include "dialogs/UFNuevaTabla.h"

#include "common/Estructura.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteQuery.h"
#include "dialogs/PanelInferior.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevoCampo.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Removes leading and trailing blanks and control characters.
QString recortar(const QString &s) {
    // Two indexes walk inward from both ends, and every code point at or below 32 (space and the
    // C0 control characters) is dropped. Example: "\t users \n" has size 9, so a stops at 2 and b
    // stops at 7, and mid(2, 5) gives "users". A string of only blanks ends with a == b and gives
    // an empty string.
    int a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32) ++a;
    while (b > a && s.at(b - 1).unicode() <= 32) --b;
    return s.mid(a, b - a);
}

} // namespace

// consulta_ is a reference, so the query must outlive the dialog; both the name check and the
// CREATE statement run through it.
TFNuevaTabla::TFNuevaTabla(SqliteQuery &consulta, QWidget *owner) : QDialog(owner), consulta_(consulta) {
    setObjectName(QStringLiteral("FNuevaTabla"));
    setWindowTitle(QStringLiteral("New Table"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The dialog has a fixed size, and every child below is placed with absolute coordinates
    // rather than a layout.
    setFixedSize(647, 343);

    Label1 = new QLabel(QStringLiteral("Table Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 80, 16);
    EditNombre = new QLineEdit(this);
    EditNombre->setObjectName(QStringLiteral("EditNombre"));
    EditNombre->setGeometry(90, 9, 250, 23);
    EditNombre->setAccessibleName(Label1->text());
    Label1->setBuddy(EditNombre);
    BAgregarCampo = new QPushButton(QStringLiteral("Add New Field"), this);
    BAgregarCampo->setObjectName(QStringLiteral("BAgregarCampo"));
    BAgregarCampo->setGeometry(529, 8, 110, 25);

    JvListaCampos = new ReportList(this);
    JvListaCampos->setObjectName(QStringLiteral("JvListaCampos"));
    // BCrearClick reads the rows back through campos() and their CeldaAutoincrement cell, so rows
    // added by the field dialog must follow these columns.
    JvListaCampos->setColumnas(columnasListaCampos());
    JvListaCampos->setGeometry(8, 40, 631, 206);
    JvListaCampos->setAccessibleName(QStringLiteral("Fields"));

    CBTablaTemporal = new QCheckBox(QStringLiteral("Temporary Table"), this);
    CBTablaTemporal->setObjectName(QStringLiteral("CBTablaTemporal"));
    CBTablaTemporal->setGeometry(8, 252, 300, 20);
    CBViewEditSQL = new QCheckBox(QStringLiteral("View / Edit SQL Statement before execution"), this);
    CBViewEditSQL->setObjectName(QStringLiteral("CBViewEditSQL"));
    CBViewEditSQL->setGeometry(8, 274, 400, 20);

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setGeometry(0, 302, 647, 41);
    BCrear = new QPushButton(QStringLiteral("Create Table"), panel);
    BCrear->setObjectName(QStringLiteral("BCrear"));
    BCrear->setGeometry(462, 8, 95, 25);
    BCancelar = new QPushButton(QStringLiteral("Cancel"), panel);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    BCancelar->setGeometry(564, 8, 75, 25);
    // No button is auto-default, so Enter in the name field presses no button, and Create Table
    // runs only when it is clicked.
    for (QPushButton *b : {BAgregarCampo, BCrear, BCancelar})
        b->setAutoDefault(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Agregarcampo1 = PopupMenu1->addAction(QStringLiteral("Add New Field"));
    Agregarcampo1->setObjectName(QStringLiteral("Agregarcampo1"));
    Borrarcampo1 = PopupMenu1->addAction(QStringLiteral("Drop Field"));
    Borrarcampo1->setObjectName(QStringLiteral("Borrarcampo1"));
    // The context menu offers the same add and drop actions as the button and Borrarcampo1Click;
    // its position arrives relative to the viewport, so it is mapped from there to the screen.
    JvListaCampos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(JvListaCampos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(JvListaCampos->viewport()->mapToGlobal(pos)); });

    connect(BAgregarCampo, &QPushButton::clicked, this, comando([this] { BAgregarCampoClick(); }));
    connect(Agregarcampo1, &QAction::triggered, this, comando([this] { BAgregarCampoClick(); }));
    connect(Borrarcampo1, &QAction::triggered, this, comando([this] { Borrarcampo1Click(); }));
    connect(BCrear, &QPushButton::clicked, this, comando([this] { BCrearClick(); }));
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFNuevaTabla::BAgregarCampoClick() {
    // The field dialog writes the confirmed row straight into JvListaCampos through
    // ListaNuevaTabla, so the result of ejecutar is not needed here.
    TFNuevoCampo dlg(this);
    dlg.Origen = QStringLiteral("FNuevaTabla");
    dlg.ListaNuevaTabla = JvListaCampos;
    prompts().ejecutar(dlg);
}

void TFNuevaTabla::Borrarcampo1Click() {
    // A negative row means nothing is selected, and then nothing is removed.
    const int fila = JvListaCampos->filaSeleccionada();
    if (fila >= 0)
        JvListaCampos->eliminarFila(fila);
}

bool TFNuevaTabla::nombreExiste(const QString &nombre) {
    // Compared here rather than in the SQL, so the name never becomes part of a statement.
    consulta_.close();
    consulta_.clearSQL();
    consulta_.setSQL(SQLNombresObjetos());
    consulta_.open();
    bool existe = false;
    // The scan stops at the first match in column 0. Letter case is ignored, so "Users" collides
    // with an existing "users".
    for (int r = 0; r < consulta_.recordCount() && !existe; ++r)
        existe = consulta_.cellAt(r, 0).toString().compare(nombre, Qt::CaseInsensitive) == 0;
    consulta_.close();
    return existe;
}

void TFNuevaTabla::BCrearClick() {
    // Every check and the statement use the trimmed name; the edit box keeps what was typed.
    const QString nombre = recortar(EditNombre->text());
    if (nombre.isEmpty()) {
        prompts().mensaje(QStringLiteral("Please insert a table name."));
        return;
    }
    // left(7) returns the whole string when it is shorter, so "sql" passes; "SQLite_x" lowercases
    // to "sqlite_x" and is refused.
    if (nombre.left(7).toLower() == QLatin1String("sqlite_")) {
        prompts().mensaje(QStringLiteral("Table name cannot start with `sqlite_`"));
        return;
    }
    if (nombreExiste(nombre)) {
        prompts().mensaje(QStringLiteral("Selected table name alredy exists."));
        return;
    }
    const ListaCampos campos = JvListaCampos->campos();
    if (campos.isEmpty()) {
        prompts().mensaje(QStringLiteral("The table has no fields."));
        return;
    }
    // Any cell other than "no", letter case ignored, counts as autoincrement. Example: cells "NO",
    // "Yes", "yes" count 2, and creation stops.
    int autoincrementos = 0;
    for (const FilaCampo &f : campos)
        if (f.cell(CeldaAutoincrement).toLower() != QLatin1String("no"))
            ++autoincrementos;
    if (autoincrementos >= 2) {
        prompts().mensaje(QStringLiteral("Only one AutoIncrement column per table"));
        return;
    }
    const bool temporal = CBTablaTemporal->isChecked();
    // The notice is informational only; creation goes on after it.
    if (temporal)
        prompts().informacion(
            QStringLiteral("You are creating temporary table.\r It will be droped when you close the connection."));

    QString sql = ArmarCreateTable(nombre, temporal, campos);
    bool aceptado = true;
    // Cancel or the close box leaves revision.Aceptado false, so the statement is not run; on
    // Accept the possibly edited text replaces sql.
    if (CBViewEditSQL->isChecked()) {
        TFMemoSQL revision(this);
        revision.SQL = sql;
        revision.Ejecutar();
        sql = revision.SQL;
        aceptado = revision.Aceptado;
    }
    if (!aceptado) {
        prompts().mensaje(QStringLiteral("Execution canceled"));
        return;
    }
    try {
        // A failure arrives as an AppError; its text is shown and the dialog stays open, so the
        // user can correct the input and try again.
        EjecutarSentencia(consulta_, sql);
    } catch (const AppError &e) {
        prompts().mensaje(e.texto());
        return;
    }
    // The dialog closes as accepted only after the statement ran without error.
    accept();
}
