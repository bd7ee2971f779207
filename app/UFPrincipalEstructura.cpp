// The " Table Information " tab: clicking a table loads its fields, indexes, triggers
// and row count (and its rows into the " Table Data " tab); the New Table dialog and
// the table's CREATE statement are opened from here too.
#include "app/UFPrincipal.h"

#include "common/Estructura.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevaTabla.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

void TFPrincipal::conectarEstructura() {
    // A click loads the table; so does moving through the list with the keyboard (a
    // change of the current row while no mouse button is down).
    connect(LBTablas, &QListWidget::itemClicked, this, comando([this] { LBTablasClick(); }));
    connect(LBTablas, &QListWidget::currentRowChanged, this, [this](int) {
        if (QApplication::mouseButtons() == Qt::NoButton)
            ejecutarComando([this] { LBTablasClick(); });
    });
    connect(LBTablas, &QListWidget::itemDoubleClicked, this, comando([this] { LBTablasDblClick(); }));

    auto abrirNuevaTabla = comando([this] { BNuevaTablaClick(); });
    connect(BNuevaTabla, &QPushButton::clicked, this, abrirNuevaTabla);
    connect(PopUpMenuTablas->findChild<QAction *>(QStringLiteral("Agregartabla1")), &QAction::triggered, this,
            abrirNuevaTabla);
    connect(PopUpMenuTablas->findChild<QAction *>(QStringLiteral("ShowCreateTableSQL1")), &QAction::triggered, this,
            comando([this] { ShowCreateTableSQL1Click(); }));
}

void TFPrincipal::LBTablasClick() {
    CursorEspera espera; // restored also when a step fails
    const QList<QListWidgetItem *> sel = LBTablas->selectedItems();
    if (sel.isEmpty())
        return;
    TablaActual = sel.first()->text();
    AbrirDatosTabla(TablaActual);
    CargarIndices(TablaActual);
    CargarCampos(TablaActual); // the Unique flags need this table's indexes loaded first
    CargarTriggers(TablaActual);
    LabelTotalRecords->setText(QString::number(ContarRegistros(TablaActual)));
    LabelTableName->setText(TablaActual);
}

void TFPrincipal::LBTablasDblClick() { PageControl1->setCurrentWidget(TabSheetDatos); }

QString TFPrincipal::ObtenerSQLCreacion(const QString &nombre) {
    return ::ObtenerSQLCreacion(LQueryEjecutador1, nombre);
}

qint64 TFPrincipal::ContarRegistros(const QString &tabla) {
    return ::ContarRegistros(LQueryEjecutador1, tabla);
}

void TFPrincipal::CargarIndices(const QString &tabla) {
    ListaIndices.clear();
    JvLVIndices->limpiar();
    JvLVIndices->setCampos(::CargarIndices(LQueryEjecutador1, tabla, ListaIndices));
}

void TFPrincipal::CargarCampos(const QString &tabla) {
    const ListaCampos campos = ::CargarCampos(LConn, tabla, ListaIndices);
    JvLVFields->setCampos(campos);
}

void TFPrincipal::CargarTriggers(const QString &tabla) {
    JvLVTriggers->limpiar();
    JvLVTriggers->setCampos(::CargarTriggers(LQueryEjecutador1, tabla));
}

void TFPrincipal::BNuevaTablaClick() {
    {
        TFNuevaTabla dialogo(LQueryEjecutador1, this);
        prompts().ejecutar(dialogo);
    }
    RefrescarTablas();
    OcultarBotonesPragma();
}

void TFPrincipal::ShowCreateTableSQL1Click() {
    if (TablaActual.isEmpty()) {
        prompts().mensaje(QStringLiteral("Please first select a table"));
        return;
    }
    TFMemoSQL::MostrarSQL(ObtenerSQLCreacion(TablaActual));
}
