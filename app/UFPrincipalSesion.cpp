// The database session as the main window shows it: opening, creating and closing a
// file, what the window does when a connection starts and ends, and the two runners
// through which every other part sends SQL.
#include "app/UFPrincipal.h"
#include "app/ParteSQL.h"

#include "common/Estructura.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

// Closes the open database and opens `path`; a failure is shown after `prefijo`. False
// when the user kept the open database (a changed row or a transaction not settled).
bool TFPrincipal::conectar(const QString &path, bool debeExistir, const QString &prefijo, bool soloLectura) {
    // The parts are there before the connection, to hear of it.
    AsegurarAreaTrabajo();
    if (!PrepararCierre())
        return false;
    LConn.disconnect();
    LConn.mustExist = debeExistir;
    // Kept after the connect: the close records in the recent list how it was opened.
    LConn.readOnly = soloLectura;
    LConn.setDatabase(path);
    try {
        CursorEspera espera;
        LConn.connect();
    } catch (const AppError &e) {
        prompts().mensaje(prefijo + e.texto());
    }
    LConn.mustExist = true;
    return true;
}

bool TFPrincipal::PrepararCierre() {
    if (!LConn.connected())
        return true;
    for (ParteVentana *parte : partes_)
        if (!parte->puedeCerrar())
            return false;
    if (!LConn.inTransaction())
        return true;
    // Closing the connection would roll back, unseen, what the user did since BEGIN.
    const Prompts::Eleccion e = prompts().elegir(
        QStringLiteral("A transaction is open and its changes are not saved yet.\r"
                       "Commit them or roll them back before the database is closed?"),
        QStringLiteral("Commit"), QStringLiteral("Roll Back"));
    if (e == Prompts::Eleccion::Cancelar)
        return false;
    const bool confirmar = e == Prompts::Eleccion::Primera;
    try {
        CursorEspera espera;
        EjecutarSentencia(SQLFinTransaccion(confirmar));
    } catch (const AppError &error) {
        prompts().mensaje((confirmar ? QStringLiteral("Cannot commit the transaction.\r")
                                     : QStringLiteral("Cannot roll back the transaction.\r")) +
                          error.texto());
        return false;
    }
    return true;
}

bool TFPrincipal::AbrirArchivoBase(const QString &path, bool soloLectura) {
    return conectar(path, true, QStringLiteral("Cannot open file. \r"), soloLectura);
}

void TFPrincipal::AbrirDialogoBase(bool soloLectura) {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("db");
    o.filter = QStringLiteral("SQLite DB files (*.DB,*.DB3,*.SQB,*.SDB)|*.DB;*.DB3;*.SQB;*.SDB|All files (*.*)|*.*");
    if (soloLectura)
        o.title = QStringLiteral("Open Read-Only");
    const QString path = prompts().abrirArchivo(o);
    if (!path.isEmpty())
        AbrirArchivoBase(path, soloLectura);
}

void TFPrincipal::CrearBase() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("db");
    o.overwritePrompt = false;
    const QString path = prompts().guardarArchivo(o);
    if (!path.isEmpty())
        conectar(path, false, QStringLiteral("Cannot create database file. \r"));
}

void TFPrincipal::CerrarBase() {
    if (!PrepararCierre())
        return;
    LConn.disconnect();
    ActualizarUltimaBase();
}

void TFPrincipal::LConnAfterConnect() {
    // A connection made without conectar (a test's, a bench's) finds the parts here.
    AsegurarAreaTrabajo();
    // An I/O error of the check leaves this handler and ends the open; the connection
    // then closes itself again.
    if (EsBaseSQLite3(LConn.databasePath()) == 2) {
        prompts().mensaje(QStringLiteral("The file is not a SQLite 3 database."));
        LConn.disconnect();
        return;
    }
    LQueryEjecutador1.close();
    for (ParteVentana *parte : partes_)
        parte->alConectar();
    // Once the tables list is read.
    OcultarBotonesPragma();
    PanelGlobal->show();
    PanelGlobalMenu->hide();
    ponerEstado(0, QStringLiteral("DLL Version: ") + LConn.versionText());
    // A file SQLite could only open for reading says so before the first write fails.
    QString modo;
    if (LConn.immutable())
        modo = QStringLiteral(" (read only, immutable)");
    else if (LConn.readOnlyFile())
        modo = QStringLiteral(" (read only)");
    ponerEstado(1, QStringLiteral("Conected to ") + LConn.databasePath() + modo);
    CargarSQLPendiente();
}

void TFPrincipal::CargarSQLPendiente() {
    if (sqlPendiente_.isEmpty())
        return;
    const QString path = sqlPendiente_;
    sqlPendiente_.clear();
    sql().CargarArchivoSQL(path);
}

void TFPrincipal::LConnBeforeDisconnect() {
    for (ParteVentana *parte : partes_)
        parte->antesDeDesconectar();
    ponerEstado(0, QString());
    ponerEstado(1, QStringLiteral("Disconected"));
}

void TFPrincipal::LConnAfterDisconnect() {
    PanelGlobal->hide();
    PanelGlobalMenu->show();
    for (ParteVentana *parte : partes_)
        parte->alDesconectar();
    JvMRUManager1.agregar(LConn.databasePath());
    JvMRUManager1.marcarSoloLectura(LConn.databasePath(), LConn.readOnly);
    JvMRUManager1.guardar(Config);
    ReconstruirMenuReabrir();
}

void TFPrincipal::EjecutarSentencia(const QString &sql, Sentencia preparada) {
    // A result still being read holds a statement open, which would lock out a change
    // to the tables it reads.
    TerminarLecturaSQL();
    LQueryEjecutador1.close();
    LQueryEjecutador1.setSQL(sql);
    LQueryEjecutador1.execSQL(std::move(preparada));
}

