// The " Table Information " tab: clicking a table loads its fields, indexes, triggers
// and row count (and its rows into the " Table Data " tab); the New Table dialog and
// the table's CREATE statement are opened from here too, and the Fields tab's add, edit
// and drop, which change the table by rebuilding it (common/Reconstruccion).
#include "app/UFPrincipal.h"

#include "common/Estructura.h"
#include "common/Reconstruccion.h"
#include "data/AppError.h"
#include "dialogs/UFAdvertenciaEdicion.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevaTabla.h"
#include "dialogs/UFNuevoCampo.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <memory>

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
    const QString tabla = sel.first()->text();
    try {
        AbrirDatosTabla(tabla);
    } catch (const AppError &) {
        // The changed row of the current table could not be posted (or the table did not
        // open): the list goes back to the table whose rows are still shown.
        if (LTable1.active()) {
            const QList<QListWidgetItem *> actual = LBTablas->findItems(TablaActual, Qt::MatchExactly);
            QSignalBlocker quieto(LBTablas);
            LBTablas->setCurrentItem(actual.isEmpty() ? nullptr : actual.first());
        }
        throw;
    }
    TablaActual = tabla;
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

// ---- Field changes ----------------------------------------------------------------

void TFPrincipal::recargarTabla(const QString &tabla) {
    CargarIndices(tabla);
    CargarCampos(tabla);
    CargarTriggers(tabla); // triggers are made again by the rebuild, or could not be
    AbrirDatosTabla(tabla);
}

void TFPrincipal::BNuevoCampoClick() {
    if (LBTablas->selectedItems().isEmpty()) {
        prompts().mensaje(QStringLiteral("No table selected"));
        return;
    }
    const QString tabla = TablaActual;
    AgregarCampo(tabla);
    recargarTabla(tabla);
}

void TFPrincipal::BEditarCampoClick() {
    const int fila = JvLVFields->filaSeleccionada();
    if (fila < 0)
        return;
    if (Config.leerTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage")) != QLatin1String("0")) {
        TFAdvertenciaEdicion aviso(Config, this);
        prompts().ejecutar(aviso);
    }
    const QString tabla = TablaActual;
    if (EditarCampo(tabla, fila))
        recargarTabla(tabla);
}

void TFPrincipal::BBorrarCampoClick() {
    const int fila = JvLVFields->filaSeleccionada();
    if (fila < 0)
        return;
    if (JvLVFields->filas() < 2) {
        prompts().mensaje(QStringLiteral("You cannot leave a table without any field"));
        return;
    }
    const QString tabla = TablaActual;
    if (BorrarCampo(JvLVFields->fila(fila).caption, tabla))
        recargarTabla(tabla);
}

bool TFPrincipal::AgregarCampo(const QString &tabla) {
    const ListaCampos antes = JvLVFields->campos();
    const int fila = JvLVFields->filaSeleccionada();
    {
        TFNuevoCampo dialogo(this);
        dialogo.Origen = QStringLiteral("FPrincipal");
        dialogo.Modo = QStringLiteral("alta");
        dialogo.ListaPrincipal = JvLVFields;
        prompts().ejecutar(dialogo);
    }
    if (JvLVFields->filas() == antes.size())
        return false;
    return reconstruir(CambioCampos::Agregar, tabla, antes, fila);
}

bool TFPrincipal::EditarCampo(const QString &tabla, int fila) {
    const ListaCampos antes = JvLVFields->campos();
    {
        TFNuevoCampo dialogo(this);
        dialogo.PrepararEdicion(JvLVFields, fila);
        prompts().ejecutar(dialogo);
        if (!dialogo.Aceptado)
            return false;
    }
    return reconstruir(CambioCampos::Editar, tabla, antes, fila);
}

bool TFPrincipal::BorrarCampo(const QString &campo, const QString &tabla) {
    if (!prompts().confirmar(QStringLiteral("Are you sure you want to drop field \"") + campo + QStringLiteral("\" ?")))
        return false;
    const ListaCampos antes = JvLVFields->campos();
    const int fila = JvLVFields->filaSeleccionada();
    JvLVFields->eliminarFila(fila);
    return reconstruir(CambioCampos::Borrar, tabla, antes, fila);
}

bool TFPrincipal::reconstruir(CambioCampos cambio, const QString &tabla, const ListaCampos &original, int fila) {
    // A changed grid row goes in before the rebuild: the rebuilt table may number its
    // rows anew, and the row's key would then name another row.
    const bool publicada = PublicarFilaPendiente();
    const QStringList partes = publicada ? PartesNoExpresables(ObtenerSQLCreacion(tabla)) : QStringList();
    if (!publicada || (!partes.isEmpty() && !prompts().confirmar(PreguntaPartesPerdidas(tabla, partes)))) {
        JvLVFields->setCampos(original);
        JvLVFields->seleccionarFila(fila);
        return false;
    }
    const PlanReconstruccion plan = ArmarPlanReconstruccion(cambio, tabla, original, JvLVFields->campos());

    // The busy cursor from the moment nothing more is asked; an added field's CREATE
    // statement is shown first.
    std::unique_ptr<CursorEspera> espera;
    std::function<void(const QString &)> mostrar;
    if (cambio == CambioCampos::Agregar)
        mostrar = [&espera](const QString &create) {
            prompts().mensaje(create);
            espera = std::make_unique<CursorEspera>();
        };
    else
        espera = std::make_unique<CursorEspera>();
    const ResultadoReconstruccion r = EjecutarReconstruccion(LConn, LQueryEjecutador1, plan, mostrar);
    espera.reset();

    if (!r.hecho) {
        prompts().mensaje(r.error);
        return false;
    }
    if (!r.noConservados.isEmpty())
        prompts().mensaje(MensajeNoConservados(tabla, r.noConservados));
    return true;
}
