// The "Database" tab: the table count and pragma values read on every connect, the
// buttons that change them (on/off pragmas flip in one click, synchronous and page_size
// through the Modify Pragma dialog), the integrity check and VACUUM.
//
// The statements come from common/Pragmas; this file only wires them to the controls
// and reports their results.
#include "app/UFPrincipal.h"

#include "common/Pragmas.h"
#include "data/AppError.h"
#include "dialogs/UFCambiarPragma.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {
const char *const kSoloSinTablas = "This option can only be changed before any tables have been created in the database";
} // namespace

void TFPrincipal::conectarBase() {
    const std::pair<QToolButton *, void (TFPrincipal::*)()> botones[] = {
        {BCambiarCountChanges, &TFPrincipal::BCambiarCountChangesClick},
        {BCambiarFullColumnNames, &TFPrincipal::BCambiarFullColumnNamesClick},
        {BCambiarShortColumnNames, &TFPrincipal::BCambiarShortColumnNamesClick},
        {BCambiarAutoVacuum, &TFPrincipal::BCambiarAutoVacuumClick},
        {BCambiarSynchronous, &TFPrincipal::BCambiarSynchronousClick},
        {BCambiarPageSize, &TFPrincipal::BCambiarPageSizeClick},
    };
    for (const auto &[boton, click] : botones)
        connect(boton, &QToolButton::clicked, this, comando([this, click = click] { (this->*click)(); }));
    // BCambiarCacheSize, BCambiarDefaultCacheSize and BCambiarUserVersion do nothing.
    connect(BIntegrityCheck, &QPushButton::clicked, this, comando([this] { BIntegrityCheckClick(); }));
    connect(BVacuum, &QPushButton::clicked, this, comando([this] { BVacuumClick(); }));
    // File > "Export": the SQL script (app/UFPrincipalExportar.cpp).
    connect(Export1, &QAction::triggered, this, comando([this] { Export1Click(); }));
}

// ---- Database information -------------------------------------------------------------

void TFPrincipal::RefrescarInfoBase() {
    LabelTotalTables->setText(QString::number(LConn.tableNames().size()));
    LabelUserVersion->setText(QString::number(LConn.integerPragma(QStringLiteral("user_version"))));
    LabelSchemaVersion->setText(QString::number(LConn.integerPragma(QStringLiteral("schema_version"))));
    const std::pair<const char *, QLabel *> pragmas[] = {
        {"page_size", LabelPageSize},
        {"cache_size", LabelCacheSize},
        {"default_cache_size", LabelDefaultCacheSize},
        {"full_column_names", LabelFullColumnNames},
        {"short_column_names", LabelShortColumnNames},
        {"count_changes", LabelCountChanges},
        {"synchronous", LabelSynchronous},
        {"auto_vacuum", LabelAutoVacuum},
    };
    // An engine built without an old pragma answers it with no row: an empty label.
    for (const auto &[name, label] : pragmas)
        label->setText(PrimerValor(LQueryEjecutador1, SentenciaPragma(QString::fromLatin1(name))));
}

// ---- Changing pragmas -------------------------------------------------------------------

QString TFPrincipal::CambiarPragmaBooleano(const QString &nombre) {
    return ::CambiarPragmaBooleano(LQueryEjecutador1, nombre);
}

void TFPrincipal::BCambiarCountChangesClick() {
    LabelCountChanges->setText(CambiarPragmaBooleano(QStringLiteral("count_changes")));
}

void TFPrincipal::BCambiarFullColumnNamesClick() {
    LabelFullColumnNames->setText(CambiarPragmaBooleano(QStringLiteral("full_column_names")));
}

void TFPrincipal::BCambiarShortColumnNamesClick() {
    LabelShortColumnNames->setText(CambiarPragmaBooleano(QStringLiteral("short_column_names")));
}

void TFPrincipal::BCambiarAutoVacuumClick() {
    if (LBTablas->count() > 0) {
        prompts().mensaje(QString::fromLatin1(kSoloSinTablas));
        return;
    }
    CambiarPragmaBooleano(QStringLiteral("auto_vacuum"));
    // A file that once held tables keeps its mode until a VACUUM: show what took effect.
    LabelAutoVacuum->setText(PrimerValor(LQueryEjecutador1, SentenciaPragma(QStringLiteral("auto_vacuum"))));
}

void TFPrincipal::BCambiarSynchronousClick() {
    const QStringList valores{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    // The dialog shows the value as it is now, not as it was last read.
    RefrescarInfoBase();
    QCoreApplication::processEvents();
    MostrarCambiarPragma(QStringLiteral("synchronous"), LabelSynchronous->text(), valores, false);
}

void TFPrincipal::BCambiarPageSizeClick() {
    if (LBTablas->count() > 0) {
        prompts().mensaje(QString::fromLatin1(kSoloSinTablas));
        return;
    }
    const QStringList valores{QStringLiteral("512"), QStringLiteral("1024"), QStringLiteral("2048"),
                              QStringLiteral("4096"), QStringLiteral("8192")};
    RefrescarInfoBase();
    QCoreApplication::processEvents();
    MostrarCambiarPragma(QStringLiteral("page_size"), LabelPageSize->text(), valores, false);
}

void TFPrincipal::MostrarCambiarPragma(const QString &nombre, const QString &actual, const QStringList &valores,
                                       bool textual) {
    TFCambiarPragma dialogo(this);
    dialogo.LabelSelectedPragma->setText(nombre);
    dialogo.LabelActualPragmaValue->setText(actual);
    dialogo.LBPragmasValues->addItems(valores);
    if (textual)
        dialogo.TipoValor = QStringLiteral("textual");
    dialogo.Ejecutar = [this](const QString &sql) { EjecutarSentencia(sql); };
    dialogo.Refrescar = [this] { RefrescarInfoBase(); };
    prompts().ejecutar(dialogo);
}

// ---- Integrity check and VACUUM -----------------------------------------------------------

void TFPrincipal::BIntegrityCheckClick() {
    QString linea;
    {
        CursorEspera espera;
        LQueryEjecutador1.close();
        linea = PrimeraLineaIntegrityCheck(LConn);
    }
    if (linea == QLatin1String("ok"))
        prompts().mensaje(QStringLiteral("Integrity Check OK"));
    else
        prompts().mensaje(QStringLiteral("Integrity Check Problem.\rDatabase error detail:\r") + linea);
}

void TFPrincipal::BVacuumClick() { EjecutarVacuum(); }

void TFPrincipal::EjecutarVacuum() {
    try {
        CursorEspera espera;
        EjecutarSentencia(SentenciaVacuum());
    } catch (const AppError &e) {
        prompts().mensaje(QStringLiteral("An error ocurred executing VACUUM command.\r") + e.texto());
    }
}
